#include "archive/Archive.h"

#include "base/AppSettings.h"
#include "archive/ArchiveCreator.h"
#include "archive/SqlCipherConnection.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

struct CachedConnection
{
    ConnectionPtr connection;
    QString password;
};

QHash<QString, CachedConnection> &cache()
{
    static QHash<QString, CachedConnection> connections;
    return connections;
}

QString cacheKey(const QString &file, OpenMode mode)
{
    const QFileInfo info(file);
    const QString path = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    return path + (mode == OpenMode::ReadOnly ? QLatin1String("|ro") : QLatin1String("|rw"));
}

} // namespace

namespace archive {

ConnectionPtr createConnection()
{
    return std::make_shared<SqlCipherConnection>();
}

OpenResult open(const QString &file, const QString &password, OpenMode mode)
{
    OpenResult result;
    const bool exists = QFileInfo(file).isFile();
    const QString key = cacheKey(file, mode);
    auto it = cache().find(key);
    if (it != cache().end()) {
        if (exists && it->password == password && it->connection->isOpen()) {
            result.connection = it->connection;
            return result;
        }
        cache().erase(it); // the file went away or another password is asked for
    }
    ConnectionPtr connection = createConnection();
    if (!connection->open(file, password, mode)) {
        result.error = connection->lastError();
        result.errorText = describeOpenError(OpenResult{nullptr, connection->lastError(), connection->lastErrorText()}, file);
        return result;
    }
    cache().insert(cacheKey(file, mode), CachedConnection{connection, password});
    result.connection = connection;
    return result;
}

OpenResult openArchive(OpenMode mode)
{
    OpenResult r = open(AppSettings.DatabaseFile, AppSettings.archivePassword(), mode);
    if (r.connection)
        r.connection->setSchema(&schema::archiveTables());
    return r;
}

OpenResult openPrintArchive()
{
    OpenResult r = open(AppSettings.PrintDatabaseFile, AppSettings.archivePassword(), OpenMode::Create);
    if (!r.connection)
        return r;
    r.connection->setSchema(&schema::printTables());
    // The print archive is private to printing and holds nothing between prints: the first open of a
    // run makes its tables anew from the schema, so a file left by an older version never mismatches.
    // Their ID is a plain number under a unique "PrimaryKey" index, so rows come back in the order they
    // were staged.
    static QSet<QString> prepared;
    Connection &c = *r.connection;
    if (!prepared.contains(c.fileName())) {
        Transaction tx(c);
        bool ok = tx.isActive();
        for (const TableDef &t : schema::printTables())
            ok = ok && (!c.tableExists(t.name) || c.execute(QStringLiteral("DROP TABLE [%1]").arg(t.name)));
        ok = ok && createSchema(c, schema::printTables()) && tx.commit();
        if (ok)
            prepared.insert(c.fileName());
    }
    return r;
}

void closeAll()
{
    for (auto &c : cache())
        c.connection->close();
    cache().clear();
}

QString describeOpenError(const OpenResult &result, const QString &file)
{
    switch (result.error) {
    case ArchiveError::None:
        return {};
    case ArchiveError::FileMissing:
        return QStringLiteral("File non trovato nella posizione specificata!\n%1").arg(file);
    case ArchiveError::NotAnArchive:
        return QStringLiteral("Impossibile aprire l'archivio %1: la password dell'archivio è errata, "
                              "oppure il file non è un archivio o è danneggiato. Il file non è stato modificato.")
            .arg(file);
    case ArchiveError::NoCipher:
        return QStringLiteral("Impossibile aprire l'archivio %1: il motore di archivio installato non "
                              "supporta la cifratura.").arg(file);
    case ArchiveError::Busy:
        return QStringLiteral("L'archivio %1 è in uso da un'altra postazione; riprovare.").arg(file);
    default:
        return QStringLiteral("Impossibile aprire l'archivio %1.").arg(file);
    }
}

} // namespace archive
