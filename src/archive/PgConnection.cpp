#include "archive/PgConnection.h"

#include "archive/CompactRows.h"
#include "archive/FreeKeys.h"
#include "archive/PostgresDialect.h"
#include "archive/ServerWait.h"
#include "base/Log.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include <libpq-fe.h>

#include <memory>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Type identifiers of the server's built-in types.
constexpr Oid BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, OidOid = 26, Float4Oid = 700,
              Float8Oid = 701, NumericOid = 1700, DateOid = 1082, TimeOid = 1083, TimestampOid = 1114;

// Frees a libpq result on whichever path a function leaves. Functions that return a bare PGresult
// give it up with release(), and the caller takes it into a Result of its own.
struct ResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

FieldKind kindOf(Oid type)
{
    switch (type) {
    case BoolOid:
        return FieldKind::Bool;
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return FieldKind::Long;
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return FieldKind::Double;
    case DateOid:
    case TimestampOid:
        return FieldKind::Date;
    case TimeOid:
        return FieldKind::Time;
    default:
        // Types not listed are read as text. Bytes land here too, so the cell readers check for
        // ByteaOid before decoding.
        return FieldKind::Text;
    }
}

QDate isoDate(const char *s, int n)
{
    if (n < 10)
        return {};
    // The first ten characters are the date, so "2024-03-05 10:30:00" loses its time. This relies
    // on the ISO datestyle that open() asks for.
    return QDate::fromString(QString::fromLatin1(s, 10), Qt::ISODate);
}

QTime isoTime(const char *s, int n)
{
    // Eight characters drop fractions and zone: "09:30:15.25" is read as 09:30:15. Text without
    // seconds falls to the second format.
    const QString t = QString::fromLatin1(s, qMin(n, 8));
    QTime v = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    return v.isValid() ? v : QTime::fromString(t, QStringLiteral("HH:mm"));
}

QByteArray byteaValue(const char *s, int n)
{
    // The server's hex form: \x4142 gives the two bytes "AB".
    if (n >= 2 && s[0] == '\\' && s[1] == 'x')
        return QByteArray::fromHex(QByteArray(s + 2, n - 2));
    return QByteArray(s, n);
}

QVariant cellValue(const char *s, int n, Oid type, FieldKind kind)
{
    switch (kind) {
    case FieldKind::Bool:
        return QVariant(s[0] == 't');
    case FieldKind::Long:
    case FieldKind::Key: {
        const qlonglong v = QByteArray::fromRawData(s, n).toLongLong();
        // Values that fit become int and larger ones stay 64-bit: 3000000000 is returned as a
        // qlonglong. Callers that look at the variant's type can meet both.
        if (v >= INT_MIN && v <= INT_MAX)
            return QVariant(int(v));
        return QVariant(v);
    }
    case FieldKind::Double:
        return QVariant(QByteArray::fromRawData(s, n).toDouble());
    case FieldKind::Date: {
        const QDate d = isoDate(s, n);
        // A date that cannot be read comes back as a null cell, not as an invalid date.
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldKind::Time: {
        const QTime t = isoTime(s, n);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    default:
        if (type == ByteaOid)
            return QVariant(byteaValue(s, n));
        return QVariant(QString::fromUtf8(s, n));
    }
}

// The value of a bound parameter as the server reads it (text, its type inferred from where it
// stands), or a null. Bytes travel as they are.
struct BoundValues
{
    // Owns the bytes that `values` points into, so the object must outlive the libpq call that
    // uses it.
    QList<QByteArray> storage;
    QVector<const char *> values;
    QVector<int> lengths;
    QVector<int> formats;
    QVector<Oid> types;

    explicit BoundValues(const QVariantList &params)
    {
        const int n = int(params.size());
        storage.reserve(n);
        values.resize(n);
        lengths.resize(n);
        formats.resize(n);
        types.resize(n);
        for (int i = 0; i < n; ++i) {
            const QVariant &v = params[i];
            formats[i] = 0;
            // Type 0 leaves the choice to the server, which infers it from the parameter's place
            // in the statement.
            types[i] = 0;
            if (!v.isValid() || v.isNull()) {
                storage.append(QByteArray());
                // A null pointer is how libpq is told of a null. Empty text has a valid pointer
                // and length 0, so the two stay distinct.
                values[i] = nullptr;
                lengths[i] = 0;
                continue;
            }
            QByteArray b;
            switch (v.typeId()) {
            case QMetaType::Bool:
                b = v.toBool() ? "true" : "false";
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                // 17 significant digits bring a double back exactly as it was.
                b = QByteArray::number(v.toDouble(), 'g', 17);
                break;
            case QMetaType::QDate:
                b = v.toDate().toString(Qt::ISODate).toLatin1();
                break;
            case QMetaType::QTime:
                b = v.toTime().toString(QStringLiteral("HH:mm:ss")).toLatin1();
                break;
            case QMetaType::QDateTime:
                // The time of day is dropped: a date-time is sent as its date alone.
                b = v.toDateTime().date().toString(Qt::ISODate).toLatin1();
                break;
            case QMetaType::QByteArray:
                b = v.toByteArray();
                // Format 1 is binary: the server takes the given length, so zero bytes inside the
                // data survive.
                formats[i] = 1;
                types[i] = ByteaOid;
                break;
            default:
                b = v.toString().toUtf8();
                break;
            }
            storage.append(b);
            values[i] = storage.last().constData();
            lengths[i] = int(storage.last().size());
        }
    }
};

bool startsWithWord(const QString &sql, QLatin1String word)
{
    const QString s = sql.trimmed();
    // A letter or digit right after the word means a longer word: "BEGINNING" does not match
    // BEGIN.
    return s.startsWith(word, Qt::CaseInsensitive) && (s.size() == word.size() || !s[word.size()].isLetterOrNumber());
}

// Transaction control runs as it is, never inside a statement's own savepoint.
bool isControl(const QString &sql)
{
    return startsWithWord(sql, QLatin1String("BEGIN")) || startsWithWord(sql, QLatin1String("COMMIT"))
           || startsWithWord(sql, QLatin1String("ROLLBACK")) || startsWithWord(sql, QLatin1String("SAVEPOINT"))
           || startsWithWord(sql, QLatin1String("RELEASE")) || startsWithWord(sql, QLatin1String("END"));
}

bool isCacheable(const QString &sql)
{
    // The statements worth keeping prepared. Others, such as CREATE, are sent once and not cached.
    return startsWithWord(sql, QLatin1String("SELECT")) || startsWithWord(sql, QLatin1String("INSERT"))
           || startsWithWord(sql, QLatin1String("UPDATE")) || startsWithWord(sql, QLatin1String("DELETE"))
           || startsWithWord(sql, QLatin1String("WITH"));
}

// Names of the declared tables and fields, by their lower case.
const QHash<QString, QString> &declaredNames()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> h;
        for (const QList<TableDef> *tables : {&schema::archiveTables(), &schema::printTables()})
            for (const TableDef &t : *tables) {
                // insert() replaces, so where two declarations differ in case alone, the later
                // one, with the print tables last, gives the spelling.
                h.insert(t.name.toLower(), t.name);
                for (const FieldDef &f : t.fields)
                    h.insert(f.name.toLower(), f.name);
            }
        return h;
    }();
    return names;
}

// Lower-case names of the fields that hold text in every declared table that has them.
const QSet<QString> &textFields()
{
    static const QSet<QString> names = [] {
        QSet<QString> text, other;
        for (const QList<TableDef> *tables : {&schema::archiveTables(), &schema::printTables()})
            for (const TableDef &t : *tables)
                for (const FieldDef &f : t.fields)
                    (f.kind == FieldKind::Text || f.kind == FieldKind::Memo ? text : other).insert(f.name.toLower());
        // A name that is text in one table and a number in another is in both sets and drops out,
        // because a bare field name does not tell which table is meant.
        return text - other;
    }();
    return names;
}

// The server keeps names of up to 63 bytes and cuts longer ones.
QString serverName(const QString &name)
{
    QByteArray utf8 = name.toLower().toUtf8();
    // The limit counts bytes, so an accented letter takes two of the 63.
    if (utf8.size() > 63)
        utf8.truncate(63);
    return QString::fromUtf8(utf8);
}

// The field a statement's index-th bound value ("?") goes to, as the archive's SQL names it: the name
// compared or assigned just before it ("[sNote] = ?"), or its place in an INSERT's list of fields; empty
// when the statement does not tell.
QString boundField(const QString &sql, int index)
{
    QVector<int> marks;
    bool quoted = false;
    for (int i = 0; i < sql.size(); ++i) {
        if (sql[i] == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && sql[i] == QLatin1Char('?'))
            marks << i;
    }
    if (index < 0 || index >= marks.size())
        return {};
    const int at = marks[index];
    static const QRegularExpression compared(QStringLiteral("\\[?(\\w+)\\]?\\s*(=|<>|<=|>=|<|>|LIKE)\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto m = compared.match(sql.left(at));
    if (m.hasMatch())
        return m.captured(1);
    static const QRegularExpression insert(QStringLiteral("^\\s*INSERT\\s+INTO\\s+\\S+\\s*\\(([^)]*)\\)\\s*VALUES\\s*\\(([^)]*)\\)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto ins = insert.match(sql);
    if (ins.hasMatch() && at >= ins.capturedStart(2) && at < ins.capturedEnd(2)) {
        const QStringList fields = ins.captured(1).split(QLatin1Char(','));
        const qsizetype item = sql.mid(ins.capturedStart(2), at - ins.capturedStart(2)).count(QLatin1Char(','));
        if (item < fields.size())
            return fields[item].trimmed().remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    }
    return {};
}

// "il campo sNote", or "un campo" when the statement does not tell which.
QString fieldWords(const QString &sql, int index)
{
    const QString field = boundField(sql, index);
    return field.isEmpty() ? QStringLiteral("un campo") : QStringLiteral("il campo %1").arg(field);
}

// The server's notices (a name cut, "does not exist, skipping") are not errors and are not shown.
void ignoreNotice(void *, const char *) {}

} // namespace

struct PgConnection::Prepared
{
    QByteArray name;
    // The count the server reported when the statement was prepared, or -1 when it could not be
    // had; the check in runOnce() is then skipped.
    int parameters = 0;
};

PgConnection::PgConnection() : EngineConnection(std::make_unique<PostgresDialect>()) {}

PgConnection::~PgConnection()
{
    close();
}

bool PgConnection::open(const QString &file, const QString &, OpenMode)
{
    // Closes the current connection even though this form of open() then refuses.
    close();
    setError(ArchiveError::Statement, QStringLiteral("Un archivio su server si apre con le impostazioni del server, non con un file: %1").arg(file));
    return false;
}

bool PgConnection::open(const archive::ConnectionSettings &settings, OpenMode mode)
{
    close();
    clearError();
    m_location = settings.location();
    m_readOnly = mode == OpenMode::ReadOnly;

    QList<QByteArray> keys, values;
    auto add = [&](const char *key, const QString &value) {
        if (!value.isEmpty()) {
            keys << QByteArray(key);
            values << value.toUtf8();
        }
    };
    add("host", settings.host);
    add("port", settings.port > 0 ? QString::number(settings.port) : QString());
    add("dbname", settings.database);
    add("user", settings.user);
    add("password", settings.password); // empty: libpq's password file or service file
    add("sslmode", settings.sslMode);
    add("application_name", QStringLiteral("Clinora5"));
    add("connect_timeout", QString::number(ConnectTimeoutSeconds));
    // Over the network a server that went away without a word (a cable pulled, a switch off) is noticed
    // within about a minute and a half, not the system's two hours, and a statement sent to it fails
    // after half a minute instead of hanging; the local socket ignores these.
    add("keepalives", QStringLiteral("1"));
    add("keepalives_idle", QStringLiteral("60"));
    add("keepalives_interval", QStringLiteral("10"));
    add("keepalives_count", QStringLiteral("3"));
    add("tcp_user_timeout", QStringLiteral("30000"));
    add("client_encoding", QStringLiteral("UTF8"));
    QString options = QStringLiteral("-c datestyle=ISO,YMD");
    if (settings.statementTimeoutMs > 0)
        options += QStringLiteral(" -c statement_timeout=%1").arg(settings.statementTimeoutMs);
    add("options", options);
    QVector<const char *> k, v;
    for (int i = 0; i < keys.size(); ++i) {
        k << keys[i].constData();
        v << values[i].constData();
    }
    k << nullptr;
    v << nullptr;
    PGconn *conn = PQconnectdbParams(k.constData(), v.constData(), 0);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        // libpq writes its message over several indented lines: one line here.
        const QString why = conn ? QString::fromUtf8(PQerrorMessage(conn)).simplified() : QStringLiteral("memoria insufficiente");
        const bool refused = why.contains(QLatin1String("authentication"), Qt::CaseInsensitive);
        setError(refused ? ArchiveError::NotAnArchive : ArchiveError::FileMissing,
                 QStringLiteral("Impossibile collegarsi al server dell'archivio %1: %2").arg(m_location, why));
        if (conn)
            PQfinish(conn);
        return false;
    }
    m_conn = conn;
    m_responseTimeoutMs = qMax(0, settings.responseTimeoutMs);
    m_transactionOpen = false;
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    // Statements are sent and their answers waited for by this class, within the response limit.
    PQsetnonblocking(m_conn, 1);
    if (m_readOnly && !runControl("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")) {
        const QString t = lastErrorText();
        close();
        setError(ArchiveError::Statement, t);
        return false;
    }
    // The comparison functions come with the archive; a new database gets them at its first open.
    Result installed(exec("SELECT to_regprocedure('clinora_fold(text)') IS NOT NULL "
                                    "AND to_regprocedure('clinora_bool_ne_int(boolean,integer)') IS NOT NULL "
                                    "AND to_regprocedure('clinora_notify()') IS NOT NULL"));
    if (PQresultStatus(installed.get()) != PGRES_TUPLES_OK) {
        setServerError(installed.get());
        const ArchiveError e = lastError();
        const QString t = lastErrorText();
        close();
        setError(e, t);
        return false;
    }
    if (PQgetvalue(installed.get(), 0, 0)[0] != 't' && !m_readOnly) {
        for (const QString &sql : PostgresDialect::supportStatements()) {
            if (!runControl(sql.toUtf8().constData())) {
                const ArchiveError e = lastError();
                const QString t = lastErrorText();
                close();
                setError(e, t);
                return false;
            }
        }
    }
    if (!m_readOnly && !installNotifications()) {
        const ArchiveError e = lastError();
        const QString t = lastErrorText();
        close();
        setError(e, t);
        return false;
    }
    listen();
    return true;
}

void PgConnection::listen()
{
    // Heard whatever the mode: a reading workstation refreshes too.
    const QByteArray sql = QByteArray("LISTEN ") + PostgresDialect::ChangeChannel;
    PQclear(exec(sql.constData()));
}

void PgConnection::dropLostSession()
{
    // The prepared statements went with the session: forgotten without asking the server.
    m_statementsLost = true;
    clearStatements();
    m_statementsLost = false;
}

bool PgConnection::resumeSession()
{
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    PQsetnonblocking(m_conn, 1);
    if (PQpipelineStatus(m_conn) != PQ_PIPELINE_OFF)
        PQexitPipelineMode(m_conn);
    if (m_readOnly && !runControl("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"))
        return false;
    listen();
    ++m_changesHeard;
    m_lastReconnect.invalidate(); // a later loss is tried at once again
    return true;
}

bool PgConnection::reconnect()
{
    // A server restarted, a network cut, a connection ended by the administrator: the connection is
    // made again with the same settings. What the lost session held is gone with it (its prepared
    // statements, an open transaction, which the server rolled back) and whatever other workstations
    // committed meanwhile was not heard, so the watchers are told of a change.
    if (!m_conn || (PQstatus(m_conn) == CONNECTION_OK && !m_resetting))
        return m_conn != nullptr;
    // Never inside a transaction the server lost: what follows would run outside it, each statement on
    // its own. The caller rolls back first.
    if (m_transactionOpen) {
        setError(ArchiveError::FileMissing,
                 QStringLiteral("Collegamento al server dell'archivio %1 interrotto durante un salvataggio: "
                                "il salvataggio non è stato registrato").arg(m_location));
        return false;
    }
    m_resetting = false;
    dropLostSession();
    // Step by step, waited for as a statement is (the windows painted, a way to give up), within the
    // connection timeout.
    if (!PQresetStart(m_conn))
        return false;
    const qint64 limit = qint64(ConnectTimeoutSeconds) * 1000;
    QElapsedTimer clock;
    clock.start();
    archive::ServerWait *wait = archive::serverWait();
    bool told = false;
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED && clock.elapsed() < limit) {
        pollfd fd{PQsocket(m_conn), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const qint64 slice = qMin<qint64>(wait ? archive::ServerWait::SliceMs : 1000, limit - clock.elapsed());
        const int ready = fd.fd < 0 ? -1 : ::poll(&fd, 1, int(qMax<qint64>(1, slice)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0)
            state = PQresetPoll(m_conn);
        if (wait && clock.elapsed() >= archive::ServerWait::MomentMs) {
            told = true;
            m_waiting = true;
            const bool goOn = wait->waiting(clock.elapsed(), limit);
            m_waiting = false;
            if (!goOn)
                break;
        }
    }
    if (told)
        wait->finished();
    const bool resumed = state == PGRES_POLLING_OK && PQstatus(m_conn) == CONNECTION_OK && resumeSession();
    if (resumed)
        qCInfo(lcArchive).noquote() << "connection to" << m_location << "made again after" << clock.elapsed() << "ms";
    else
        qCWarning(lcArchive).noquote() << "connection to" << m_location << "not made again:"
                                       << QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    return resumed;
}

void PgConnection::reconnectInBackground()
{
    // From the change watch, which must never hold the window up: the new connection is made step by
    // step, one step a look, each without waiting for the server (an unreachable host would otherwise
    // hold the window for the whole connection timeout). Started again every few seconds while the
    // server is away.
    if (!m_resetting) {
        if (m_lastReconnect.isValid() && !m_lastReconnect.hasExpired(ReconnectIntervalMs))
            return;
        m_lastReconnect.start();
        dropLostSession();
        if (!PQresetStart(m_conn))
            return;
        m_resetting = true;
        m_resetStarted.start();
    }
    switch (PQresetPoll(m_conn)) {
    case PGRES_POLLING_OK:
        m_resetting = false;
        if (resumeSession())
            qCInfo(lcArchive).noquote() << "connection to" << m_location << "made again in the background";
        break;
    case PGRES_POLLING_FAILED:
        m_resetting = false;
        qCWarning(lcArchive).noquote() << "connection to" << m_location << "not made again in the background:"
                                       << QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        break;
    default:
        if (m_resetStarted.hasExpired(qint64(ConnectTimeoutSeconds) * 1000))
            m_resetting = false; // the next try starts afresh
        break;
    }
}

bool PgConnection::installNotifications()
{
    Result r(exec("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "WHERE n.nspname = current_schema() AND c.relkind = 'r' AND NOT EXISTS "
                            "(SELECT 1 FROM pg_trigger t WHERE t.tgrelid = c.oid AND t.tgname = 'clinora_notify')"));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
        setServerError(r.get());
        return false;
    }
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        char *table = PQescapeIdentifier(m_conn, PQgetvalue(r.get(), i, 0), qstrlen(PQgetvalue(r.get(), i, 0)));
        const QByteArray sql = QByteArray("CREATE TRIGGER clinora_notify AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON ") + table
                               + " FOR EACH STATEMENT EXECUTE FUNCTION clinora_notify()";
        PQfreemem(table);
        if (!runControl(sql.constData()))
            return false;
    }
    return true;
}

qint64 PgConnection::changesHeard()
{
    if (!m_conn || m_waiting || transactionLost())
        return m_changesHeard;
    // A window that only watches (the agenda, the today panel) runs no other statement: a connection
    // lost meanwhile is made again from here, tried every few seconds while the server is away.
    const bool read = !m_resetting && PQconsumeInput(m_conn);
    if (m_resetting || PQstatus(m_conn) != CONNECTION_OK) {
        reconnectInBackground();
        return m_changesHeard;
    }
    if (!read)
        return m_changesHeard;
    const int self = PQbackendPID(m_conn);
    while (PGnotify *n = PQnotifies(m_conn)) {
        if (n->be_pid != self)
            ++m_changesHeard;
        PQfreemem(n);
    }
    return m_changesHeard;
}

void PgConnection::close()
{
    if (!m_conn)
        return;
    // Must come before PQfinish: releasing a prepared statement sends DEALLOCATE over this
    // connection.
    clearStatements();
    PQfinish(m_conn);
    m_conn = nullptr;
}

void PgConnection::releaseStatement(void *statement)
{
    auto *p = static_cast<Prepared *>(statement);
    if (m_conn && !m_statementsLost && PQtransactionStatus(m_conn) != PQTRANS_INERROR) {
        const QByteArray sql = "DEALLOCATE " + p->name;
        if (PQstatus(m_conn) == CONNECTION_OK && !m_waiting)
            PQclear(exec(sql.constData()));
    }
    delete p;
}

void PgConnection::setServerError(PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    m_lastState = state ? QByteArray(state) : QByteArray();
    QString text = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed() : QString();
    if (!result && !m_waitError.isEmpty()) {
        setError(ArchiveError::FileMissing, m_waitError);
        return;
    }
    if (text.isEmpty() && m_conn)
        text = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    // A failure that ended the connection (no answer, or the server's last word before it closed) is a loss.
    if (m_conn && PQstatus(m_conn) != CONNECTION_OK) {
        setError(ArchiveError::FileMissing, QStringLiteral("Collegamento al server dell'archivio %1 interrotto: %2").arg(m_location, text));
        return;
    }
    setError(dialect().errorKind(state ? PostgresDialect::stateCode(state) : PostgresDialect::stateCode("XX000")), text);
}

bool PgConnection::runControl(const char *sql)
{
    if (refuseNested())
        return false;
    Result r(exec(sql));
    noteTransaction();
    const ExecStatusType s = PQresultStatus(r.get());
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
        setServerError(r.get());
        return false;
    }
    return true;
}

PGresult *PgConnection::exec(const char *sql)
{
    return collect(PQsendQuery(m_conn, sql));
}

PGresult *PgConnection::collect(bool sent)
{
    m_waitError.clear();
    if (!sent)
        return nullptr; // libpq's message says why
    PGresult *kept = nullptr;
    bool answered = true;
    for (;;) {
        // Once the wait was given up the connection is closed: libpq answers at once with the failure.
        if (answered && !awaitResult())
            answered = false;
        PGresult *r = PQgetResult(m_conn);
        if (!r)
            break;
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(r);
        } else {
            PQclear(kept);
            kept = r;
        }
    }
    if (!answered) {
        PQclear(kept);
        return nullptr;
    }
    return kept;
}

bool PgConnection::awaitResult()
{
    if (PQstatus(m_conn) != CONNECTION_OK)
        return true; // libpq reports the loss
    QElapsedTimer clock;
    clock.start();
    archive::ServerWait *wait = archive::serverWait();
    bool told = false;
    const auto end = [&](bool answered) {
        if (told)
            wait->finished();
        return answered;
    };
    for (;;) {
        const int pending = PQflush(m_conn); // 0 all sent, 1 more to send, -1 failed
        if (pending < 0 || (pending == 0 && !PQisBusy(m_conn)))
            return end(true);
        const qint64 waited = clock.elapsed();
        if (m_responseTimeoutMs > 0 && waited >= m_responseTimeoutMs) {
            giveUp(QStringLiteral("Il server dell'archivio %1 non ha risposto entro %2 secondi")
                       .arg(m_location, QString::number(m_responseTimeoutMs / 1000.0, 'g', 3)));
            return end(false);
        }
        qint64 slice = wait ? (waited < archive::ServerWait::MomentMs ? archive::ServerWait::MomentMs - waited : archive::ServerWait::SliceMs)
                            : 1000;
        if (m_responseTimeoutMs > 0)
            slice = qMin(slice, m_responseTimeoutMs - waited);
        pollfd fd{PQsocket(m_conn), short(POLLIN | (pending ? POLLOUT : 0)), 0};
        const int ready = ::poll(&fd, 1, int(qMax<qint64>(1, slice)));
        if (ready < 0 && errno != EINTR)
            return end(true);
        if (ready > 0 && (fd.revents & (POLLIN | POLLERR | POLLHUP)) && !PQconsumeInput(m_conn))
            return end(true); // lost: libpq reports it
        if (wait && clock.elapsed() >= archive::ServerWait::MomentMs) {
            told = true;
            m_waiting = true;
            const bool goOn = wait->waiting(clock.elapsed(), m_responseTimeoutMs);
            m_waiting = false;
            if (!goOn) {
                giveUp(QStringLiteral("Attesa del server dell'archivio %1 interrotta").arg(m_location));
                return end(false);
            }
        }
    }
}

void PgConnection::giveUp(const QString &why)
{
    // The connection is reset at once: the server, seeing it go, undoes what it was doing and the
    // transaction it belonged to. A reset (not an orderly close) also drops what the far end has not read
    // yet, so a COMMIT still waiting there is never run after the workstation reported it failed. The
    // socket is libpq's: it is replaced under the same number by a local socket whose other end is
    // closed, on which libpq's next read finds the end of the connection (libpq then closes that number
    // itself).
    m_waitError = why;
    const int socket = PQsocket(m_conn);
    if (socket >= 0) {
        const linger reset{1, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        int ended[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ended) == 0) {
            ::close(ended[1]);
            if (::dup2(ended[0], socket) < 0)
                ::shutdown(socket, SHUT_RDWR);
            ::close(ended[0]);
        } else {
            ::shutdown(socket, SHUT_RDWR);
        }
    }
    for (int i = 0; i < 64 && PQstatus(m_conn) == CONNECTION_OK; ++i)
        if (!PQconsumeInput(m_conn))
            break;
}

bool PgConnection::refuseNested()
{
    if (!m_waiting)
        return false;
    setError(ArchiveError::Busy, QStringLiteral("Il server dell'archivio %1 sta ancora rispondendo a un'altra richiesta").arg(m_location));
    return true;
}

void PgConnection::noteTransaction()
{
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK) {
        const PGTransactionStatusType s = PQtransactionStatus(m_conn);
        m_transactionOpen = s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }
}

bool PgConnection::transactionLost() const
{
    return m_transactionOpen && m_conn && PQstatus(m_conn) != CONNECTION_OK;
}

QString PgConnection::serverSql(const QString &jetSql)
{
    const auto it = m_serverSql.constFind(jetSql);
    if (it != m_serverSql.constEnd())
        return it.value();
    const QSet<QString> &text = textFields();
    // Translation comes first, because the folding step works on server SQL. The callback tells it
    // which field names hold text in the declared tables.
    const QString sql = PostgresDialect::compareTextByFolding(engineSql(jetSql), [&text](const QString &name) {
        return text.contains(name);
    });
    // At 512 entries the map is emptied whole; statements in use are translated again and refill
    // it.
    if (m_serverSql.size() >= 512)
        m_serverSql.clear();
    m_serverSql.insert(jetSql, sql);
    return sql;
}

PGresult *PgConnection::runOnce(const QString &sql, const QVariantList &params, bool cacheable, Prepared **used)
{
    const BoundValues bound(params);
    const int n = int(params.size());
    if (!cacheable) {
        const QByteArray utf8 = sql.toUtf8();
        return collect(PQsendQueryParams(m_conn, utf8.constData(), n, bound.types.constData(), bound.values.constData(),
                                         bound.lengths.constData(), bound.formats.constData(), 0));
    }
    auto *p = static_cast<Prepared *>(cachedStatement(sql));
    if (!p) {
        auto fresh = std::make_unique<Prepared>();
        fresh->name = "clinora_s" + QByteArray::number(++m_statementSerial);
        const QByteArray utf8 = sql.toUtf8();
        Result r(collect(PQsendPrepare(m_conn, fresh->name.constData(), utf8.constData(), 0, nullptr)));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            return r.release();
        Result d(collect(PQsendDescribePrepared(m_conn, fresh->name.constData())));
        fresh->parameters = PQresultStatus(d.get()) == PGRES_COMMAND_OK ? PQnparams(d.get()) : -1;
        p = fresh.release();
        cacheStatement(sql, p);
    }
    *used = p;
    if (p->parameters >= 0 && p->parameters != n)
        return nullptr;
    return collect(PQsendQueryPrepared(m_conn, p->name.constData(), n, bound.values.constData(), bound.lengths.constData(),
                                       bound.formats.constData(), 0));
}

PGresult *PgConnection::runGuarded(const QString &sql, const QVariantList &params, Prepared *prepared)
{
    // The savepoint, the statement and the release go to the server at once and come back at once:
    // one round trip, as an unguarded statement takes. A failure skips what follows it up to the sync.
    if (!PQenterPipelineMode(m_conn))
        return nullptr;
    const BoundValues bound(params);
    const int n = int(params.size());
    const QByteArray utf8 = prepared ? QByteArray() : sql.toUtf8();
    bool sent = PQsendQueryParams(m_conn, "SAVEPOINT clinora_statement", 0, nullptr, nullptr, nullptr, nullptr, 0)
                && (prepared ? PQsendQueryPrepared(m_conn, prepared->name.constData(), n, bound.values.constData(),
                                                   bound.lengths.constData(), bound.formats.constData(), 0)
                             : PQsendQueryParams(m_conn, utf8.constData(), n, bound.types.constData(), bound.values.constData(),
                                                 bound.lengths.constData(), bound.formats.constData(), 0))
                && PQsendQueryParams(m_conn, "RELEASE SAVEPOINT clinora_statement", 0, nullptr, nullptr, nullptr, nullptr, 0)
                && PQpipelineSync(m_conn);
    // Three results (each followed by a null), then the sync's, each waited for within the response
    // limit; once the wait is given up the connection is closed and libpq answers at once.
    m_waitError.clear();
    bool answered = true;
    const auto next = [&] {
        if (answered && !awaitResult())
            answered = false;
        return PQgetResult(m_conn);
    };
    Result results[3];
    for (int i = 0; i < 3 && sent; ++i) {
        results[i].reset(next());
        if (!results[i]) {
            sent = false;
            break;
        }
        while (PGresult *extra = next())
            PQclear(extra);
    }
    while (PQstatus(m_conn) == CONNECTION_OK) {
        PGresult *r = next();
        if (!r)
            break;
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync)
            break;
    }
    PQexitPipelineMode(m_conn);
    if (!answered) {
        setServerError(nullptr);
        return nullptr;
    }
    auto ok = [](const Result &r) {
        const ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    };
    if (sent && ok(results[0]) && ok(results[1]) && ok(results[2]))
        return results[1].release();
    // The first failure names the fault; the statement's own work is undone, the transaction kept.
    const PGresult *failed = !ok(results[0]) ? results[0].get() : !ok(results[1]) ? results[1].get() : results[2].get();
    setServerError(const_cast<PGresult *>(failed));
    if (ok(results[0]) && PQstatus(m_conn) == CONNECTION_OK)
        undoStatement();
    return nullptr;
}

void PgConnection::undoStatement()
{
    // Back to the statement's savepoint; the error reported stays the statement's.
    const ArchiveError e = lastError();
    const QString t = lastErrorText();
    runControl("ROLLBACK TO SAVEPOINT clinora_statement; RELEASE SAVEPOINT clinora_statement");
    setError(e, t);
}

PGresult *PgConnection::succeeded(PGresult *result)
{
    const char *tuples = PQcmdTuples(result);
    m_changed = tuples && *tuples ? QByteArray(tuples).toInt() : 0;
    return result;
}

PGresult *PgConnection::run(const QString &sql, const QVariantList &params, bool cacheable, const QString &namesFrom)
{
    clearError();
    m_changed = -1;
    if (!m_conn) {
        setError(ArchiveError::Statement, QStringLiteral("archive not open"));
        return nullptr;
    }
    m_waitError.clear();
    if (refuseNested())
        return nullptr;
    // The server keeps no NUL character in a text (libpq would cut the text there): such a text is
    // refused whole, naming its field, rather than stored cut.
    for (int i = 0; i < int(params.size()); ++i) {
        if (params[i].typeId() == QMetaType::QString && params[i].toString().contains(QChar(0))) {
            setError(ArchiveError::Statement, QStringLiteral("Il testo per %1 contiene il carattere NUL, che l'archivio sul server "
                                                             "non può conservare: nulla è stato scritto").arg(fieldWords(namesFrom, i)));
            return nullptr;
        }
    }
    // A connection lost since the last statement is made again first (never inside a transaction the
    // loss ended: reconnect() refuses, and says so).
    if (PQstatus(m_conn) != CONNECTION_OK && !reconnect()) {
        if (!m_transactionOpen)
            setServerError(nullptr);
        return nullptr;
    }
    // A reading statement lost while it ran outside a transaction runs again once on a new connection.
    // A write is not: it may have been done before the connection broke. Inside a transaction the
    // statement fails, and the server has rolled the transaction back.
    const bool again = PQtransactionStatus(m_conn) == PQTRANS_IDLE
                       && (startsWithWord(sql, QLatin1String("SELECT")) || startsWithWord(sql, QLatin1String("WITH")));
    PGresult *r = runStatement(sql, params, cacheable);
    if (!r && again && PQstatus(m_conn) != CONNECTION_OK && m_waitError.isEmpty() && reconnect()) {
        clearError();
        r = runStatement(sql, params, cacheable);
    }
    noteTransaction();
    if (!r && m_lastState == "54000") {
        // Too long for an index of the server (a text beyond about 2,700 bytes in an indexed field): the
        // longest text of the statement is the one, named by its field.
        int longest = -1;
        for (int i = 0; i < int(params.size()); ++i)
            if (params[i].typeId() == QMetaType::QString
                && (longest < 0 || params[i].toString().size() > params[longest].toString().size()))
                longest = i;
        if (longest >= 0)
            setError(ArchiveError::Statement, QStringLiteral("Il testo per %1 (%2 caratteri) è troppo lungo per l'indice dell'archivio "
                                                             "sul server: nulla è stato scritto")
                                                  .arg(fieldWords(namesFrom, longest)).arg(params[longest].toString().size()));
    }
    return r;
}

PGresult *PgConnection::runStatement(const QString &sql, const QVariantList &params, bool cacheable)
{
    // As on the embedded engine, a failed statement inside a transaction undoes only itself.
    const bool guarded = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
    auto *known = cacheable ? static_cast<Prepared *>(cachedStatement(sql)) : nullptr;
    if (guarded && (!cacheable || (known && known->parameters == int(params.size())))) {
        PGresult *r = runGuarded(sql, params, known);
        return r ? succeeded(r) : nullptr;
    }
    if (guarded && !runControl("SAVEPOINT clinora_statement"))
        return nullptr;
    Prepared *used = nullptr;
    Result r(runOnce(sql, params, cacheable, &used));
    const ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    const bool ok = r && (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK);
    if (!ok) {
        if (!r && used)
            setError(ArchiveError::Statement, QStringLiteral("wrong number of parameters"));
        else
            setServerError(r.get());
        if (guarded && PQstatus(m_conn) == CONNECTION_OK)
            undoStatement();
        return nullptr;
    }
    if (guarded && !runControl("RELEASE SAVEPOINT clinora_statement"))
        return nullptr;
    return succeeded(r.release());
}

bool PgConnection::execute(const QString &sql, const QVariantList &params)
{
    if (m_conn && isControl(sql) && params.isEmpty()) {
        clearError();
        // A transaction lost with its connection is ended here as rollback() ends it.
        if (transactionLost() && sql.trimmed().compare(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) == 0)
            return rollback();
        return runControl(sql.toUtf8().constData());
    }
    // The key lock belongs to a save's transaction; alone, a statement needs none.
    if (m_conn && startsWithWord(sql, QLatin1String("LOCK")) && !inTransaction()) {
        clearError();
        return true;
    }
    const QString server = serverSql(sql);
    Result r(run(server, params, isCacheable(server), sql));
    if (changesSchema(sql)) {
        clearStatements();
        if (r && startsWithWord(sql, QLatin1String("CREATE")) && !installNotifications())
            return false;
    }
    return r != nullptr;
}

QString PgConnection::columnName(const char *serverName, const QString &jetSql) const
{
    // The server folds unquoted names to lower case, so the spelling callers expect has to be
    // recovered.
    const QString name = QString::fromUtf8(serverName);
    // As the statement wrote it ([Totale], AS Totale), else as the schema declares it.
    static const QRegularExpression written(QStringLiteral("\\[([^\\]]+)\\]|\\b(\\w+)\\b"));
    for (auto it = written.globalMatch(jetSql); it.hasNext();) {
        const auto m = it.next();
        const QString w = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        // The first word equal but for case wins: for SELECT [Totale] the server's "totale"
        // becomes "Totale". Words in brackets and bare words both count.
        if (w.compare(name, Qt::CaseInsensitive) == 0)
            return w;
    }
    return declaredNames().value(name, name);
}

bool PgConnection::fillColumns(PGresult *result, const QString &jetSql, QVector<ColumnInfo> &columns)
{
    const int n = PQnfields(result);
    columns.resize(n);
    for (int c = 0; c < n; ++c) {
        columns[c].name = columnName(PQfname(result, c), jetSql);
        columns[c].kind = kindOf(PQftype(result, c));
    }
    return true;
}

bool PgConnection::query(const QString &sql, ResultSet &out, const QVariantList &params)
{
    out.columns.clear();
    out.rows.clear();
    // This text is not sent to the server: the total comes from the notifications already heard,
    // shaped as one row with one column.
    if (sql == QLatin1String(PostgresDialect::ChangeCounter) && m_conn) {
        clearError();
        out.columns = {ColumnInfo{QStringLiteral("changes"), FieldKind::Long}};
        out.rows = {{QVariant(changesHeard())}};
        return true;
    }
    const QString server = serverSql(sql);
    Result r(run(server, params, isCacheable(server), sql));
    if (!r)
        return false;
    fillColumns(r.get(), sql, out.columns);
    const int n = int(out.columns.size());
    const int rows = PQntuples(r.get());
    out.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        // Cells start as invalid variants, so a database null needs no assignment.
        QVector<QVariant> row(n);
        for (int c = 0; c < n; ++c)
            if (!PQgetisnull(r.get(), i, c))
                row[c] = cellValue(PQgetvalue(r.get(), i, c), PQgetlength(r.get(), i, c), PQftype(r.get(), c), out.columns[c].kind);
        out.rows.append(std::move(row));
    }
    return true;
}

bool PgConnection::queryRows(const QString &sql, QVector<ColumnInfo> &columns, CompactRows &rows, const QVariantList &params)
{
    // Emptied before the statement runs, so after a failure the caller holds no rows of an earlier
    // query.
    rows.release();
    columns.clear();
    const QString server = serverSql(sql);
    Result r(run(server, params, isCacheable(server), sql));
    if (!r)
        return false;
    fillColumns(r.get(), sql, columns);
    const int n = int(columns.size());
    // Set before the first row begins. In the loop below each column then adds exactly one value,
    // a null included, which keeps the cells in line with their columns.
    rows.setColumnCount(n);
    QVector<Oid> types(n);
    for (int c = 0; c < n; ++c)
        types[c] = PQftype(r.get(), c);
    const int count = PQntuples(r.get());
    for (int i = 0; i < count; ++i) {
        rows.beginRow();
        for (int c = 0; c < n; ++c) {
            if (PQgetisnull(r.get(), i, c)) {
                rows.addNull();
                continue;
            }
            const char *s = PQgetvalue(r.get(), i, c);
            const int len = PQgetlength(r.get(), i, c);
            switch (columns[c].kind) {
            case FieldKind::Bool:
                rows.addBool(s[0] == 't');
                break;
            case FieldKind::Long:
            case FieldKind::Key:
                // Stored at full width, without the int or 64-bit choice that cellValue() makes.
                rows.addInteger(QByteArray::fromRawData(s, len).toLongLong());
                break;
            case FieldKind::Double:
                rows.addDouble(QByteArray::fromRawData(s, len).toDouble());
                break;
            case FieldKind::Date: {
                const QDate d = isoDate(s, len);
                if (d.isValid())
                    rows.addDate(d);
                else
                    rows.addNull();
                break;
            }
            case FieldKind::Time: {
                const QTime t = isoTime(s, len);
                if (t.isValid())
                    rows.addTime(t);
                else
                    rows.addNull();
                break;
            }
            default:
                if (types[c] == ByteaOid) {
                    const QByteArray b = byteaValue(s, len);
                    rows.addBytes(b.constData(), int(b.size()));
                } else {
                    // The server's UTF-8 bytes are handed over as they are, with no QString built
                    // per cell.
                    rows.addText(s, len);
                }
                break;
            }
        }
        rows.endRow();
    }
    return true;
}

bool PgConnection::beginTransaction()
{
    clearError();
    if (!m_conn) {
        setError(ArchiveError::Statement, QStringLiteral("archive not open"));
        return false;
    }
    // One write transaction at a time on the archive, as on the embedded engine: what a save reads to
    // check a row stays what it read until it commits. Waited for as long as the embedded engine
    // waits, then refused as busy.
    m_waitError.clear();
    if (refuseNested())
        return false;
    if (PQstatus(m_conn) != CONNECTION_OK && !reconnect()) {
        if (!m_transactionOpen)
            setServerError(nullptr);
        return false;
    }
    // In one round trip: the statements of one message run in order, and the first failure stops the rest.
    // The server's clock once the lock is taken is kept in the transaction, for the commit's check.
    m_begun.invalidate();
    const QByteArray begin = "BEGIN; SET LOCAL lock_timeout = '" + QByteArray::number(LockTimeoutMs) + "ms'; SELECT pg_advisory_xact_lock("
                             + QByteArray::number(WriteLockKey) + "); SET LOCAL lock_timeout = 0; "
                             "SELECT set_config('clinora.begun', clock_timestamp()::text, true)";
    const bool begun = runControl(begin.constData());
    if (begun)
        m_begun.start();
    if (!begun) {
        const ArchiveError e = lastError();
        const QString t = lastErrorText();
        if (PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            PQclear(exec("ROLLBACK"));
        // A BEGIN the server did not answer: whatever it began, it undoes when it sees the connection go.
        m_transactionOpen = false;
        noteTransaction();
        setError(e, t);
        return false;
    }
    return true;
}

bool PgConnection::commit()
{
    clearError();
    if (!m_conn || refuseNested())
        return false;
    if (transactionLost()) {
        // The server undid the transaction when the connection went; a new connection may be made now.
        m_transactionOpen = false;
        setError(ArchiveError::FileMissing, QStringLiteral("Collegamento al server dell'archivio %1 interrotto durante un "
                                                           "salvataggio: il salvataggio non è stato registrato").arg(m_location));
        return false;
    }
    // A transaction the server already failed answers COMMIT with a rollback: that is no commit.
    //
    // A COMMIT the server does not answer in time is reported as failed, and the connection given up.
    // The server may still read it later (a server or a network frozen and let go again): it then
    // commits only if it reads it before the workstation gives up, less a margin for the commit itself.
    // The deadline is measured on the server's own clock from the moment the transaction took the write
    // lock (which the workstation learnt after it happened, so the deadline only comes earlier).
    QByteArray sql = "COMMIT";
    if (m_responseTimeoutMs > 0 && m_begun.isValid()) {
        const qint64 margin = qMin<qint64>(m_responseTimeoutMs / 4, 2000);
        const qint64 allowed = m_begun.elapsed() + m_responseTimeoutMs - margin;
        sql = "SELECT 1 / (CASE WHEN clock_timestamp() > current_setting('clinora.begun')::timestamptz + interval '"
              + QByteArray::number(allowed) + " milliseconds' THEN 0 ELSE 1 END); COMMIT";
    }
    m_begun.invalidate();
    Result r(exec(sql.constData()));
    noteTransaction();
    if (PQstatus(m_conn) != CONNECTION_OK)
        m_transactionOpen = false;
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        const char *state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        if (state && qstrcmp(state, "22012") == 0) {
            setError(ArchiveError::FileMissing, QStringLiteral("Il server dell'archivio %1 ha risposto troppo tardi: il "
                                                               "salvataggio non è stato registrato").arg(m_location));
            return false;
        }
        setServerError(r.get());
        return false;
    }
    if (qstrcmp(PQcmdStatus(r.get()), "COMMIT") != 0) {
        setError(ArchiveError::Statement, QStringLiteral("the server rolled the transaction back"));
        return false;
    }
    return true;
}

bool PgConnection::rollback()
{
    if (transactionLost()) {
        // Lost with the connection: the server has undone it (or does when it notices the connection gone).
        m_transactionOpen = false;
        clearError();
        return true;
    }
    m_begun.invalidate();
    if (!inTransaction())
        return true;
    clearError();
    const bool ok = runControl("ROLLBACK");
    if (!ok && PQstatus(m_conn) != CONNECTION_OK) {
        m_transactionOpen = false; // given up or lost during the rollback: the server undoes it
        return true;
    }
    return ok;
}

bool PgConnection::inTransaction() const
{
    if (!m_conn)
        return false;
    if (PQstatus(m_conn) != CONNECTION_OK)
        return m_transactionOpen; // until rolled back, the lost transaction still stands for its caller
    const PGTransactionStatusType s = PQtransactionStatus(m_conn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

QStringList PgConnection::tableNames()
{
    QStringList names;
    Result r(run(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() ORDER BY tablename"), {}, true, {}));
    if (!r)
        return names;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        const QString n = QString::fromUtf8(PQgetvalue(r.get(), i, 0));
        if (!freekeys::isInternalTable(n)) // the archive's own bookkeeping
            names << declaredNames().value(n, n);
    }
    return names;
}

bool PgConnection::tableExists(const QString &table)
{
    Result r(run(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema() AND tablename = lower($1)"),
                 {table}, true, {}));
    // count(*) returns one row even when nothing matches, so row 0 can be read once the query has
    // succeeded.
    return r && QByteArray(PQgetvalue(r.get(), 0, 0)).toInt() > 0;
}

bool PgConnection::indexExists(const QString &table, const QString &index)
{
    Result r(run(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND tablename = $1 "
                                "AND indexname IN ($2, $3)"),
                 {serverName(table), serverName(index), serverName(table + QLatin1Char('_') + index)}, true, {}));
    // The index is accepted under its own name or with the table's in front: for index iNome on
    // Clienti, "inome" or "clienti_inome". serverName() cuts both as the server does, so long
    // names still match.
    return r && QByteArray(PQgetvalue(r.get(), 0, 0)).toInt() > 0;
}
