#include "archive/Archive.h"

#include "archive/PgConnection.h"
#include "archive/SchemaUpdate.h"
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

struct Configured
{
    archive::ConnectionSettings practice;
    archive::ConnectionSettings print;
};

Configured &configured()
{
    static Configured settings;
    return settings;
}

// One entry per archive, whatever the mode it was asked for in.
QString cacheKey(const archive::ConnectionSettings &settings)
{
    if (!settings.isFileEngine())
        return settings.engine + QLatin1Char('|') + settings.location();
    const QFileInfo info(settings.file);
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

} // namespace

namespace archive {

void configure(const ConnectionSettings &practice, const ConnectionSettings &print)
{
    Configured &c = configured();
    if (c.practice == practice && c.print == print)
        return;
    closeAll();
    c.practice = practice;
    c.print = print;
}

void configureFiles(const QString &archiveFile, const QString &printFile, const QString &password)
{
    configure(ConnectionSettings::forFile(archiveFile, password), ConnectionSettings::forFile(printFile, password));
}

const ConnectionSettings &practiceSettings()
{
    return configured().practice;
}

const ConnectionSettings &printSettings()
{
    return configured().print;
}

ConnectionPtr createConnection(const ConnectionSettings &settings)
{
    if (settings.isFileEngine())
        return std::make_shared<SqlCipherConnection>();
    if (settings.engine.compare(QLatin1String(ConnectionSettings::PostgreSql), Qt::CaseInsensitive) == 0)
        return std::make_shared<PgConnection>();
    return nullptr; // an engine this build does not know
}

ConnectionPtr createConnection()
{
    return createConnection(practiceSettings());
}

OpenResult open(const ConnectionSettings &settings, OpenMode mode)
{
    OpenResult result;
    const bool exists = !settings.isFileEngine() || QFileInfo(settings.file).isFile();
    const QString key = cacheKey(settings);
    auto it = cache().find(key);
    if (it != cache().end()) {
        const bool usable = exists && it->password == settings.password && it->connection->isOpen()
                            && (mode == OpenMode::ReadOnly || !it->connection->isReadOnly());
        if (usable) {
            result.connection = it->connection;
            return result;
        }
        // The file went away, another password is asked for, or a write is wanted on a read-only
        // connection: the next open replaces it.
        cache().erase(it);
    }
    ConnectionPtr connection = createConnection(settings);
    if (!connection) {
        result.error = ArchiveError::Statement;
        result.errorText = QStringLiteral("Motore di archivio non disponibile: %1").arg(settings.engine);
        return result;
    }
    // Read-only users share the read-write connection; a file that cannot be written is opened read-only.
    OpenMode engineMode = mode == OpenMode::ReadOnly ? OpenMode::ReadWrite : mode;
    if (settings.isFileEngine() && mode == OpenMode::ReadOnly && exists && !QFileInfo(settings.file).isWritable())
        engineMode = OpenMode::ReadOnly;
    if (!connection->open(settings, engineMode)) {
        result.error = connection->lastError();
        // A server's own account names it and says why (unreachable, login refused, no such database).
        result.errorText = settings.isFileEngine()
                               ? describeOpenError(OpenResult{nullptr, connection->lastError(), connection->lastErrorText()},
                                                   settings.location())
                               : connection->lastErrorText();
        return result;
    }
    cache().insert(cacheKey(settings), CachedConnection{connection, settings.password});
    result.connection = connection;
    return result;
}

OpenResult open(const QString &file, const QString &password, OpenMode mode)
{
    return open(ConnectionSettings::forFile(file, password), mode);
}

OpenResult openArchive(OpenMode mode)
{
    const ConnectionSettings &settings = practiceSettings();
    OpenResult r = open(settings, mode);
    if (!r.connection)
        return r;
    r.connection->setSchema(&schema::archiveTables());
    // The practice's archive has always held these two; an empty file or another program's database
    // does not, and is never filled with tables.
    if (!r.connection->tableExists(QStringLiteral("tblAzienda")) || !r.connection->tableExists(QStringLiteral("tblAnagrafiche"))) {
        const ArchiveError readError = r.connection->lastError();
        r.connection->close();
        cache().remove(cacheKey(settings));
        r.connection.reset();
        r.error = readError == ArchiveError::None ? ArchiveError::NotAnArchive : readError;
        r.errorText = describeOpenError(r, settings.location());
    }
    return r;
}

OpenResult openPrintArchive()
{
    OpenResult r = open(printSettings(), OpenMode::Create);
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
        bool ok = true;
        {
            Transaction tx(c);
            ok = tx.isActive();
            for (const TableDef &t : schema::printTables())
                ok = ok && (!c.tableExists(t.name) || c.execute(QStringLiteral("DROP TABLE [%1]").arg(t.name)));
            ok = ok && tx.commit();
        }
        ok = ok && updateSchema(c, schema::printTables()).ok;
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
