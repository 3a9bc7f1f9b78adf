#pragma once

#include "archive/Connection.h"
#include "archive/ConnectionSettings.h"

#include <QString>

// Opening the practice archive and the print archive. The application configures where they are
// (configure()) once it has read its settings; the helpers below open what is configured. Opening an
// encrypted archive costs a key derivation, so there is one open connection per archive for the life of
// the process, handed out to every user of it, read-only users included; closeAll() drops them (tests,
// moving the archive).
namespace archive {

struct OpenResult
{
    ConnectionPtr connection; // null on failure
    ArchiveError error = ArchiveError::None;
    QString errorText;        // names the file, never the password
};

// The practice archive and the print archive the helpers open. Changing them closes what was open.
void configure(const ConnectionSettings &practice, const ConnectionSettings &print);
// The same for the two files of the embedded engine, encrypted with one password.
void configureFiles(const QString &archiveFile, const QString &printFile, const QString &password);
const ConnectionSettings &practiceSettings();
const ConnectionSettings &printSettings();

// A new connection of the settings' engine, not yet open; null for an engine this build lacks.
ConnectionPtr createConnection(const ConnectionSettings &settings);
// A new connection of the practice archive's engine.
ConnectionPtr createConnection();

// The open connection to the archive the settings name, shared with every other user of it. `mode`
// ReadOnly is served by the shared connection when one is open; Create makes a missing file.
OpenResult open(const ConnectionSettings &settings, OpenMode mode = OpenMode::ReadWrite);
OpenResult open(const QString &file, const QString &password, OpenMode mode = OpenMode::ReadWrite);

// The practice archive, as configured. A file that opens but lacks the practice's tables (an empty file,
// another program's database) is refused as NotAnArchive and left as it is.
OpenResult openArchive(OpenMode mode = OpenMode::ReadWrite);

// The print archive, as configured: created when missing, same key as the archive.
OpenResult openPrintArchive();

void closeAll();

// The message shown to the user for a failed open, naming the file.
QString describeOpenError(const OpenResult &result, const QString &file);

} // namespace archive
