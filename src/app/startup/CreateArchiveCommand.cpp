#include "app/startup/CreateArchiveCommand.h"

#include "base/AppSettings.h"
#include "archive/ArchiveCreator.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

QString readPassword(const QString &prompt)
{
    const bool terminal = isatty(STDIN_FILENO);
    termios old{};
    if (terminal) {
        std::fprintf(stderr, "%s", prompt.toLocal8Bit().constData());
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &old);
        termios silent = old;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    return QString::fromLocal8Bit(line.c_str()).trimmed();
}

} // namespace

namespace CreateArchiveCommand {

bool handles(const QStringList &arguments)
{
    return arguments.contains(QLatin1String("--create-archive"));
}

int run(const QStringList &arguments, const QString &programFolder)
{
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("create-archive"), QStringLiteral("Crea un nuovo archivio."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("user"), QStringLiteral("Nome utente di accesso."), QStringLiteral("nome")});
    parser.addOption({QStringLiteral("municipalities"), QStringLiteral("Elenco dei comuni (JSON)."), QStringLiteral("file")});
    QTextStream err(stderr);
    if (!parser.parse(arguments)) {
        err << parser.errorText() << Qt::endl;
        return 2;
    }
    const QString file = parser.value(QStringLiteral("create-archive"));
    const QString user = parser.value(QStringLiteral("user")).trimmed();
    if (file.isEmpty() || user.isEmpty()) {
        err << "Uso: Odonix5 --create-archive FILE --user NOME [--municipalities FILE]" << Qt::endl;
        return 2;
    }
    fnLoadPreferences(programFolder);

    archive::NewArchive spec;
    spec.file = file;
    spec.archivePassword = AppSettings.archivePassword();
    spec.userName = user;
    spec.userPassword = readPassword(QStringLiteral("Password di accesso per %1: ").arg(user));
    spec.municipalitiesFile = parser.isSet(QStringLiteral("municipalities"))
                                  ? parser.value(QStringLiteral("municipalities"))
                                  : AppSettings.DataFolder + QLatin1String("comuni.json");
    if (!QFileInfo::exists(spec.municipalitiesFile)) {
        err << "Elenco dei comuni non trovato: " << spec.municipalitiesFile << Qt::endl;
        return 1;
    }
    QString error;
    if (!archive::createArchive(spec, &error)) {
        err << error << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace CreateArchiveCommand
