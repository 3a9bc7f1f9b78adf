#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// The platform services behind the system utilities. Each has a default that talks to the platform and
// can be replaced (a test installs a fake; setInstance(nullptr) restores the default; the caller keeps
// ownership).
namespace ui::system {

// The common open and save dialogs. `filter` is in Qt's form ("File JPEG (*.jpg);;Tutti i file (*)").
// An empty answer means cancelled.
class FileDialogService
{
public:
    virtual ~FileDialogService();
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter);
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                    const QString &filter);

    static FileDialogService &instance();
    static void setInstance(FileDialogService *service);
};

// The serial device of the modem: writes `bytes` to `device` (opened for output only, closed again).
// False on any error.
class SerialPortService
{
public:
    virtual ~SerialPortService();
    // The default opens the device without waiting for the modem's carrier, sets 9600 baud 8N1 raw when
    // it is a terminal, writes and closes, all within a few seconds.
    virtual bool write(const QString &device, const QByteArray &bytes);

    static SerialPortService &instance();
    static void setInstance(SerialPortService *service);
};

// The scanner, in the shape of the TWAIN calls the program was written against.
class ScannerService
{
public:
    virtual ~ScannerService();
    // True when a scanner can be reached. The default asks SANE, for at most a few seconds.
    virtual bool isAvailable();
    // Acquires one page into the bitmap file `bmpFile`; 0 on success, else an error code. The default
    // scans with the first SANE device, for at most two minutes.
    virtual int acquireToFilename(QWidget *parent, const QString &bmpFile);

    static ScannerService &instance();
    static void setInstance(ScannerService *service);
};

// The limits of the SANE calls of the default scanner, in milliseconds.
inline constexpr int SaneProbeTimeoutMs = 8000;
inline constexpr int SaneScanTimeoutMs = 120000;

} // namespace ui::system
