#pragma once

#include "archive/ConnectionSettings.h"
#include "backup/BackupSettings.h"

#include <QDateTime>
#include <QString>

// A backup of an archive on a PostgreSQL server with the server's own tool: pg_dump in its custom format
// with the workstation's connection settings (its password from libpq's password file, never a
// setting), into a hidden file of the backup folder, checked by listing it with pg_restore --list, then
// renamed "<database>-yyyyMMdd-HHmmss.dump"; the folder's dumps rotated as the file backups are.
namespace backup {

struct DumpOutcome
{
    bool ok = false;
    QString file;
    QString message; // for the user when not ok
};

// Whether pg_dump and pg_restore are installed.
bool serverDumpAvailable();
// The dump, then the folder's dumps of that database rotated as the file backups are.
DumpOutcome dumpServerArchive(const archive::ConnectionSettings &server, const QString &folder, const QDateTime &now,
                              const RotationCounts &rotation);

} // namespace backup
