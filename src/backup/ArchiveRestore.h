#pragma once

#include "backup/BackupSettings.h"

#include <QDateTime>
#include <QString>

// Putting a backup back in the archive's place. Nothing is touched until the backup has passed its
// check; the archive it replaces is first kept as a backup of its own ("prima del ripristino") in the
// backup folder; the new archive is written beside the old one, encrypted with the archive's key, checked
// again, and swapped in with one rename. No other program may have the archive open meanwhile, and none
// can open it until the restore is done.
namespace backup {

struct RestoreRequest
{
    QString backupFile;
    QString archiveFile;
    QString printFile;      // the print archive, restored from the backup's print copy when it has one
    QString archiveKey;
    QString backupPassword; // the backup's own password, when it has one
    BackupSettings settings; // where the archive it replaces is kept
    QString defaultFolder;
    QDateTime now;
};

enum class RestoreStatus {
    Done,
    InUse,          // another program has the archive open: nothing changed
    NeedsPassword,  // the backup has a password of its own and none was given
    WrongPassword,  // neither the given password nor the archive's opens the backup
    BackupDamaged,  // the backup failed its check: nothing changed
    Failed,         // the archive could not be kept or replaced: nothing changed (the message says)
};

struct RestoreOutcome
{
    RestoreStatus status = RestoreStatus::Failed;
    QString message;          // for the user
    QString keptArchiveFile;  // the copy of the replaced archive
};

// Whether the backup file has a password of its own (its description says so).
bool backupHasOwnPassword(const QString &backupFile);

RestoreOutcome restoreArchive(const RestoreRequest &request);

} // namespace backup
