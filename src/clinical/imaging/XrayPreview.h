#pragma once

#include "clinical/imaging/XrayImage.h"

#include <QImage>
#include <QLabel>
#include <QString>

namespace clinical {

// The preview of an X-ray image: a square label whose picture is stretched to fill it. Setting a path
// loads the picture (loadXrayImage); a path that cannot be shown leaves the preview empty.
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

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return {200, 200}; }

private:
    QString m_path;
    QImage m_image;
};

} // namespace clinical
