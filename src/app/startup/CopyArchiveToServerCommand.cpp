#include "app/startup/CopyArchiveToServerCommand.h"

#include "app/startup/ArchiveCheck.h"
#include "app/startup/ArchiveCopy.h"
#include "app/startup/ArchiveSettings.h"
#include "archive/Archive.h"
#include "base/AppSettings.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

namespace CopyArchiveToServerCommand {

bool handles(const QStringList &arguments)
{
    return arguments.contains(QLatin1String("--copy-archive-to-server"));
}

int run(const QStringList &arguments, const QString &programFolder)
{
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("copy-archive-to-server"), QStringLiteral("Copia un archivio sul server."), QStringLiteral("file")});
    QTextStream err(stderr);
    QTextStream out(stdout);
    if (!parser.parse(arguments)) {
        err << parser.errorText() << Qt::endl;
        return 2;
    }
    const QString file = parser.value(QStringLiteral("copy-archive-to-server"));
    if (file.isEmpty()) {
        err << "Uso: Odonix5 --copy-archive-to-server FILE" << Qt::endl;
        return 2;
    }
    fnLoadPreferences(programFolder);
    if (const QString unreadable = app::unreadableSettings(AppSettings.IniFile); !unreadable.isEmpty()) {
        err << unreadable << Qt::endl;
        return 1;
    }
    const archive::ConnectionSettings server = app::practiceArchiveSettings();
    if (server.isFileEngine()) {
        err << "Le impostazioni non indicano un server: in " << AppSettings.IniFile
            << " scrivere nella sezione [ARCHIVIO] Motore=postgresql e il server (Server, Porta, Database, Utente)."
            << Qt::endl;
        return 1;
    }
    if (!QFileInfo(file).isFile()) {
        err << "File non trovato nella posizione specificata!\n" << file << Qt::endl;
        return 1;
    }

    const archive::ConnectionSettings sourceSettings = archive::ConnectionSettings::forFile(file, AppSettings.archivePassword());
    const ConnectionPtr source = archive::createConnection(sourceSettings);
    if (!source->open(sourceSettings, OpenMode::ReadOnly)) {
        const archive::OpenResult failed{nullptr, source->lastError(), source->lastErrorText()};
        err << archive::describeOpenError(failed, file) << Qt::endl;
        return 1;
    }
    const ConnectionPtr target = archive::createConnection(server);
    if (!target) {
        err << "Motore di archivio non disponibile: " << server.engine << Qt::endl;
        return 1;
    }
    if (!target->open(server, OpenMode::ReadWrite)) {
        err << target->lastErrorText() << Qt::endl;
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    const app::CopyResult result = app::ArchiveCopy(*source, *target).run();
    target->close();
    source->close();
    for (const QString &line : result.reportLines())
        out << line << '\n';
    out.flush();
    if (!result.ok) {
        err << result.errorText << Qt::endl;
        return 1;
    }
    out << "Archivio " << file << " copiato in " << server.location() << " in "
        << QString::number(clock.elapsed() / 1000.0, 'f', 1) << " s: righe e somme uguali in ogni tabella." << Qt::endl;
    return 0;
}

} // namespace CopyArchiveToServerCommand
