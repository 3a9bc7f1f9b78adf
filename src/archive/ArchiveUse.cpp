#include "archive/ArchiveUse.h"

#include "base/AppSettings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace archive {

ArchiveUse::~ArchiveUse()
{
    release();
}

QString ArchiveUse::markerFile(const QString &archiveFile)
{
    return archiveFile + QLatin1String(".inuso");
}

bool ArchiveUse::acquire(const QString &archiveFile, Mode mode)
{
    release();
    const QByteArray path = QFile::encodeName(markerFile(archiveFile));
    // A shared lock needs the marker only readable, so the workstations of other users of the archive's
    // folder take it too; the marker holds nothing.
    const int fd = ::open(path.constData(), (mode == Mode::Exclusive ? O_RDWR : O_RDONLY) | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_busy = false;
        return false;
    }
    // In a shared practice folder every user of the practice's group may take it exclusively too.
    settings::shareWithPractice(markerFile(archiveFile));
    // Open-file locks belong to this descriptor alone, so no other open or close of the file in this
    // process (the engine's) can drop them.
    struct flock lock = {};
    lock.l_type = mode == Mode::Exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        m_busy = errno == EAGAIN || errno == EACCES;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool ArchiveUse::acquire(const QString &archiveFile, Mode mode, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!acquire(archiveFile, mode)) {
        if (!m_busy || clock.elapsed() >= milliseconds)
            return false;
        QThread::msleep(50);
    }
    return true;
}

void ArchiveUse::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace archive
