#pragma once

#include "archive/Connection.h"

#include <QString>

// Opening the practice archive and the print archive. Opening an encrypted archive costs a key
// derivation, so open connections are kept per file and mode for the life of the process and handed
// out again; closeAll() drops them (tests, moving the archive).
namespace archive {

struct OpenResult
{
    ConnectionPtr connection; // null on failure
    ArchiveError error = ArchiveError::None;
    QString errorText;        // names the file, never the password
};

// A new connection of the configured engine, not yet open.
ConnectionPtr createConnection();

// An open connection to `file` (shared with other users of the same file and mode).
OpenResult open(const QString &file, const QString &password, OpenMode mode = OpenMode::ReadWrite);

// The practice archive: AppSettings.DatabaseFile with the password of AppSettings.ConnectString.
OpenResult openArchive(OpenMode mode = OpenMode::ReadWrite);

// The print archive: AppSettings.PrintDatabaseFile, created when missing, same key as the archive.
OpenResult openPrintArchive();

void closeAll();

// The message shown to the user for a failed open, naming the file.
QString describeOpenError(const OpenResult &result, const QString &file);

} // namespace archive
