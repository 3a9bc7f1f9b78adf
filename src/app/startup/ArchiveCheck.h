#pragma once

#include <QString>

// The checks an archive file passes before the start-up touches it: it exists and can be read, it is not
// empty, it opens with the installation's password, it holds the practice's tables and the engine's quick
// integrity check finds nothing wrong. Nothing is written to the file by any of them.
namespace app {

enum class ArchiveState {
    Ready,        // every check passed
    Missing,      // no file at that path
    Unreadable,   // the file exists but cannot be read (permissions)
    Empty,        // a 0-byte file
    NotOpened,    // wrong password, not an archive, another engine, busy
    Foreign,      // opens, but lacks the practice's tables
    Damaged,      // the integrity check found faults
};

struct ArchiveCheck
{
    ArchiveState state = ArchiveState::Ready;
    QString message; // for the user, naming the file; empty when Ready
};

ArchiveCheck checkArchive(const QString &file, const QString &password);

} // namespace app
