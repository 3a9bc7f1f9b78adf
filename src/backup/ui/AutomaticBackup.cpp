#include "backup/ui/AutomaticBackup.h"

#include "archive/Archive.h"
#include "archive/ArchiveUse.h"
#include "backup/BackupCatalog.h"
#include "backup/ui/BackupTask.h"
#include "base/AppSettings.h"
#include "base/Log.h"
#include "core/Clock.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QStatusBar>

namespace backup {

BackupJob configuredJob()
{
    BackupJob job;
    job.archiveFile = AppSettings.DatabaseFile;
    job.printFile = AppSettings.PrintDatabaseFile;
    job.archiveKey = AppSettings.archivePassword();
    job.settings = BackupSettings::read(AppSettings.IniFile, AppSettings.DataFolder);
    job.defaultFolder = defaultFolder(AppSettings.DataFolder);
    job.iniFile = AppSettings.IniFile;
    job.now = QDateTime(core::Clock::today(), core::Clock::now());
    return job;
}

bool dailyBackupDue(const QString &folder, const QString &archiveBaseName, const QDate &today)
{
    for (const BackupEntry &e : listBackups(folder, archiveBaseName))
        if (e.kind == BackupKind::Regular && e.taken.date() == today)
            return false;
    return true;
}

QString staleBackupNotice(const BackupSettings &settings, const QString &archiveBaseName, const QDate &today)
{
    if (!QFileInfo(settings.folder).isDir())
        return QStringLiteral("La cartella delle copie di sicurezza %1 non è raggiungibile: l'archivio non viene copiato. "
                              "Controllare il disco o scegliere un'altra cartella in Preferenze › Copie di Sicurezza.")
            .arg(settings.folder);
    QDate newest;
    for (const BackupEntry &e : listBackups(settings.folder, archiveBaseName))
        if (e.kind == BackupKind::Regular && e.verified()) {
            newest = e.taken.date();
            break;
        }
    if (!newest.isValid())
        return QString(); // the first backup is made now
    if (newest.daysTo(today) > settings.warnAfterDays)
        return QStringLiteral("L'ultima copia di sicurezza verificata dell'archivio è del %1, più di %2 giorni fa. "
                              "Controllare Preferenze › Copie di Sicurezza.")
            .arg(newest.toString(QStringLiteral("dd/MM/yyyy")))
            .arg(settings.warnAfterDays);
    return QString();
}

void startOfDay(QWidget *mainWindow)
{
    if (!archive::practiceSettings().isFileEngine())
        return;
    const BackupJob job = configuredJob();
    const QString base = archiveBaseName(job.archiveFile);
    const bool defaultMissing = !QFileInfo(job.settings.folder).isDir() && job.settings.folder == job.defaultFolder;
    if (!defaultMissing) {
        const QString notice = staleBackupNotice(job.settings, base, job.now.date());
        if (!notice.isEmpty())
            ui::showMessageBox(QStringLiteral("Copie di Sicurezza"), notice, ui::MessageIcon::Warning, ui::MessageButtons::Ok,
                               mainWindow);
    }
    if (!defaultMissing && !QFileInfo(job.settings.folder).isDir())
        return;
    if (!dailyBackupDue(job.settings.folder, base, job.now.date()))
        return;
    BackupTask &task = BackupTask::instance();
    auto *main = qobject_cast<QMainWindow *>(mainWindow);
    QPointer<QProgressBar> bar;
    if (main) {
        bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("prgCopiaDiSicurezza"));
        bar->setRange(0, 100);
        bar->setMaximumWidth(200);
        bar->setFormat(QStringLiteral("Copia di sicurezza %p%"));
        main->statusBar()->addPermanentWidget(bar);
        main->statusBar()->show();
        QObject::connect(&task, &BackupTask::progress, bar, &QProgressBar::setValue);
    }
    auto *once = new QObject(&task);
    QObject::connect(&task, &BackupTask::finished, once, [once, bar, mainWindow = QPointer<QWidget>(mainWindow)](const TaskResult &r) {
        once->deleteLater();
        if (bar) {
            // The status bar is there for the backup's progress only.
            if (auto *main = qobject_cast<QMainWindow *>(mainWindow.data()))
                main->statusBar()->hide();
            bar->deleteLater();
        }
        if (!r.ok)
            ui::showMessageBox(QStringLiteral("Copie di Sicurezza"),
                               QStringLiteral("La copia di sicurezza di oggi non è riuscita: %1").arg(r.message),
                               ui::MessageIcon::Warning, ui::MessageButtons::Ok, mainWindow);
        else if (!r.secondMessage.isEmpty())
            ui::showMessageBox(QStringLiteral("Copie di Sicurezza"), r.secondMessage, ui::MessageIcon::Warning,
                               ui::MessageButtons::Ok, mainWindow);
    });
    task.start(job);
}

void atClose()
{
    BackupTask &task = BackupTask::instance();
    task.wait();
    if (!archive::practiceSettings().isFileEngine())
        return;
    BackupJob job = configuredJob();
    if (!job.settings.atClose)
        return;
    // Only the last program on the archive: this one's own mark is gone by now.
    archive::ArchiveUse last;
    if (!last.acquire(job.archiveFile, archive::ArchiveUse::Mode::Exclusive))
        return;
    last.release();
    QProgressDialog dialog(QStringLiteral("Copia di sicurezza dell'archivio in corso..."), QString(), 0, 100);
    dialog.setObjectName(QStringLiteral("frmCopiaAllaChiusura"));
    dialog.setWindowTitle(QStringLiteral("Copie di Sicurezza"));
    dialog.setMinimumDuration(0);
    QObject::connect(&task, &BackupTask::progress, &dialog, &QProgressDialog::setValue);
    TaskResult result;
    QEventLoop loop;
    QObject::connect(&task, &BackupTask::finished, &loop, [&](const TaskResult &r) {
        result = r;
        loop.quit();
    });
    if (!task.start(job))
        return;
    dialog.show();
    loop.exec();
    if (!result.ok)
        ui::showMessageBox(QStringLiteral("Copie di Sicurezza"),
                           QStringLiteral("La copia di sicurezza alla chiusura non è riuscita: %1").arg(result.message),
                           ui::MessageIcon::Warning);
}

} // namespace backup
