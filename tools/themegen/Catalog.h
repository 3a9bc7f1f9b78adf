#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

// Every picture of the Default theme: where it goes, its size and how it is drawn.
namespace theme {

enum class Format { Jpeg, Gif, Icon };

struct Picture {
    QString folder;      // below Images/, e.g. "Themes/Default"
    QString file;        // exact file name
    QSize size;
    Format format;
    bool transparent;    // GIF with a transparent background
    QString what;        // what it shows, for the README table
    std::function<QImage()> draw;

    QString relativePath() const { return folder + QLatin1Char('/') + file; }
};

const QList<Picture> &catalog();

// Writes one picture below `imagesRoot`; false when the file cannot be written.
bool writePicture(const Picture &picture, const QString &imagesRoot);

// Hot spot of the link cursor "icoLink.ico" (the tip of the index finger).
constexpr int linkCursorHotX = 10;
constexpr int linkCursorHotY = 1;

} // namespace theme
