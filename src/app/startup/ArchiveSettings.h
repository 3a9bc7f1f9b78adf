#pragma once

#include "app/startup/ArchiveCheck.h"
#include "archive/ConnectionSettings.h"

// The archive the installation's settings name (AppSettings, read by fnLoadPreferences): the embedded
// file, or a database on a server. The print archive is always a file of the workstation.
namespace app {

// The practice archive: the file DatabaseFile with the archive password, or the server of [ARCHIVIO]
// without a password (libpq reads it from its password file or service file).
archive::ConnectionSettings practiceArchiveSettings();
archive::ConnectionSettings printArchiveSettings();

// Hands both to the archive layer.
void configureArchive();

// The checks of an archive on a server before the start-up touches it: the server answers, the login is
// accepted, the database holds the practice's tables. The message names the server
// (user@host:port/database), never a password.
ArchiveCheck checkServerArchive(const archive::ConnectionSettings &server);

} // namespace app
