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

// True when the file starts as a DICOM file does ("DICM" after the 128-byte preamble).
bool isDicomFile(const QString &path);

// The DICOM reading alone (null image for anything that is not a readable DICOM data set).
QImage loadDicomImage(const QString &path);

} // namespace clinical
