#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Small services that windows use to reach the platform: choosing a file, scanning a picture into a JPEG
// file, dialling a phone number through the modem. Each swallows its errors and gives an empty result.
// The platform behind them is replaceable (ui/system/SystemServices.h).

namespace ui::system {
// The modem's serial device: key "Porta" of section "MODEM" in the settings file, "/dev/ttyS1" (the
// second serial port) when missing.
inline constexpr auto ModemSection = "MODEM";
inline constexpr auto ModemPortKey = "Porta";
inline constexpr auto DefaultModemPort = "/dev/ttyS1";

// The device fnDialPhone writes to.
QString fnModemPort();

// A filter of the common dialog ("desc|pattern|desc|pattern", patterns separated by ";") in Qt's form
// ("desc (pattern);;desc (pattern)").
QString fnQtFileFilter(const QString &commonDialogFilter);

// The line fnDialPhone writes for `number`: "ATDT" + the dialling characters + carriage return; empty
// when nothing is left to dial.
QByteArray fnDialCommand(const QString &number);
} // namespace ui::system

// The open-file dialog with `filter` ("File JPEG (*.jpg)|*.jpg") starting in `initialFolder` (the program
// folder when empty); the chosen file's full path, or empty when cancelled (or when the file does not
// exist).
QString fnOpenFile(QWidget *owner, const QString &filter, const QString &initialFolder = QString());

// The picture formats of an open-file filter ("Bitmap (*.bmp;*.dib)|*.bmp;*.dib|JPEG ..."): bitmap, JPEG,
// GIF, TIFF, PNG and icon, each only when this program can read it (a format whose image plugin is not
// installed is not offered), followed by `extra` (entries of the caller, "DICOM (*.dcm)|*.dcm").
QString fnPictureFilter(const QStringList &extra = {});

// Asks for a JPEG file name (save dialog in the program folder; ".jpg" appended when the name does not
// end with it), acquires one page from the scanner into that name + ".bmp" (left beside the JPEG) and
// converts it into the JPEG at quality 100. The JPEG's path, or empty (cancelled, no scanner, failure).
QString fnAcquireScan(QWidget *owner);

// Dials `number` with the modem on fnModemPort(): writes "ATDT" + number + CR after removing "/", "-",
// ".", "(", ")", "+" (and anything else that is not a digit, "*" or "#", so a stored number cannot carry
// modem commands). An empty number does nothing; every error is ignored.
void fnDialPhone(const QString &number);

// Makes `pictureBox` show the window's background behind it. Qt paints a child widget over its parent's
// background already, so this only makes sure the box does not fill its own background; it need not be
// called again after a resize.
void fnCopyBackground(QWidget *window, QWidget *pictureBox);
