#pragma once

#include <QString>

// The first start of a program whose practice folder holds nothing yet: the practice makes a new
// archive with its first user, opens an archive it already has, or connects to its archive server. Each
// choice leaves the practice folder ready for the normal start, or unchanged with the reason.
namespace app::firststart {

// True when the start should ask: the practice folder is not the program folder, it has no settings
// file, and the archive the settings name (a file) is not there. Reads AppSettings.
bool needed();

// A new, empty archive at the settings' archive path, its first login `user` / `password` (as the login
// window takes them). The municipalities come from the program's own Data folder.
bool createArchive(const QString &user, const QString &password, QString *error);

// The archive `file` (any name) becomes the practice's: its path is written in the settings file after
// the file was checked (it opens with the archive password and holds the practice's tables).
bool useExistingArchive(const QString &file, QString *error);

// The archive on a PostgreSQL server: written in the settings file when the server answers and the
// database holds the practice's tables (the password from libpq's password or service file); otherwise
// the settings are left as they were.
bool useServer(const QString &host, int port, const QString &database, const QString &user, QString *error);

} // namespace app::firststart
