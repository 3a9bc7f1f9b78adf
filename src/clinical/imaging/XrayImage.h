#pragma once

#include <QImage>
#include <QString>

namespace clinical {

// Reads an image file for the X-ray previews: the picture formats Qt reads (BMP, JPEG, GIF, TIFF,
// ICO, PNG, ...) and DICOM files as dental X-ray sensors save them (uncompressed, JPEG, JPEG-LS or RLE,
// grey or colour; the first frame of a multi-frame file). A grey DICOM image is shown through the first
// window (centre/width) the file declares, or through its full range of values when it declares none.
// A path that is empty or names no file, or a file that cannot be read, gives a null image. The file is
// only read, never changed.
QImage loadXrayImage(const QString &path);

// The most bytes of decoded pixels one image may take, as Qt bounds its own formats: key
// "Limite Decodifica MB" of section "IMMAGINI" in the settings file, 128 when absent or not a positive
// number.
qint64 decodeLimitBytes();

// An image read within bounds: the picture, or why there is none. A file whose declared size would
// decode to more than the limit is refused from its header, before any pixel is decoded; a decoder that
// runs out of memory gives OutOfMemory, never an abort.
struct XrayLoad
{
    enum class Refusal { None, TooLarge, OutOfMemory };
    QImage image;
    Refusal refusal = Refusal::None;
    QSize declaredSize;      // width × height the file declares (when it could be read)
    qint64 decodedBytes = 0; // what decoding it would take
    qint64 limitBytes = 0;
};
XrayLoad readXrayImage(const QString &path, qint64 limitBytes);

// The declared size of `path` and the bytes decoding it takes (DICOM: rows × columns × samples ×
// bytes per stored sample of one frame; other formats: width × height × 4), read from its header
// only; an invalid size when the header cannot be read.
QSize declaredImageSize(const QString &path, qint64 *decodedBytes);

// True when the file starts as a DICOM file does ("DICM" after the 128-byte preamble).
bool isDicomFile(const QString &path);

// The DICOM reading alone (null image for anything that is not a readable DICOM data set).
QImage loadDicomImage(const QString &path);

} // namespace clinical
