/*
 * Gives replaceable access to file dialogs, a serial device and a SANE scanner. Each instance()
 * returns the object passed to setInstance, or a function-local default when there is none. The
 * serial and scanner defaults hand their blocking work to detail::runWithTimeout, where it may
 * outlive the call on a detached thread, so the lambdas capture copies. Scanner calls first claim
 * g_saneBusy, and the worker clears it once its SaneSession has ended, so a call that timed out
 * keeps later ones out until it finishes.
 */
#include "ui/system/SystemServices.h"

#include "ui/system/TimeLimit.h"

#include <QFileDialog>
#include <QImage>

#include <sane/sane.h>

#include <atomic>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ui::system {

namespace {
// These pointers are not owned and are read at each instance() call, so a replacement must be
// unset before it is destroyed.
FileDialogService *g_fileDialogs = nullptr;
SerialPortService *g_serialPort = nullptr;
ScannerService *g_scanner = nullptr;

// SANE is not to be entered twice at once: a probe or scan that ran out of time may still be running on
// its thread, and until it ends the scanner counts as unavailable.
std::atomic<bool> g_saneBusy{false};

// Ties sane_init and sane_exit to a scope. The destructor cancels and closes an open device before
// sane_exit, after which no handle is valid. Create one only while g_saneBusy is held.
class SaneSession
{
public:
    SaneSession() { m_ok = sane_init(&m_version, nullptr) == SANE_STATUS_GOOD; }
    ~SaneSession()
    {
        if (m_handle) {
            sane_cancel(m_handle);
            sane_close(m_handle);
        }
        if (m_ok)
            sane_exit();
    }
    bool ok() const { return m_ok; }

    // The name of the first device SANE finds, empty when none.
    std::string firstDevice() const
    {
        // SANE ends the list with a null pointer, so a null first entry means no device.
        // SANE_FALSE includes network devices, which can make the call slow. The name is copied
        // because the list belongs to SANE and does not outlast sane_exit.
        const SANE_Device **devices = nullptr;
        if (!m_ok || sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices || !devices[0])
            return std::string();
        return devices[0]->name ? std::string(devices[0]->name) : std::string();
    }

    bool open(const std::string &device)
    {
        return m_ok && sane_open(device.c_str(), &m_handle) == SANE_STATUS_GOOD;
    }
    SANE_Handle handle() const { return m_handle; }

private:
    SANE_Int m_version = 0;
    SANE_Handle m_handle = nullptr;
    bool m_ok = false;
};

bool claimSane()
{
    // Test and set happen in one atomic step, so of two callers arriving together just one gets
    // true. The winner must see to it that the flag is cleared.
    bool expected = false;
    return g_saneBusy.compare_exchange_strong(expected, true);
}

// Reads one frame: its parameters and every byte up to the end of the frame.
bool readFrame(SANE_Handle handle, SANE_Parameters &params, QByteArray &data)
{
    // The parameters are asked for after sane_start because before it SANE may give only
    // estimates.
    if (sane_start(handle) != SANE_STATUS_GOOD || sane_get_parameters(handle, &params) != SANE_STATUS_GOOD)
        return false;
    if (params.bytes_per_line <= 0 || params.pixels_per_line <= 0)
        return false;
    // SANE reports -1 lines when the height is not known in advance. Reserving merely saves
    // reallocations; data grows as needed.
    if (params.lines > 0)
        data.reserve(qsizetype(params.lines) * params.bytes_per_line);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        SANE_Int length = 0;
        const SANE_Status status = sane_read(handle, reinterpret_cast<SANE_Byte *>(buffer.data()),
                                             SANE_Int(buffer.size()), &length);
        if (status == SANE_STATUS_EOF)
            return true;
        if (status != SANE_STATUS_GOOD)
            return false;
        // A read may deliver less than the buffer holds, so just the first `length` bytes count.
        data.append(buffer.constData(), length);
    }
}

quint8 sample(const uchar *line, int index, int depth)
{
    if (depth == 16) {
        // SANE delivers 16-bit samples in the machine's byte order, so the shift keeps the high
        // byte: 0xABCD becomes 0xAB. The memcpy avoids a misaligned read.
        quint16 v;
        std::memcpy(&v, line + 2 * index, 2);
        return quint8(v >> 8);
    }
    return line[index];
}

// Puts one frame into `image` (made on the first frame).
bool addFrame(QImage &image, const SANE_Parameters &p, const QByteArray &data)
{
    const int width = p.pixels_per_line;
    // Counted from the bytes received, since p.lines may be -1. The division drops an incomplete
    // last line: 1050 bytes at 100 per line give 10 rows.
    const int height = int(data.size() / p.bytes_per_line);
    if (height <= 0 || (p.depth != 1 && p.depth != 8 && p.depth != 16))
        return false;
    if (image.isNull())
        image = QImage(width, height, QImage::Format_RGB32);
    // Later frames must have the width of the first and fit within its height.
    if (image.width() != width || image.height() < height)
        return false;
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const uchar *>(data.constData()) + qsizetype(y) * p.bytes_per_line;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (p.format) {
            case SANE_FRAME_GRAY: {
                // Eight pixels share a byte, the leftmost in the top bit: x = 10 tests byte 1 with
                // mask 0x20.
                quint8 g;
                if (p.depth == 1)
                    g = (line[x / 8] & (0x80 >> (x % 8))) ? 0 : 255; // 1 is black
                else
                    g = sample(line, x, p.depth);
                out[x] = qRgb(g, g, g);
                break;
            }
            case SANE_FRAME_RGB:
                if (p.depth == 1)
                    return false;
                // The three colours are interleaved: pixel 2 uses samples 6, 7 and 8.
                out[x] = qRgb(sample(line, 3 * x, p.depth), sample(line, 3 * x + 1, p.depth),
                              sample(line, 3 * x + 2, p.depth));
                break;
            case SANE_FRAME_RED:
            case SANE_FRAME_GREEN:
            case SANE_FRAME_BLUE: {
                if (p.depth == 1)
                    return false;
                const quint8 v = sample(line, x, p.depth);
                // A single-colour frame sets its own channel and keeps the other two, so the
                // frames may come in any order.
                const QRgb c = out[x];
                out[x] = p.format == SANE_FRAME_RED     ? qRgb(v, qGreen(c), qBlue(c))
                         : p.format == SANE_FRAME_GREEN ? qRgb(qRed(c), v, qBlue(c))
                                                        : qRgb(qRed(c), qGreen(c), v);
                break;
            }
            default:
                return false;
            }
        }
    }
    return true;
}

// Scans one page with the first device into a BMP file; 0 on success.
int saneScan(const QString &bmpFile)
{
    SaneSession session;
    if (!session.ok())
        return 1;
    const std::string device = session.firstDevice();
    if (device.empty())
        return 2;
    if (!session.open(device))
        return 3;
    QImage image;
    // A grey or RGB page arrives as one frame with last_frame set. Separate red, green and blue
    // frames take three rounds, each begun by the sane_start in readFrame.
    for (int frame = 0; frame < 3; ++frame) {
        SANE_Parameters params{};
        QByteArray data;
        if (!readFrame(session.handle(), params, data) || !addFrame(image, params, data))
            return 4;
        if (params.last_frame)
            break;
    }
    if (image.isNull() || !image.save(bmpFile, "BMP"))
        return 5;
    return 0;
}

} // namespace

// --- file dialogs ---------------------------------------------------------------------------------------

FileDialogService::~FileDialogService() = default;

QString FileDialogService::getOpenFileName(QWidget *parent, const QString &caption, const QString &folder,
                                           const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString FileDialogService::getSaveFileName(QWidget *parent, const QString &caption, const QString &folder,
                                           const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

FileDialogService &FileDialogService::instance()
{
    static FileDialogService platform;
    return g_fileDialogs ? *g_fileDialogs : platform;
}

void FileDialogService::setInstance(FileDialogService *service)
{
    g_fileDialogs = service;
}

// --- serial port ----------------------------------------------------------------------------------------

SerialPortService::~SerialPortService() = default;

bool SerialPortService::write(const QString &device, const QByteArray &bytes)
{
    const QByteArray path = device.toLocal8Bit();
    if (path.isEmpty())
        return false;
    return detail::runWithTimeout<bool>(
        [path, bytes]() -> bool {
            // O_NONBLOCK keeps open from waiting for the carrier and makes a write to a full
            // device return at once; O_NOCTTY stops the device from becoming the controlling
            // terminal.
            const int fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
            if (fd < 0)
                return false;
            termios tty{};
            // tcgetattr fails on anything that is not a terminal; the bytes are then written
            // without line settings.
            if (::tcgetattr(fd, &tty) == 0) {
                ::cfmakeraw(&tty);
                ::cfsetispeed(&tty, B9600);
                ::cfsetospeed(&tty, B9600);
                tty.c_cflag |= CLOCAL | CREAD;
                ::tcsetattr(fd, TCSANOW, &tty);
            }
            qsizetype written = 0;
            bool ok = true;
            while (ok && written < bytes.size()) {
                const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
                if (n > 0) {
                    written += n;
                } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                    // Waits up to 2000 ms for room, then tries the remaining bytes again. A poll
                    // that times out returns 0 and ends the loop with false.
                    pollfd pfd{fd, POLLOUT, 0};
                    ok = ::poll(&pfd, 1, 2000) > 0;
                } else {
                    ok = false;
                }
            }
            ::close(fd);
            return ok;
        },
        5000, false);
}

SerialPortService &SerialPortService::instance()
{
    static SerialPortService platform;
    return g_serialPort ? *g_serialPort : platform;
}

void SerialPortService::setInstance(SerialPortService *service)
{
    g_serialPort = service;
}

// --- scanner --------------------------------------------------------------------------------------------

ScannerService::~ScannerService() = default;

bool ScannerService::isAvailable()
{
    if (!claimSane())
        return false;
    return detail::runWithTimeout<bool>(
        [] {
            bool found = false;
            {
                // The inner block ends the session, and so runs sane_exit, before the flag is
                // cleared; otherwise another call could enter SANE during the shutdown.
                SaneSession session;
                found = !session.firstDevice().empty();
            }
            g_saneBusy = false;
            return found;
        },
        SaneProbeTimeoutMs, false);
}

// Returns -1 when SANE is already in use, -2 when the wait runs out, else the 0 to 5 of saneScan.
// After -2 the thread goes on and may still write bmpFile.
int ScannerService::acquireToFilename(QWidget *, const QString &bmpFile)
{
    if (!claimSane())
        return -1;
    return detail::runWithTimeout<int>(
        [bmpFile] {
            const int result = saneScan(bmpFile);
            g_saneBusy = false;
            return result;
        },
        SaneScanTimeoutMs, -2);
}

ScannerService &ScannerService::instance()
{
    static ScannerService platform;
    return g_scanner ? *g_scanner : platform;
}

void ScannerService::setInstance(ScannerService *service)
{
    g_scanner = service;
}

} // namespace ui::system
