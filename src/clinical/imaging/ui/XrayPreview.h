#pragma once

#include "clinical/imaging/XrayImage.h"

#include <QFutureWatcher>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QString>

namespace clinical {

// The preview of an X-ray image: the picture with its own proportions (a round object stays round), as
// large as the label allows and centred in it, whatever shape the owner's layout gives the label. Setting
// a path reads the picture in a worker thread (readXrayImage, within the decoding limit of the settings),
// so a large or slow file never holds the window; the picture appears when it is read. A path that cannot
// be shown leaves the preview empty; a picture refused for its size (or for want of memory) shows why in
// its place.
class XrayPreview : public QLabel
{
    Q_OBJECT
public:
    explicit XrayPreview(QWidget *parent = nullptr);

    // Starts reading the picture of `path` (empty: clears). Returns whether there is a file to read.
    bool setImagePath(const QString &path);
    void clearImage();

    QString imagePath() const { return m_path; }
    // These three wait for a read under way.
    bool hasImage() const { return !image().isNull(); }
    const QImage &image() const;
    // Why the picture is not shown (too large to decode, out of memory), or empty.
    QString refusalText() const;
    // Whether a read is under way.
    bool isReading() const { return m_reading; }

    // Where the picture is painted: the largest rectangle of the picture's proportions centred in the
    // frame's contents (a square without a picture).
    QRect pictureRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return {200, 200}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Takes the result of the read under way, waiting for it.
    void settle() const;
    void take(const XrayLoad &load) const;

    QString m_path;
    mutable QImage m_image;
    mutable QString m_refusal;
    mutable bool m_reading = false;
    QFutureWatcher<XrayLoad> m_watcher;
    QPixmap m_scaled; // the picture at the size last painted
};

} // namespace clinical
