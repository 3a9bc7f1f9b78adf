#include "app/startup/CreateServerArchiveCommand.h"

#include "app/startup/ArchiveCheck.h"
#include "app/startup/ArchiveSettings.h"
#include "app/startup/CreateArchiveCommand.h"
#include "app/startup/PasswordPrompt.h"
#include "archive/ArchiveCreator.h"
#include "base/AppSettings.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace CreateServerArchiveCommand {

bool handles(const QStringList &arguments)
{
    return arguments.contains(QLatin1String("--create-server-archive"));
}

int run(const QStringList &arguments, const QString &programFolder)
{
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("create-server-archive"), QStringLiteral("Crea un nuovo archivio sul server.")});
    parser.addOption({QStringLiteral("user"), QStringLiteral("Nome utente di accesso."), QStringLiteral("nome")});
    parser.addOption({QStringLiteral("municipalities"), QStringLiteral("Elenco dei comuni (JSON)."), QStringLiteral("file")});
    QTextStream err(stderr);
    if (!parser.parse(arguments)) {
        err << parser.errorText() << Qt::endl;
        return 2;
    }
    const QString user = parser.value(QStringLiteral("user")).trimmed();
    if (user.isEmpty()) {
        err << "Uso: Odonix5 --create-server-archive --user NOME [--municipalities FILE]" << Qt::endl;
        return 2;
    }
    if (const QString problem = CreateArchiveCommand::loginTextProblem(QStringLiteral("Nome utente"), user); !problem.isEmpty()) {
        err << problem << Qt::endl;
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

    archive::NewArchive spec;
    if (const int refused = CreateArchiveCommand::readAccountAndPlaces(user, parser.value(QStringLiteral("municipalities")), spec, err))
        return refused;
    QString error;
    if (!archive::createServerArchive(server, spec, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "Archivio creato in " << server.location() << Qt::endl;
    return 0;
}

} // namespace CreateServerArchiveCommand
