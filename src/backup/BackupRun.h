#pragma once

#include "backup/BackupCatalog.h"
#include "backup/BackupSettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Making one backup of the archive and the print archive: each copied with the engine's online backup
// into a hidden temporary file of the backup folder, encrypted (with the backup password when there is
// one, else with the archive's), opened again afresh and checked (the engine's full integrity check, and
// the rows of every table against the archive's in the state the copy holds), and only then renamed to
// its backup name; then the same files copied to the second folder and checked there, and the folders
// rotated. Whatever fails leaves no file under a backup's name and every earlier backup as it was.
namespace backup {

struct BackupJob
{
    QString archiveFile;
    QString printFile;  // skipped when it does not exist
    QString archiveKey;
    BackupSettings settings;
    QDateTime now;
    QString defaultFolder; // made when missing; any other folder must already exist (a disk not mounted)
    QString iniFile;       // where the verified copy is recorded; empty: nowhere
    BackupKind kind = BackupKind::Regular;
};

struct BackupOutcome
{
    bool ok = false;
    QString message;       // for the user when not ok: what failed, naming the folder or the file
    QString file;          // the backup made in the backup folder
    QString secondFile;    // its copy in the second folder; empty when there is none
    QString secondMessage; // why the second folder has no copy (the first one is good)
    archive::RowCounts counts;
    QDateTime checkedAt;
    QStringList rotatedAway;
};

// `percent` 0..100; returning false stops the backup (nothing is left of it).
using Progress = std::function<bool(int percent)>;

BackupOutcome runBackup(const BackupJob &job, const Progress &progress = {});

// Removes the regular backups rotation does not keep (with their print copies and descriptions); the
// files removed.
QStringList rotateFolder(const QString &folder, const QString &archiveBaseName, const RotationCounts &counts);

// Checks a backup as written: opens it afresh with `key`, the engine's full integrity check, the rows of
// every table against its description. Empty: sound; else what was found, for the user.
QString verifyBackup(const BackupEntry &entry, const QString &key);

// The name the archive's backups carry ("dbOdonix5" for ".../dbOdonix5.mdb").
QString archiveBaseName(const QString &archiveFile);

} // namespace backup
