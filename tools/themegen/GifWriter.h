#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

// A small GIF89a encoder: Qt reads GIF but ships no writer. The picture is reduced to at most
// 256 colours (median cut, exact palette when it already has few colours) and LZW-compressed.
// Pixels whose alpha is below the threshold become the transparent index; the others are
// blended over `matte`, so soft edges stay soft on light backgrounds.
namespace gif {

struct Options {
    QColor matte = QColor(0xEE, 0xF3, 0xF7);
    int alphaThreshold = 110;
};

QByteArray encode(const QImage &image, const Options &options = {});
bool write(const QImage &image, const QString &path, const Options &options = {});

} // namespace gif
