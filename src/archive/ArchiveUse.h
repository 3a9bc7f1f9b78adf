#pragma once

#include <QString>

// Which programs have an archive file open, across workstations: each running program holds a shared
// lock on a marker file beside the archive ("<archive>.inuso") for as long as it runs; a command that
// replaces the archive file takes the lock exclusively and so learns that nobody else has it open, and
// keeps everyone else out until it is done. The locks are the system's open-file locks, dropped by the
// system when a program ends in any way.
namespace archive {

class ArchiveUse
{
public:
    enum class Mode { Shared, Exclusive };

    ArchiveUse() = default;
    ~ArchiveUse();
    ArchiveUse(const ArchiveUse &) = delete;
    ArchiveUse &operator=(const ArchiveUse &) = delete;

    // Takes the lock without waiting; false when another program holds it in a conflicting way (or the
    // marker cannot be made: a read-only folder takes no lock and answers false).
    bool acquire(const QString &archiveFile, Mode mode);
    // Tries again for up to `milliseconds` while another program holds the lock.
    bool acquire(const QString &archiveFile, Mode mode, int milliseconds);
    void release();
    bool isHeld() const { return m_fd >= 0; }
    // After a failed acquire: whether another program holds the lock (else the marker could not be made).
    bool heldElsewhere() const { return m_busy; }

    static QString markerFile(const QString &archiveFile);

private:
    int m_fd = -1;
    bool m_busy = false; // the last try failed on another program's lock
};

} // namespace archive
