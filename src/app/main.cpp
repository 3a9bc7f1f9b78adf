#include "base/AppSettings.h"
#include "base/Log.h"
#include "archive/ArchiveUse.h"
#include "app/startup/ArchiveInUse.h"
#include "app/startup/ChangePasswordCommand.h"
#include "app/startup/CopyArchiveToServerCommand.h"
#include "app/startup/CreateServerArchiveCommand.h"
#include "app/startup/CreateArchiveCommand.h"
#include "app/startup/FirstStart.h"
#include "app/startup/MoveToPracticeFolderCommand.h"
#include "app/login/ui/frmPrimoAvvio.h"
#include "recalls/ui/frmPromemoria.h"
#include "base/PracticeFolder.h"
#include "ui/MessageService.h"
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/mdiMain.h"
#include "app/startup/ProcessLimits.h"
#include "app/startup/ProgramLocale.h"
#include "app/startup/RestoreArchiveCommand.h"
#include "app/startup/RuntimeFolder.h"
#include "app/startup/Startup.h"
#include "app/startup/ui/StartupWindows.h"
#include "app/system/ServerWaitBox.h"
#include "ui/WindowManager.h"
#include "archive/Archive.h"
#include "backup/ui/AutomaticBackup.h"
#include "backup/ui/frmCopieDiSicurezza.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>

#include <sys/stat.h>
#include <QTimer>

namespace {

// Chooses where the practice's files are, once, before anything reads the settings; the reason when
// no folder can be used.
QString settlePracticeFolder()
{
    const QString program = settings::defaultProgramFolder();
    const practice::Resolution place = practice::resolve(practice::systemInputs(program));
    if (!place.ok())
        return place.error;
    const bool shared = place.kind == practice::Resolution::Kind::Shared;
    settings::setPracticeFolder(program, place.folder, shared);
    // Everything made in a shared practice folder (the archive, its journal, backups, templates) is the
    // practice group's to read and write, and nobody else's.
    if (shared)
        ::umask(007);
    return QString();
}

} // namespace

int main(int argc, char *argv[])
{
    app::keepMemoryOutOfCoreDumps();
    app::settleRuntimeFolder();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    if (CreateArchiveCommand::handles(arguments) || ChangePasswordCommand::handles(arguments)
        || CreateServerArchiveCommand::handles(arguments) || CopyArchiveToServerCommand::handles(arguments)
        || RestoreArchiveCommand::handles(arguments) || MoveToPracticeFolderCommand::handles(arguments)) {
        QCoreApplication app(argc, argv);
        logfile::install();
        if (MoveToPracticeFolderCommand::handles(arguments))
            return MoveToPracticeFolderCommand::run(app.arguments(), settings::defaultProgramFolder());
        if (const QString refused = settlePracticeFolder(); !refused.isEmpty()) {
            QTextStream(stderr) << refused << Qt::endl;
            return 1;
        }
        if (CopyArchiveToServerCommand::handles(arguments))
            return CopyArchiveToServerCommand::run(app.arguments(), settings::defaultProgramFolder());
        if (CreateServerArchiveCommand::handles(arguments))
            return CreateServerArchiveCommand::run(app.arguments(), settings::defaultProgramFolder());
        if (RestoreArchiveCommand::handles(arguments))
            return RestoreArchiveCommand::run(app.arguments(), settings::defaultProgramFolder());
        if (ChangePasswordCommand::handles(arguments))
            return ChangePasswordCommand::run(app.arguments(), settings::defaultProgramFolder());
        return CreateArchiveCommand::run(app.arguments(), settings::defaultProgramFolder());
    }

    app::settleEnvironmentLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Clinora 5"));
    QApplication::setApplicationVersion(QStringLiteral(CLINORA_VERSION));
    logfile::install();
    app::applyProgramLocale(app);
    app::restoreEnvironmentLocale();

    if (const QString refused = settlePracticeFolder(); !refused.isEmpty()) {
        ui::showMessageBox(QLatin1String(settings::AppTitle), refused, ui::MessageIcon::Critical);
        return 1;
    }
    // An empty practice folder: the practice chooses its archive before the start looks for one.
    fnLoadPreferences();
    if (app::firststart::needed()) {
        frmPrimoAvvio firstStart;
        if (firstStart.exec() != QDialog::Accepted)
            return 0;
    }

    app::registerWindows(WindowManager::instance());
    Startup startup;
    StartupWindows windows;
    switch (startup.begin()) {
    case Startup::Outcome::Ready:
        break;
    case Startup::Outcome::ArchiveMissing:
    case Startup::Outcome::ArchiveUnusable:
    case Startup::Outcome::SettingsUnreadable:
        return 1; // the user was told which file and why
    default:
        return 0;
    }
    // As long as the program runs, a restore of the archive on any workstation refuses.
    archive::ArchiveUse archiveInUse;
    if (!app::markArchiveInUse(archiveInUse))
        return 1;
    // From here on a slow archive server is waited for with the windows painted and a way to give up.
    ServerWaitBox serverWait(AppSettings.LanguageFile);
    archive::setServerWait(&serverWait);
    // After the login: the archive's integrity check, then the writes of the start.
    windows.setArchiveStep([&startup] { return startup.finish() == Startup::Outcome::Ready; });
    switch (windows.run()) {
    case StartupWindows::Outcome::Running: {
        // The day's first backup once the main window is up, in the background.
        QTimer::singleShot(0, &app, [&windows] { backup::startOfDay(windows.mainWindow()); });
        // The appointment reminders, when they are set to go out by themselves at the first start after
        // their hour.
        QTimer::singleShot(0, &app, [&windows] { recalls::startAutomaticReminders(windows.mainWindow()); });
        const int code = app.exec();
        archiveInUse.release();
        archive::closeAll();
        backup::atClose();
        backup::runPendingRestore();
        return code;
    }
    case StartupWindows::Outcome::ArchiveRefused:
        return 1;
    default:
        return 0;
    }
}
