#include "archive/ArchiveCreator.h"

#include "archive/ArchiveHelpers.h"
#include "archive/ForeignStates.h"
#include "archive/FreeKeys.h"
#include "archive/PasswordHash.h"
#include "archive/Archive.h"
#include "archive/SchemaUpdate.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Region codes of three letters for the ISTAT region numbers ("EE" is kept for foreign states).
QString regionCode(const QString &istat)
{
    // Numbers are matched as two-character text, so "03" gives LOM, while "3" is not found and
    // gives an empty string.
    static const QHash<QString, QString> codes = {
        {QStringLiteral("01"), QStringLiteral("PIE")}, {QStringLiteral("02"), QStringLiteral("VDA")},
        {QStringLiteral("03"), QStringLiteral("LOM")}, {QStringLiteral("04"), QStringLiteral("TAA")},
        {QStringLiteral("05"), QStringLiteral("VEN")}, {QStringLiteral("06"), QStringLiteral("FVG")},
        {QStringLiteral("07"), QStringLiteral("LIG")}, {QStringLiteral("08"), QStringLiteral("EMR")},
        {QStringLiteral("09"), QStringLiteral("TOS")}, {QStringLiteral("10"), QStringLiteral("UMB")},
        {QStringLiteral("11"), QStringLiteral("MAR")}, {QStringLiteral("12"), QStringLiteral("LAZ")},
        {QStringLiteral("13"), QStringLiteral("ABR")}, {QStringLiteral("14"), QStringLiteral("MOL")},
        {QStringLiteral("15"), QStringLiteral("CAM")}, {QStringLiteral("16"), QStringLiteral("PUG")},
        {QStringLiteral("17"), QStringLiteral("BAS")}, {QStringLiteral("18"), QStringLiteral("CAL")},
        {QStringLiteral("19"), QStringLiteral("SIC")}, {QStringLiteral("20"), QStringLiteral("SAR")},
    };
    return codes.value(istat);
}

// Flushes a file (or a folder's entries) to the disk.
bool syncFile(const QString &path)
{
    // Read-only access is enough for fsync, and it is also the only way to open a folder, which
    // createArchive needs after the rename.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Names go into the statement in brackets and values are bound to the marks in the same order:
// fields a and b give "([a], [b]) VALUES (?, ?)". `fields` and `values` must therefore have the
// same length and order.
bool insertRow(Connection &c, const QString &table, const QStringList &fields, const QVariantList &values)
{
    QStringList quoted, marks;
    for (const QString &f : fields) {
        quoted << QLatin1Char('[') + f + QLatin1Char(']');
        marks << QStringLiteral("?");
    }
    return c.execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                         .arg(table, quoted.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                     values);
}

// The tables, the rows that come with them and the practice row, in one transaction.
bool fillNewArchive(Connection &c, const archive::NewArchive &spec, QString &error)
{
    c.setSchema(&schema::archiveTables());
    Transaction tx(c);
    bool ok = tx.isActive() && archive::createSchema(c, schema::archiveTables());
    // The free keys are kept from the first row on, so the keys the imports below take are read from
    // them (and not searched in the table row by row).
    ok = ok && freekeys::install(c, schema::archiveTables());
    for (const SeedRows &seed : schema::seedRows()) {
        for (const QVariantList &row : seed.rows)
            ok = ok && insertRow(c, seed.table, seed.fields, row);
    }
    ok = ok && insertRow(c, QStringLiteral("tblAzienda"),
                         {QStringLiteral("IDAzienda"), QStringLiteral("sCognomeRS"), QStringLiteral("sUsername"),
                          QStringLiteral("sPassword"), QStringLiteral("bAutoLogin"), QStringLiteral("sRuolo")},
                         {1, QStringLiteral("Studio Odontoiatrico"), spec.userName.trimmed().toUpper(),
                          password::hash(spec.userPassword), false, QStringLiteral("Amministratore")});
    if (ok && !spec.municipalitiesFile.isEmpty())
        ok = archive::importMunicipalities(c, spec.municipalitiesFile, &error) >= 0;
    if (ok && !spec.municipalitiesFile.isEmpty())
        ok = foreignstates::importAll(c, &error) >= 0; // places of birth abroad, beside the municipalities
    if (!ok && error.isEmpty())
        error = c.lastErrorText();
    ok = ok && tx.commit();
    if (!ok && error.isEmpty())
        error = c.lastErrorText();
    return ok;
}

} // namespace

namespace archive {

bool createServerArchive(const ConnectionSettings &server, const NewArchive &spec, QString *errorText)
{
    auto fail = [&](const QString &text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    if (server.isFileEngine())
        return fail(QStringLiteral("Le impostazioni non indicano un server."));
    if (spec.userName.trimmed().isEmpty() || spec.userPassword.isEmpty())
        return fail(QStringLiteral("Mancano il nome utente o la password di accesso."));
    const ConnectionPtr connection = createConnection(server);
    if (!connection)
        return fail(QStringLiteral("Motore di archivio non disponibile: %1").arg(server.engine));
    Connection &c = *connection;
    if (!c.open(server, OpenMode::ReadWrite))
        return fail(c.lastErrorText());
    // What a practice made is never touched: only a database without tables takes a new archive.
    const QStringList present = c.tableNames();
    if (!present.isEmpty() || c.lastError() != ArchiveError::None) {
        const QString where = server.location();
        c.close();
        return fail(QStringLiteral("Il database %1 non è vuoto: l'archivio non è stato creato.").arg(where));
    }
    QString error;
    // `error` is a string of its own, filled before the connection closes, so it can still be
    // reported afterwards.
    const bool ok = fillNewArchive(c, spec, error);
    c.close();
    if (!ok)
        return fail(error.isEmpty() ? QStringLiteral("Creazione dell'archivio non riuscita.") : error);
    return true;
}

// Creation is the schema update applied to a database that has none of the tables yet, so new and
// updated archives get their structure from the same code.
bool createSchema(Connection &c, const QList<TableDef> &tables)
{
    return updateSchema(c, tables).ok;
}

// Opens no transaction itself: rows inserted before a failure stay unless the caller undoes them,
// so call it inside one, as fillNewArchive does.
int importMunicipalities(Connection &c, const QString &jsonFile, QString *errorText)
{
    QFile f(jsonFile);
    if (!f.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = QStringLiteral("File non trovato: %1").arg(jsonFile);
        return -1;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parseError);
    // Text that does not parse gives a null document, so this one test refuses both broken JSON
    // and a valid document whose top level is not a list.
    if (!doc.isArray()) {
        if (errorText)
            *errorText = QStringLiteral("%1: %2").arg(jsonFile, parseError.errorString());
        return -1;
    }
    const QStringList fields = {QStringLiteral("IDComune"), QStringLiteral("sComune"), QStringLiteral("sProvincia"),
                                QStringLiteral("sRegione"), QStringLiteral("sCodiceCatastale")};
    const QJsonArray list = doc.array();
    // Asked once and then counted up locally, which spares a query per row. It relies on the
    // numbers after the first free key being free too, as in an empty table, where the rows get 1,
    // 2, 3 and so on.
    qint32 key = fnNextKey(c, QStringLiteral("tblComuni"));
    if (key <= 0)
        return -1;
    int added = 0;
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(QLatin1String("nome")).toString().trimmed();
        // An entry that is not an object also ends up here, with an empty name. Skipping comes
        // before key++, so it leaves no hole in the keys.
        if (name.isEmpty())
            continue;
        const QVariantList values = {key++, name, o.value(QLatin1String("sigla")).toString(),
                                     regionCode(o.value(QLatin1String("regione")).toObject().value(QLatin1String("codice")).toString()),
                                     o.value(QLatin1String("codiceCatastale")).toString()};
        if (!insertRow(c, QStringLiteral("tblComuni"), fields, values)) {
            if (errorText)
                *errorText = c.lastErrorText();
            return -1;
        }
        ++added;
    }
    return added;
}

namespace {

void removePartialFiles(const QString &partial)
{
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(partial + suffix);
}

} // namespace

void clearInterruptedCreation(const QString &file)
{
    const QString partial = file + QLatin1String(".partial");
    const QString lockName = partial + QLatin1String(".lock");
    if (!QFileInfo::exists(partial) && !QFileInfo::exists(lockName))
        return;
    QLockFile lock(lockName);
    lock.setStaleLockTime(0); // a lock whose process is gone is taken over
    if (!lock.tryLock(0))
        return; // a creation is under way
    removePartialFiles(partial);
    // Unlocking removes the lock file too.
}

bool createArchive(const NewArchive &spec, QString *errorText)
{
    auto fail = [&](const QString &text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    if (QFileInfo::exists(spec.file))
        return fail(QStringLiteral("Il file %1 esiste già: l'archivio non è stato creato.").arg(spec.file));
    if (spec.archivePassword.isEmpty())
        return fail(QStringLiteral("Manca la password dell'archivio."));
    if (spec.userName.trimmed().isEmpty() || spec.userPassword.isEmpty())
        return fail(QStringLiteral("Mancano il nome utente o la password di accesso."));

    // The archive is built under a name of its own beside the target and renamed into place only when
    // complete, so an interruption at any moment (a kill, a power loss) leaves no file at the target and
    // the next attempt starts again. The lock keeps two creations of one target apart and lets a later
    // one clear what an interrupted one left.
    const QString partial = spec.file + QLatin1String(".partial");
    // The folder of a new practice (its Data folder) is made here; a folder that cannot be made or
    // written is said as such, not as a creation in progress.
    const QString folder = QFileInfo(spec.file).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("Impossibile creare la cartella %1: l'archivio non è stato creato.").arg(folder));
    QLockFile lock(partial + QLatin1String(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError)
            return fail(QStringLiteral("Impossibile scrivere nella cartella %1: l'archivio non è stato creato.").arg(folder));
        return fail(QStringLiteral("Un'altra creazione dell'archivio %1 è in corso.").arg(spec.file));
    }
    auto removePartial = [&partial] { removePartialFiles(partial); };
    removePartial();

    bool ok = false;
    QString error;
    {
        const ConnectionPtr connection = createConnection(ConnectionSettings::forFile(partial, spec.archivePassword));
        Connection &c = *connection;
        if (!c.open(ConnectionSettings::forFile(partial, spec.archivePassword), OpenMode::Create)) {
            error = c.lastErrorText();
            removePartial();
            return fail(error);
        }
        ok = fillNewArchive(c, spec, error);
        c.close();
    }
    if (ok)
        ok = syncFile(partial);
    // Renaming never replaces a file that appeared at the target in the meantime.
    if (ok && !QFile::rename(partial, spec.file)) {
        ok = false;
        error = QStringLiteral("Impossibile dare il nome %1 all'archivio creato.").arg(spec.file);
    }
    if (!ok) {
        removePartial();
        return fail(error.isEmpty() ? QStringLiteral("Creazione dell'archivio non riuscita.") : error);
    }
    syncFile(QFileInfo(spec.file).absolutePath()); // the rename itself survives a power loss
    return true;
}

} // namespace archive
