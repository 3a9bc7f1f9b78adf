#pragma once

#include "clinical/imaging/XrayImage.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>

namespace clinical {

// The preview of an X-ray image: the picture with its own proportions (a round object stays round), as
// large as the label allows and centred in it, whatever shape the owner's layout gives the label. Setting a path loads the picture
// (loadXrayImage); a path that cannot be shown leaves the preview empty.
class XrayPreview : public QLabel
{
    Q_OBJECT
public:
    explicit XrayPreview(QWidget *parent = nullptr);

    // Loads the picture of `path` (empty: clears). Returns whether a picture is shown.
    bool setImagePath(const QString &path);
    void clearImage();

    QString imagePath() const { return m_path; }
    bool hasImage() const { return !m_image.isNull(); }
    const QImage &image() const { return m_image; }

    // Where the picture is painted: the largest rectangle of the picture's proportions centred in the
    // frame's contents (a square without a picture).
    QRect pictureRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return {200, 200}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_path;
    QImage m_image;
    QPixmap m_scaled; // the picture at the size last painted
};

} // namespace clinical
