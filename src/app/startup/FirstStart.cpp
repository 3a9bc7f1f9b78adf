#include "app/startup/FirstStart.h"

#include "app/startup/ArchiveCheck.h"
#include "app/startup/ArchiveSettings.h"
#include "app/startup/CreateArchiveCommand.h"
#include "archive/ArchiveCreator.h"
#include "archive/ConnectionSettings.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace app::firststart {

namespace {

// The settings file holds the archive password: private to its owner from the first line.
void keepPrivate(const QString &iniFile)
{
    QFile::setPermissions(iniFile, settings::privateFilePermissions(iniFile));
}

} // namespace

bool needed()
{
    if (AppSettings.PracticeFolder.isEmpty() || AppSettings.PracticeFolder == AppSettings.ProgramFolder)
        return false;
    if (QFileInfo::exists(AppSettings.IniFile))
        return false;
    return !QFileInfo::exists(AppSettings.DatabaseFile);
}

bool createArchive(const QString &user, const QString &password, QString *error)
{
    if (QString problem = CreateArchiveCommand::loginTextProblem(QStringLiteral("Nome utente"), user.trimmed());
        !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    if (QString problem = CreateArchiveCommand::loginTextProblem(QStringLiteral("Password di accesso"), password);
        !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    archive::NewArchive spec;
    spec.file = AppSettings.DatabaseFile;
    spec.archivePassword = AppSettings.archivePassword();
    spec.userName = CreateArchiveCommand::loginText(user.trimmed());
    spec.userPassword = CreateArchiveCommand::loginText(password);
    spec.municipalitiesFile = AppSettings.ShippedDataFolder + QLatin1String("comuni.json");
    if (!QFileInfo::exists(spec.municipalitiesFile)) {
        *error = QStringLiteral("Elenco dei comuni non trovato: %1").arg(spec.municipalitiesFile);
        return false;
    }
    if (!QDir().mkpath(QFileInfo(spec.file).path())) {
        *error = QStringLiteral("Impossibile creare la cartella %1.").arg(QFileInfo(spec.file).path());
        return false;
    }
    return archive::createArchive(spec, error);
}

bool useExistingArchive(const QString &file, QString *error)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    const ArchiveCheck check = checkArchiveFile(path, AppSettings.archivePassword());
    if (check.state != ArchiveState::Ready) {
        *error = check.message.isEmpty() ? QStringLiteral("%1 non è un archivio di Clinora 5.").arg(path) : check.message;
        return false;
    }
    if (!fnWriteIni(QStringLiteral("PERCORSI"), QStringLiteral("Database"), path, AppSettings.IniFile)) {
        *error = QStringLiteral("Impossibile scrivere le impostazioni in %1.").arg(AppSettings.IniFile);
        return false;
    }
    keepPrivate(AppSettings.IniFile);
    fnLoadPreferences(AppSettings.ProgramFolder);
    return true;
}

bool useServer(const QString &host, int port, const QString &database, const QString &user, QString *error)
{
    archive::ConnectionSettings server;
    server.engine = QLatin1String(archive::ConnectionSettings::PostgreSql);
    server.host = host.trimmed();
    server.port = port;
    server.database = database.trimmed();
    server.user = user.trimmed();
    server.statementTimeoutMs = AppSettings.ServerStatementTimeout * 1000;
    server.responseTimeoutMs = AppSettings.ServerResponseTimeout * 1000;
    if (server.host.isEmpty() || server.database.isEmpty()) {
        *error = QStringLiteral("Indicare il server e il database.");
        return false;
    }
    const ArchiveCheck check = checkServerArchive(server);
    if (check.state != ArchiveState::Ready) {
        *error = check.message;
        return false;
    }
    const QString section = QLatin1String(settings::ArchiveSection);
    const QString &ini = AppSettings.IniFile;
    const bool written = fnWriteIni(section, QLatin1String(settings::ArchiveEngineKey), server.engine, ini)
                         && fnWriteIni(section, QLatin1String(settings::ServerHostKey), server.host, ini)
                         && (port <= 0 || fnWriteIni(section, QLatin1String(settings::ServerPortKey), QString::number(port), ini))
                         && fnWriteIni(section, QLatin1String(settings::ServerDatabaseKey), server.database, ini)
                         && (server.user.isEmpty() || fnWriteIni(section, QLatin1String(settings::ServerUserKey), server.user, ini));
    if (!written) {
        QFile::remove(ini); // a half-written first settings file: nothing was there before
        *error = QStringLiteral("Impossibile scrivere le impostazioni in %1.").arg(ini);
        return false;
    }
    keepPrivate(ini);
    fnLoadPreferences(AppSettings.ProgramFolder);
    return true;
}

} // namespace app::firststart
