#pragma once

#include "backup/BackupRun.h"

#include <QDate>
#include <QString>

class QWidget;

// The backups nobody has to think of: the first start of each day makes one (in the background, its
// progress in the main window's status bar), a notice at start says when the last good backup is older
// than the days set or the folder cannot be reached, and, when the practice wants it, the last
// workstation to close makes one too.
namespace backup {

// The job for the configured archive, now by the program's clock.
BackupJob configuredJob();

// Whether `folder` holds no regular backup of `archiveBaseName` taken on `today`.
bool dailyBackupDue(const QString &folder, const QString &archiveBaseName, const QDate &today);

// The notice for the start: empty when the last good backup is recent enough.
QString staleBackupNotice(const BackupSettings &settings, const QString &archiveBaseName, const QDate &today);

// At the start, once the main window is up: the notice, then the day's first backup when it is due
// (archive files only; an archive on a server is backed up by its server).
void startOfDay(QWidget *mainWindow);

// At the close, after the main window is gone: waits for a running backup, and makes one when the
// settings ask for it and no other program has the archive open. Shows its progress.
void atClose();

} // namespace backup
