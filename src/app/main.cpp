#include "base/AppSettings.h"
#include "app/startup/CreateArchiveCommand.h"
#include "app/mainwindow/AppWindows.h"
#include "app/startup/Startup.h"
#include "app/startup/StartupWindows.h"
#include "ui/WindowManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    if (CreateArchiveCommand::handles(arguments)) {
        QCoreApplication app(argc, argv);
        return CreateArchiveCommand::run(app.arguments(), settings::defaultProgramFolder());
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Clinora 5"));
    QApplication::setApplicationVersion(QStringLiteral(CLINORA_VERSION));
    if (QLocale::system().name() == QLatin1String("C") || QLocale::system().language() == QLocale::English)
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    app::registerWindows(WindowManager::instance());
    Startup startup;
    StartupWindows windows;
    if (!StartupWindows::start(startup, windows))
        return 0;
    return app.exec();
}
