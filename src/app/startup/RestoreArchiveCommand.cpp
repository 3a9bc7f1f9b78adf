#include "app/startup/RestoreArchiveCommand.h"

#include "app/startup/ArchiveSettings.h"
#include "app/startup/PasswordPrompt.h"
#include "app/startup/Startup.h"
#include "backup/ArchiveRestore.h"
#include "backup/BackupSettings.h"
#include "base/AppSettings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTextStream>

namespace RestoreArchiveCommand {

bool handles(const QStringList &arguments)
{
    return arguments.contains(QLatin1String("--restore-archive"));
}

int run(const QStringList &arguments, const QString &programFolder)
{
    QTextStream err(stderr);
    const int at = arguments.indexOf(QLatin1String("--restore-archive"));
    if (arguments.size() != 3 || at != 1) {
        err << "Uso: Odonix5 --restore-archive COPIA (la password propria della copia, se ne ha una, è letta da "
               "standard input)"
            << Qt::endl;
        return 2;
    }
    const QString backupFile = QFileInfo(arguments.at(2)).absoluteFilePath();
    Startup instance(programFolder);
    if (!instance.acquireSingleInstance()) {
        err << "Clinora 5 è in esecuzione: chiuderlo prima di ripristinare l'archivio." << Qt::endl;
        return 1;
    }
    fnLoadPreferences(programFolder);
    if (const archive::ConnectionSettings practice = app::practiceArchiveSettings(); !practice.isFileEngine()) {
        err << "L'archivio è sul server " << practice.location()
            << ": si ripristina con pg_restore in un nuovo database (vedere il README). Nulla è stato cambiato." << Qt::endl;
        return 1;
    }

    backup::RestoreRequest request;
    request.backupFile = backupFile;
    request.archiveFile = AppSettings.DatabaseFile;
    request.printFile = AppSettings.PrintDatabaseFile;
    request.archiveKey = AppSettings.archivePassword();
    request.settings = backup::BackupSettings::read(AppSettings.IniFile, AppSettings.DataFolder);
    request.defaultFolder = backup::defaultFolder(AppSettings.DataFolder);
    request.now = QDateTime::currentDateTime();
    if (backup::backupHasOwnPassword(backupFile))
        request.backupPassword = app::readPassword(QStringLiteral("Password della copia di sicurezza: "));
    backup::RestoreOutcome outcome = backup::restoreArchive(request);
    // A copy without its description may still have a password of its own.
    if (outcome.status == backup::RestoreStatus::WrongPassword && request.backupPassword.isEmpty()) {
        request.backupPassword = app::readPassword(QStringLiteral("Password della copia di sicurezza: "));
        if (!request.backupPassword.isEmpty())
            outcome = backup::restoreArchive(request);
    }
    err << outcome.message << Qt::endl;
    return outcome.status == backup::RestoreStatus::Done ? 0 : 1;
}

} // namespace RestoreArchiveCommand
