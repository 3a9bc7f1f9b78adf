#pragma once

#include <QString>

class Connection;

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

// Every check, in the calling thread.
ArchiveCheck checkArchive(const QString &file, const QString &password);

// The checks that take no longer than the open: it exists and can be read, it is not empty, it opens with
// the password, it holds the practice's tables. The open connection stays shared for the start-up.
ArchiveCheck checkArchiveFile(const QString &file, const QString &password);

// The engine's quick integrity check on `connection` (with `startOnly`, the check of the schema and the
// first pages of every table): empty for a sound archive, else the first lines of the engine's account.
// Safe in any thread that owns the connection (no logging, no language texts).
QString integrityFaults(Connection &connection, bool startOnly = false);

// The refusal of a damaged archive, naming `file` (logged with `faults`).
ArchiveCheck damagedArchive(const QString &file, const QString &faults);
// The message of a damage the full check found once the program was running, naming `file` (the faults
// were logged with the check's verdict).
QString damagedInUse(const QString &file);

// The refusal of a settings file that exists but cannot be read (its permissions, an encoding it is not
// read in), naming the file and the reason; empty when it can be read or is not there. The program does
// not start on the defaults then: the archive password and the counters are in that file.
QString unreadableSettings(const QString &iniFile);

// The warning for an archive file that can be read but not written (the file, or its folder where the
// engine writes its journal, read-only), naming it; empty when it can be written.
QString readOnlyArchive(const QString &file);

} // namespace app
