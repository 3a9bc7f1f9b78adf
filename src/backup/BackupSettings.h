#pragma once

#include <QDateTime>
#include <QString>

// The practice's backup settings, section "COPIE" of the settings file. The backup password is a secret
// like the archive password: kept in the settings file (readable by its owner only), never shown or logged.
namespace backup {

inline constexpr auto Section = "COPIE";

struct RotationCounts
{
    int daily = 7;
    int weekly = 4;
    int monthly = 12;
};

struct BackupSettings
{
    QString folder;       // where the backups go (default: "Backup" beside the data folder)
    QString secondFolder; // a copy of each backup on another disk; empty: none
    QString password;     // the backups' own password; empty: the archive's
    RotationCounts rotation;
    bool atClose = false;   // a backup also when the program closes
    int warnAfterDays = 2;  // a notice at start when the last good backup is older

    // Read from `iniFile`; `dataFolder` gives the default folder.
    static BackupSettings read(const QString &iniFile, const QString &dataFolder);
    void write(const QString &iniFile) const;
};

// "Backup" beside the data folder (`dataFolder` may end with '/').
QString defaultFolder(const QString &dataFolder);

// The last backup whose full check passed, as recorded in the settings file by the backup that made it:
// the engine's whole-file integrity check of a page-for-page copy answers for the archive it was copied
// from at that moment, so it stands for that day's full check of the archive.
struct VerifiedCopy
{
    QDateTime checkedAt; // invalid: none recorded
    QString archiveFile; // the archive the copy was made of
    QString backupFile;
};
VerifiedCopy lastVerifiedCopy(const QString &iniFile);
void recordVerifiedCopy(const QString &iniFile, const VerifiedCopy &copy);

} // namespace backup
