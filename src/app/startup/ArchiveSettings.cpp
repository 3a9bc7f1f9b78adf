#include "app/startup/ArchiveSettings.h"

#include "archive/Archive.h"
#include "base/AppSettings.h"
#include "base/Log.h"

namespace app {

archive::ConnectionSettings practiceArchiveSettings()
{
    if (AppSettings.ArchiveEngine.isEmpty() || AppSettings.ArchiveEngine == QLatin1String(archive::ConnectionSettings::SqlCipher))
        return archive::ConnectionSettings::forFile(AppSettings.DatabaseFile, AppSettings.archivePassword());
    archive::ConnectionSettings s;
    s.engine = AppSettings.ArchiveEngine;
    s.host = AppSettings.ServerHost;
    s.port = AppSettings.ServerPort;
    s.database = AppSettings.ServerDatabase;
    s.user = AppSettings.ServerUser;
    s.sslMode = AppSettings.ServerSslMode;
    s.statementTimeoutMs = AppSettings.ServerStatementTimeout * 1000;
    s.responseTimeoutMs = AppSettings.ServerResponseTimeout * 1000;
    return s;
}

archive::ConnectionSettings printArchiveSettings()
{
    return archive::ConnectionSettings::forFile(AppSettings.PrintDatabaseFile, AppSettings.archivePassword());
}

void configureArchive()
{
    archive::configure(practiceArchiveSettings(), printArchiveSettings());
}

ArchiveCheck checkServerArchive(const archive::ConnectionSettings &server)
{
    const archive::OpenResult opened = archive::open(server, OpenMode::ReadWrite);
    if (!opened.connection) {
        qCWarning(lcApp) << "archive server not reached:" << opened.errorText;
        QString text = opened.errorText;
        // The location is put in front only when the error text does not already hold it, so the
        // user never reads it twice.
        if (!text.contains(server.location()))
            text = QStringLiteral("Impossibile collegarsi al server dell'archivio %1: %2").arg(server.location(), text);
        return {ArchiveState::NotOpened, text};
    }
    Connection &c = *opened.connection;
    // The same two tables as practiceTables() in ArchiveCheck.cpp; a change to one list belongs in
    // the other too.
    for (const QString &table : {QStringLiteral("tblAzienda"), QStringLiteral("tblAnagrafiche")}) {
        if (!c.tableExists(table)) {
            qCWarning(lcApp) << "archive database without table" << table << ':' << server.location();
            return {ArchiveState::Foreign,
                    QStringLiteral("Il database %1 non contiene le tabelle dell'archivio dello studio: non è un archivio "
                                   "di Clinora 5 (crearlo con --create-server-archive o copiarvi l'archivio con "
                                   "--copy-archive-to-server). Il database non è stato modificato.")
                        .arg(server.location())};
        }
    }
    return {};
}

} // namespace app
