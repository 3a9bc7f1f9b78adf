#pragma once

#include "archive/FileBackup.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The backups in a folder. One backup is the archive's copy "<name>-yyyyMMdd-HHmmss.mdb" (the name of
// the archive file without its extension), beside it the print archive's copy ("...-stampa.mdb") and a
// description ("....ini": when, of which archive, which key, the check and the rows of every table). A
// copy of the archive taken before a restore is named "...-prima-del-ripristino.mdb" and is never rotated
// away. Only files under these names are backups: a copy being written has a hidden temporary name.
namespace backup {

enum class BackupKind { Regular, BeforeRestore };

struct BackupEntry
{
    QString folder;
    QString file;       // the archive's copy (full path)
    QString printFile;  // the print archive's copy; empty when there is none
    QString manifest;   // the description; empty when missing
    QDateTime taken;
    BackupKind kind = BackupKind::Regular;
    qint64 bytes = 0;   // both copies
    bool ownPassword = false; // encrypted with the backup password, not the archive's
    QString check;      // "ok" when the check after writing passed, else what it found or "non verificata"
    QDateTime checkedAt;
    QString sourceArchive;
    archive::RowCounts counts;

    bool verified() const { return check == QLatin1String("ok"); }
};

// The backups of the archive named `archiveBaseName` in `folder`, newest first.
QList<BackupEntry> listBackups(const QString &folder, const QString &archiveBaseName);
// The description of one backup file (any path: the restore takes a file the user names).
BackupEntry describeBackup(const QString &file);

QString stampText(const QDateTime &taken);
QString backupFileName(const QString &archiveBaseName, const QDateTime &taken, BackupKind kind);
QString printFileName(const QString &backupFile);
QString manifestFileName(const QString &backupFile);

// Writes the description of a backup into `manifestFile`, synced to the disk.
bool writeManifest(const BackupEntry &entry, const QString &manifestFile);

} // namespace backup
