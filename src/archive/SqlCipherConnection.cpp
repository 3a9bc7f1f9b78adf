#include "archive/SqlCipherConnection.h"

#include "base/AppSettings.h"

#include "archive/CompactRows.h"
#include "archive/FreeKeys.h"
#include "archive/TextOrder.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <cstring>

#ifndef SQLITE_HAS_CODEC
// Has to come before sqlite3.h, which declares sqlite3_key and sqlite3_rekey only when this is
// defined.
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>

// The build stops if the class's constant and SQLite's flag differ. With NOMUTEX SQLite does not
// serialize calls on the handle, so two threads must not use one connection at the same time.
static_assert(SqlCipherConnection::OpenFlags == SQLITE_OPEN_NOMUTEX);

namespace {

// ---- text comparison ---------------------------------------------------------------------------

int textCollation(void *, int len1, const void *p1, int len2, const void *p2)
{
    // Lengths are in bytes and the texts are not zero-terminated. Indexes are stored in this
    // order, so a change to the comparison makes existing ones wrong until they are rebuilt.
    return textorder::compareUtf8(static_cast<const char *>(p1), len1, static_cast<const char *>(p2), len2);
}

// ---- Jet's LIKE --------------------------------------------------------------------------------

bool sameLetter(QChar a, QChar b)
{
    // Equal characters skip the case folding. Accents still count: E matches e, but not é.
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Matches a Jet pattern: * any run, ? one character, # one digit, [abc] [a-z] [!a-z] a class;
// letter case is ignored. Iterative with one backtrack point, so no pattern explodes.
template <typename Text>
bool jetLike(const Text &pattern, const Text &text)
{
    const int pn = pattern.size();
    const int tn = text.size();
    int p = 0, t = 0;
    int starP = -1, starT = -1;

    // Tests one text character against the pattern element at pp and moves pp past that element,
    // even on a mismatch. The caller therefore passes a copy and takes it over only on success.
    auto matchOne = [&](int &pp, QChar c) -> bool {
        const QChar pc = QChar(pattern[pp]);
        if (pc == QLatin1Char('?')) {
            ++pp;
            return true;
        }
        if (pc == QLatin1Char('#')) {
            ++pp;
            return c.isDigit();
        }
        if (pc == QLatin1Char('[')) {
            // The search skips the first character after the bracket, so "[]]" is a class holding
            // "]", while "[]" counts as unclosed.
            const int close = pattern.indexOf(QLatin1Char(']'), pp + 2 <= pn ? pp + 2 : pn);
            if (close < 0) { // an unclosed bracket matches itself
                ++pp;
                return c == QLatin1Char('[');
            }
            int k = pp + 1;
            bool negate = false;
            // An exclamation mark negates only when something follows it: "[!a]" is anything but
            // a, "[!]" is the mark itself.
            if (k < close && pattern[k] == QLatin1Char('!') && close > k + 1) {
                negate = true;
                ++k;
            }
            bool hit = false;
            const QChar lc = textorder::baseLetter(c);
            while (k < close) {
                // A range needs a character on both sides of the hyphen inside the class, so in
                // "[a-]" the hyphen stands for itself. Ends in reverse order, as in "[z-a]", match
                // nothing.
                if (k + 2 < close && pattern[k + 1] == QLatin1Char('-')) {
                    const QChar lo = textorder::baseLetter(QChar(pattern[k]));
                    const QChar hi = textorder::baseLetter(QChar(pattern[k + 2]));
                    if (lc >= lo && lc <= hi)
                        hit = true;
                    k += 3;
                } else {
                    if (sameLetter(QChar(pattern[k]), c))
                        hit = true;
                    ++k;
                }
            }
            pp = close + 1;
            return hit != negate;
        }
        ++pp;
        return sameLetter(pc, c);
    };

    // On a mismatch the last star takes one more character and matching resumes after it. With
    // "*ab" on "aab", the a matches at 0, b fails at 1, the star takes the first a, and "ab" then
    // matches from 1. Earlier stars need no second try, since a later star can absorb whatever
    // they would have.
    while (t < tn) {
        if (p < pn && pattern[p] == QLatin1Char('*')) {
            starP = ++p;
            starT = t;
            continue;
        }
        if (p < pn) {
            int pp = p;
            if (matchOne(pp, QChar(text[t]))) {
                p = pp;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    // The text is used up; stars left in the pattern match the empty run, and anything else left
    // means no match.
    while (p < pn && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pn;
}

QString argText(sqlite3_value *v)
{
    // The text call comes first because it may convert the value; the byte count then belongs to
    // the converted UTF-8. SQL NULL gives a null QString.
    const auto *s = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return s ? QString::fromUtf8(s, sqlite3_value_bytes(v)) : QString();
}

bool isAscii(const char *s, int n)
{
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) & 0x80)
            return false;
    return true;
}

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // SQLite turns "x LIKE y" into like(y, x), so the pattern is the first argument. Replacing the
    // built-in function means that % and _ are ordinary characters in this connection's LIKE.
    Q_UNUSED(argc);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // like(pattern, text): "text LIKE pattern". Plain ASCII on both sides is matched in place.
    const auto *pattern = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int patternBytes = sqlite3_value_bytes(argv[0]);
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    const int textBytes = sqlite3_value_bytes(argv[1]);
    bool match;
    if (isAscii(pattern, patternBytes) && isAscii(text, textBytes))
        match = jetLike(QLatin1String(pattern, patternBytes), QLatin1String(text, textBytes));
    else
        match = jetLike(QString::fromUtf8(pattern, patternBytes), QString::fromUtf8(text, textBytes));
    sqlite3_result_int(ctx, match ? 1 : 0);
}

void yearFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Reads the leading four characters, so "2024-03-15" gives 2024; text that does not start with
    // a number gives NULL rather than an error.
    const QString s = argText(argv[0]);
    bool ok = false;
    const int year = s.left(4).toInt(&ok);
    if (ok)
        sqlite3_result_int(ctx, year);
    else
        sqlite3_result_null(ctx);
}

void caseFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // One function serves both ucase and lcase; the pointer given at registration is non-null for
    // upper case. Qt's conversion also covers accented letters, so "perché" becomes "PERCHÉ".
    const bool upper = sqlite3_user_data(ctx) != nullptr;
    const QByteArray r = (upper ? argText(argv[0]).toUpper() : argText(argv[0]).toLower()).toUtf8();
    // TRANSIENT makes SQLite copy the bytes, which is needed because r is gone when the function
    // returns.
    sqlite3_result_text(ctx, r.constData(), r.size(), SQLITE_TRANSIENT);
}

// ---- values ------------------------------------------------------------------------------------

FieldKind kindFromDeclaredType(const char *decl)
{
    // SQLite reports no declared type for an expression. Text is then a provisional answer, which
    // query() and queryRows() replace at the first non-null value.
    if (!decl)
        return FieldKind::Text;
    const QByteArray t = QByteArray(decl).toUpper();
    if (t.startsWith("BOOLEAN"))
        return FieldKind::Bool;
    // Prefix tests, so DATETIME counts as a date. The integer and floating tests below look
    // anywhere in the name and so take BIGINT or DOUBLE PRECISION too.
    if (t.startsWith("DATE"))
        return FieldKind::Date;
    if (t.startsWith("TIME"))
        return FieldKind::Time;
    if (t.contains("INT"))
        return FieldKind::Long;
    if (t.contains("REAL") || t.contains("DOUB") || t.contains("FLOA"))
        return FieldKind::Double;
    return FieldKind::Text;
}

// Chooses the stored form from the variant's type and returns SQLite's result code. Text and blobs
// are bound as TRANSIENT because their buffers are local and end before the statement is stepped.
int bindValue(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, v.toDouble());
    case QMetaType::QDate: {
        const QByteArray s = v.toDate().toString(Qt::ISODate).toUtf8();
        return sqlite3_bind_text(stmt, index, s.constData(), s.size(), SQLITE_TRANSIENT);
    }
    case QMetaType::QTime: {
        const QByteArray s = v.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8();
        return sqlite3_bind_text(stmt, index, s.constData(), s.size(), SQLITE_TRANSIENT);
    }
    // The date alone is stored, in the form that parseIsoDate() reads back; the time of day is
    // dropped.
    case QMetaType::QDateTime: {
        const QByteArray s = v.toDateTime().date().toString(Qt::ISODate).toUtf8();
        return sqlite3_bind_text(stmt, index, s.constData(), s.size(), SQLITE_TRANSIENT);
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob(stmt, index, b.constData(), b.size(), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray s = v.toString().toUtf8();
        return sqlite3_bind_text(stmt, index, s.constData(), s.size(), SQLITE_TRANSIENT);
    }
    }
}

// "YYYY-MM-DD", as the archive stores dates; anything else is not a date.
QDate parseIsoDate(const char *s, int n)
{
    // Only the first ten characters are examined, so "2024-03-15 10:30" is read as 2024-03-15. The
    // length test precedes the access to s[4] and s[7].
    if (!s || n < 10 || s[4] != '-' || s[7] != '-')
        return {};
    auto digits = [s](int from, int count, int &value) {
        value = 0;
        for (int i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            value = value * 10 + (s[i] - '0');
        }
        return true;
    };
    int y, m, d;
    if (!digits(0, 4, y) || !digits(5, 2, m) || !digits(8, 2, d))
        return {};
    // The digits may still name no real day, such as 2023-02-30; QDate is then invalid and
    // columnValue() turns it into a null value.
    return QDate(y, m, d);
}

// The field's kind decides for booleans and for dates and times held as text. Otherwise SQLite's
// storage class of this very value decides, so a number stored in a text column comes back as a
// number.
QVariant columnValue(sqlite3_stmt *stmt, int col, FieldKind kind)
{
    const int type = sqlite3_column_type(stmt, col);
    if (type == SQLITE_NULL)
        return QVariant();
    switch (kind) {
    case FieldKind::Bool:
        return QVariant(sqlite3_column_int(stmt, col) != 0);
    case FieldKind::Date:
        if (type == SQLITE_TEXT) {
            const auto *s = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
            const QDate d = parseIsoDate(s, sqlite3_column_bytes(stmt, col));
            // Unreadable date text becomes null instead of being handed on as a string, so a date
            // field holds a date or nothing.
            return d.isValid() ? QVariant(d) : QVariant();
        }
        break;
    case FieldKind::Time:
        if (type == SQLITE_TEXT) {
            const QString s = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)),
                                                sqlite3_column_bytes(stmt, col));
            QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
            if (!t.isValid())
                t = QTime::fromString(s, QStringLiteral("HH:mm"));
            return t.isValid() ? QVariant(t) : QVariant();
        }
        break;
    default:
        break;
    }
    switch (type) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, col);
        // Whole numbers in a floating field stay doubles, so 5 is read as 5.0. Elsewhere a value
        // that fits becomes an int, while 3000000000 exceeds INT_MAX and becomes a qlonglong.
        if (kind == FieldKind::Double)
            return QVariant(double(v));
        if (v >= INT_MIN && v <= INT_MAX)
            return QVariant(int(v));
        return QVariant(qlonglong(v));
    }
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, col));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, col)),
                                   sqlite3_column_bytes(stmt, col)));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)),
                                          sqlite3_column_bytes(stmt, col)));
    }
}

} // namespace

SqlCipherConnection::SqlCipherConnection() : EngineConnection(std::make_unique<SqliteDialect>()) {}

SqlCipherConnection::~SqlCipherConnection()
{
    close();
}

// Collations and functions belong to the handle, not to the file, so open() registers them each
// time. Without the collation, SQLite refuses statements that have to compare text columns
// declared with it.
void SqlCipherConnection::installFunctions(sqlite3 *db)
{
    // Under its own name: the built-in NOCASE stays what every SQLite client knows.
    sqlite3_create_collation(db, SqliteDialect::Collation, SQLITE_UTF8, nullptr, textCollation);
    sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "year", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, yearFunction, nullptr, nullptr);
    // Static because SQLite keeps the address as long as the function stays registered; its value
    // is not read, only whether the pointer is null.
    static int upperTag = 1;
    sqlite3_create_function(db, "ucase", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &upperTag, caseFunction, nullptr, nullptr);
    sqlite3_create_function(db, "lcase", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, caseFunction, nullptr, nullptr);
}

qint64 SqlCipherConnection::cacheKiB(qint64 fileBytes)
{
    // The whole archive and a quarter more for the indexes' work, at least 8 MiB, at most 256 MiB.
    const qint64 wanted = fileBytes / 1024 + fileBytes / 4096;
    // A file of 40 MiB gives 40960 + 10240 = 51200 KiB, which is 50 MiB. One of 1 MiB gives 1280
    // and is raised to 8192.
    return qBound<qint64>(8 * 1024, wanted, MaxCacheBytes / 1024);
}

bool SqlCipherConnection::exec(const char *sql)
{
    // Goes round the statement cache and the SQL translation, so the text must already be in
    // SQLite's own form. The handle must be open, and an earlier error is not cleared on success.
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setEngineError(sqlite3_extended_errcode(m_db));
        return false;
    }
    return true;
}

bool SqlCipherConnection::open(const QString &file, const QString &password, OpenMode mode)
{
    close();
    clearError();
    m_file = file;
    const QFileInfo info(file);
    if (mode != OpenMode::Create && !info.isFile()) {
        setError(ArchiveError::FileMissing, QStringLiteral("File non trovato: %1").arg(file));
        return false;
    }
    int flags = OpenFlags;
    if (mode == OpenMode::ReadOnly)
        flags |= SQLITE_OPEN_READONLY;
    else
        flags |= SQLITE_OPEN_READWRITE | (mode == OpenMode::Create ? SQLITE_OPEN_CREATE : 0);
    m_readOnly = mode == OpenMode::ReadOnly;

    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(file);
    int rc = sqlite3_open_v2(path.constData(), &db, flags, nullptr);
    m_db = db;
    if (rc == SQLITE_OK && mode == OpenMode::Create)
        settings::shareWithPractice(file);
    if (rc != SQLITE_OK) {
        setEngineError(rc, file);
        const ArchiveError e = lastError();
        const QString t = lastErrorText();
        close();
        setError(e, t);
        return false;
    }
    // Before the first read: a start while another workstation commits waits for it.
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    const QByteArray key = password.toUtf8();
    rc = sqlite3_key(db, key.constData(), key.size());
    if (rc != SQLITE_OK) {
        setEngineError(rc, file);
        const ArchiveError e = lastError();
        const QString t = lastErrorText();
        close();
        setError(e, t);
        return false;
    }

    // The cipher must answer, or this is a plain SQLite that ignored the key.
    sqlite3_stmt *stmt = nullptr;
    bool cipher = false;
    if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &stmt, nullptr) == SQLITE_OK) {
        cipher = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) != nullptr;
        sqlite3_finalize(stmt);
    }
    if (!cipher) {
        close();
        setError(ArchiveError::NoCipher, QStringLiteral("Il motore dell'archivio non cifra i dati: %1").arg(file));
        return false;
    }
    installFunctions(db);

    // Reading the schema proves the key: a wrong password, a file that is not an archive or a damaged
    // one all fail here, before anything is written.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setEngineError(sqlite3_extended_errcode(db), file);
        const ArchiveError e = lastError();
        const QString t = lastErrorText();
        close();
        setError(e, t);
        return false;
    }
    const QByteArray cache = "PRAGMA cache_size = -" + QByteArray::number(cacheKiB(QFileInfo(file).size()));
    sqlite3_exec(db, cache.constData(), nullptr, nullptr, nullptr);
    return true;
}

void SqlCipherConnection::releaseStatement(void *statement)
{
    // The cache holds statements as untyped pointers; this is the counterpart of the cast in
    // prepared().
    sqlite3_finalize(static_cast<sqlite3_stmt *>(statement));
}

void SqlCipherConnection::close()
{
    if (!m_db)
        return;
    // Cached statements go first, while their handle is still open. Setting m_db to null
    // afterwards makes a second close() do nothing, which open() and the destructor rely on.
    clearStatements();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void SqlCipherConnection::setEngineError(int code, const QString &context)
{
    // SQLite's message describes the latest call on the handle, so this must run right after the
    // failing call, before a reset or a rollback. Without a handle the general text for the code
    // is used.
    const QString engineText = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
    setError(dialect().errorKind(code), context.isEmpty() ? engineText : context + QLatin1String(": ") + engineText);
}

// Looks the statement up by its translated text and prepares it on a miss. The cache keeps
// ownership, so callers reset what they get and do not finalize it.
sqlite3_stmt *SqlCipherConnection::prepared(const QString &engineSql)
{
    if (!m_db)
        return nullptr;
    if (auto *s = static_cast<sqlite3_stmt *>(cachedStatement(engineSql))) {
        // A statement from the cache still holds its last position and parameters. Resetting comes
        // first, since SQLite refuses new bindings on a statement that is still running.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return s;
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = engineSql.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), utf8.size(), &stmt, &tail);
    if (rc != SQLITE_OK) {
        setEngineError(sqlite3_extended_errcode(m_db));
        return nullptr;
    }
    // The tail points behind the first statement. "SELECT 1; " leaves blanks and passes, while
    // "SELECT 1; DELETE FROM t" leaves text and is refused before anything has run.
    if (tail && *tail) {
        // One statement per call: whatever follows a ';' is refused, not run.
        while (*tail == ' ' || *tail == ';' || *tail == '\n' || *tail == '\r' || *tail == '\t')
            ++tail;
        if (*tail) {
            sqlite3_finalize(stmt);
            setError(ArchiveError::Statement, QStringLiteral("more than one statement"));
            return nullptr;
        }
    }
    if (!stmt) { // an empty statement
        setError(ArchiveError::Statement, QStringLiteral("empty statement"));
        return nullptr;
    }
    cacheStatement(engineSql, stmt);
    return stmt;
}

sqlite3_stmt *SqlCipherConnection::prepare(const QString &sql, const QVariantList &params)
{
    clearError();
    if (!m_db) {
        setError(ArchiveError::Statement, QStringLiteral("archive not open"));
        return nullptr;
    }
    sqlite3_stmt *stmt = prepared(engineSql(sql));
    if (!stmt)
        return nullptr;
    // SQLite would treat a parameter left unbound as NULL without complaint, so the count has to
    // agree exactly.
    if (params.size() != sqlite3_bind_parameter_count(stmt)) {
        setError(ArchiveError::Statement, QStringLiteral("wrong number of parameters"));
        return nullptr;
    }
    for (int i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1. If a binding fails, the statement stays in the cache
        // and loses its partial bindings at its next use.
        const int rc = bindValue(stmt, i + 1, params[i]);
        if (rc != SQLITE_OK) {
            setEngineError(rc);
            return nullptr;
        }
    }
    return stmt;
}

bool SqlCipherConnection::execute(const QString &sql, const QVariantList &params)
{
    sqlite3_stmt *stmt = prepare(sql, params);
    if (!stmt)
        return false;
    int rc;
    // Rows are stepped over and dropped, so a statement that returns some still runs to its end.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        setEngineError(rc);
    // Ends the statement, which would otherwise keep its lock on the file. The error is recorded
    // before this and the cache is cleared after it, since clearing ends the life of stmt.
    sqlite3_reset(stmt);
    if (changesSchema(sql))
        clearStatements(); // prepared statements must be prepared again
    return ok;
}

int SqlCipherConnection::changedRows() const
{
    // Counts the rows of the latest INSERT, UPDATE or DELETE, so it has to be read before another
    // one runs. A closed archive gives -1.
    return m_db ? sqlite3_changes(m_db) : -1;
}

bool SqlCipherConnection::query(const QString &sql, ResultSet &out, const QVariantList &params)
{
    // Old content goes before the statement is prepared, so a failed call cannot leave an earlier
    // result in place.
    out.columns.clear();
    out.rows.clear();
    sqlite3_stmt *stmt = prepare(sql, params);
    if (!stmt)
        return false;
    const int n = qMax(0, sqlite3_column_count(stmt));
    out.columns.resize(n);
    for (int c = 0; c < n; ++c) {
        out.columns[c].name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        out.columns[c].kind = kindFromDeclaredType(sqlite3_column_decltype(stmt, c));
    }
    QVector<bool> typed(n, false);
    for (int c = 0; c < n; ++c)
        typed[c] = sqlite3_column_decltype(stmt, c) != nullptr;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVector<QVariant> row(n);
        for (int c = 0; c < n; ++c) {
            // Rows before the first value hold null here, so they need no second pass. If that
            // value is 1.5, a later 2 is read as 2.0; a column of nulls stays Text.
            if (!typed[c]) { // a computed column: its kind comes from the first value seen
                const int t = sqlite3_column_type(stmt, c);
                if (t != SQLITE_NULL) {
                    out.columns[c].kind = t == SQLITE_INTEGER ? FieldKind::Long
                                          : t == SQLITE_FLOAT ? FieldKind::Double
                                                              : FieldKind::Text;
                    typed[c] = true;
                }
            }
            row[c] = columnValue(stmt, c, out.columns[c].kind);
        }
        out.rows.append(std::move(row));
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok) {
        setEngineError(rc);
        // An error halfway drops the rows read so far, so a partial result is not taken for a
        // whole one.
        out.rows.clear();
    }
    sqlite3_reset(stmt);
    return ok;
}

// As query(), each value encoded straight from the engine's (the same conversions as columnValue), so
// no value is made a QVariant while the rows are read.
bool SqlCipherConnection::queryRows(const QString &sql, QVector<ColumnInfo> &columns, CompactRows &rows, const QVariantList &params)
{
    rows.release();
    columns.clear();
    sqlite3_stmt *stmt = prepare(sql, params);
    if (!stmt)
        return false;
    const int n = qMax(0, sqlite3_column_count(stmt));
    columns.resize(n);
    QVector<bool> typed(n, false);
    for (int c = 0; c < n; ++c) {
        columns[c].name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        columns[c].kind = kindFromDeclaredType(sqlite3_column_decltype(stmt, c));
        typed[c] = sqlite3_column_decltype(stmt, c) != nullptr;
    }
    rows.setColumnCount(n);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        rows.beginRow();
        for (int c = 0; c < n; ++c) {
            // Asked before the value is read, because reading it as text may convert it and the
            // type would then no longer be reliable.
            const int type = sqlite3_column_type(stmt, c);
            if (!typed[c] && type != SQLITE_NULL) { // a computed column: its kind comes from the first value seen
                columns[c].kind = type == SQLITE_INTEGER ? FieldKind::Long : type == SQLITE_FLOAT ? FieldKind::Double : FieldKind::Text;
                typed[c] = true;
            }
            const FieldKind kind = columns[c].kind;
            if (type == SQLITE_NULL) {
                rows.addNull();
            } else if (kind == FieldKind::Bool) {
                rows.addBool(sqlite3_column_int(stmt, c) != 0);
            } else if (type == SQLITE_TEXT && (kind == FieldKind::Date || kind == FieldKind::Time)) {
                // Shares the parsing with query(), so both accept the same forms, such as "HH:mm"
                // without seconds. Unreadable text arrives as an invalid date or time.
                const QVariant v = columnValue(stmt, c, kind);
                if (kind == FieldKind::Date)
                    rows.addDate(v.toDate());
                else
                    rows.addTime(v.toTime());
            } else if (type == SQLITE_INTEGER) {
                const sqlite3_int64 v = sqlite3_column_int64(stmt, c);
                if (kind == FieldKind::Double)
                    rows.addDouble(double(v));
                else
                    rows.addInteger(v);
            } else if (type == SQLITE_FLOAT) {
                rows.addDouble(sqlite3_column_double(stmt, c));
            } else if (type == SQLITE_BLOB) {
                rows.addBytes(static_cast<const char *>(sqlite3_column_blob(stmt, c)), sqlite3_column_bytes(stmt, c));
            } else {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                rows.addText(text, sqlite3_column_bytes(stmt, c));
            }
        }
        rows.endRow();
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok) {
        setEngineError(rc);
        rows.release();
    }
    sqlite3_reset(stmt);
    return ok;
}

bool SqlCipherConnection::beginTransaction()
{
    return execute(dialect().beginWriteTransaction());
}

bool SqlCipherConnection::commit()
{
    // If another connection holds the file, COMMIT can fail and leave the transaction open; the
    // caller may then try again or roll back.
    return execute(QStringLiteral("COMMIT"));
}

bool SqlCipherConnection::rollback()
{
    // SQLite ends a transaction by itself after some errors, such as a full disk. A ROLLBACK would
    // then fail for want of a transaction, so this counts as done.
    if (!inTransaction())
        return true;
    return execute(QStringLiteral("ROLLBACK"));
}

bool SqlCipherConnection::inTransaction() const
{
    // SQLite switches autocommit off between BEGIN and the end of the transaction.
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

QStringList SqlCipherConnection::tableNames()
{
    ResultSet rs;
    // A failed query leaves no rows, so the list is empty and lastError() tells the reason.
    query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), rs);
    QStringList names;
    for (const auto &row : std::as_const(rs.rows))
        if (!freekeys::isInternalTable(row.value(0).toString())) // the archive's own bookkeeping
            names << row.value(0).toString();
    return names;
}

bool SqlCipherConnection::tableExists(const QString &table)
{
    // False by itself does not tell a missing table from a failed look-up, which is why
    // updateSchema() reads lastError() after it.
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                  {table}).toInt() > 0;
}

bool SqlCipherConnection::indexExists(const QString &table, const QString &index)
{
    // Index names are unique in a whole SQLite file, not per table, so an index may carry its
    // table's name in front: "PrimaryKey" of tblAzienda is also found as "tblAzienda_PrimaryKey".
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE "
                                 "AND (name = ? COLLATE NOCASE OR name = ? COLLATE NOCASE)"),
                  {table, index, table + QLatin1Char('_') + index}).toInt() > 0;
}

QString SqlCipherConnection::startCheck()
{
    const auto failed = [this] {
        return lastErrorText().isEmpty() ? QStringLiteral("the check could not run") : lastErrorText();
    };
    ResultSet tables;
    if (!query(QStringLiteral("SELECT [name] FROM [sqlite_master] WHERE [type] = 'table' AND [name] NOT LIKE 'sqlite%'"),
               tables))
        return failed();
    for (const auto &row : std::as_const(tables.rows)) {
        ResultSet first;
        if (!query(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(dialect().quoteIdentifier(row.value(0).toString())),
                   first))
            return failed();
    }
    return QStringLiteral("ok");
}

bool SqlCipherConnection::rekey(const QString &newPassword)
{
    clearError();
    // Changing the key rewrites the whole file, so it needs a writable archive with no transaction
    // open. An empty password is refused.
    if (!m_db || m_readOnly || inTransaction() || newPassword.isEmpty()) {
        setError(m_readOnly ? ArchiveError::ReadOnly : ArchiveError::Statement,
                 QStringLiteral("the archive cannot take a new password now"));
        return false;
    }
    // No statement may still be reading while the pages are written anew.
    clearStatements();
    const QByteArray key = newPassword.toUtf8();
    const int rc = sqlite3_rekey(m_db, key.constData(), key.size());
    if (rc != SQLITE_OK) {
        setEngineError(rc, m_file);
        return false;
    }
    return true;
}

bool SqlCipherConnection::migrateStorage()
{
    // Archives written before the program's comparison had its own name declare their text columns
    // "COLLATE NOCASE", with indexes ordered by the program's comparison under that name. Each such table
    // is made anew with the program's collation and its rows copied; its indexes and triggers are made
    // again.
    if (!m_db || m_readOnly)
        return true;
    static const QRegularExpression oldCollation(QStringLiteral("COLLATE\\s+NOCASE\\b"), QRegularExpression::CaseInsensitiveOption);
    const QString replacement = QLatin1String("COLLATE ") + dialect().textCollation();
    ResultSet tables;
    if (!query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND sql IS NOT NULL"), tables))
        return false;
    // The table's indexes and triggers go with the old table and are made again on the new one.
    ResultSet indexes;
    // Read before any table is renamed, since dropping the old table removes these entries.
    // Indexes that SQLite makes for its own constraints have no SQL and come back with CREATE
    // TABLE.
    if (!query(QStringLiteral("SELECT tbl_name, sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND sql IS NOT NULL "
                              "ORDER BY type"),
               indexes))
        return false;
    QStringList toMigrate;
    for (const auto &row : std::as_const(tables.rows))
        if (row.value(1).toString().contains(oldCollation))
            toMigrate << row.value(0).toString();
    if (toMigrate.isEmpty())
        return true;

    // A caller's open transaction is joined and left for the caller to end; otherwise the whole
    // migration commits or rolls back here.
    const bool ownTransaction = !inTransaction();
    if (ownTransaction && !exec("BEGIN IMMEDIATE"))
        return false;
    bool ok = true;
    for (const auto &row : std::as_const(tables.rows)) {
        const QString name = row.value(0).toString();
        if (!ok || !toMigrate.contains(name))
            continue;
        const QString quoted = dialect().quoteIdentifier(name);
        const QString old = dialect().quoteIdentifier(name + QLatin1String("__old"));
        QString ddl = row.value(1).toString();
        ddl.replace(oldCollation, replacement);
        // Renaming first frees the name for the stored DDL. The copy goes by column position,
        // which holds because the new table has the same columns in the same order. Dropping the
        // old table frees the index and trigger names for the loop below.
        ok = exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted, old).toUtf8().constData())
             && exec(ddl.toUtf8().constData())
             && exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(quoted, old).toUtf8().constData())
             && exec(QStringLiteral("DROP TABLE %1").arg(old).toUtf8().constData());
        // Runs after the copy, so the table's triggers do not fire for the copied rows. Tables and
        // indexes after a failure are skipped.
        for (const auto &index : std::as_const(indexes.rows)) {
            if (!ok || index.value(0).toString().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            QString indexDdl = index.value(1).toString();
            indexDdl.replace(oldCollation, replacement);
            ok = exec(indexDdl.toUtf8().constData());
        }
    }
    // Statements in the cache were prepared against the tables just replaced.
    clearStatements();
    if (ownTransaction) {
        if (ok)
            ok = exec("COMMIT");
        if (!ok) {
            // The rollback calls SQLite directly and the first error is set again after it, so the
            // caller learns why the migration failed and not how the rollback went.
            const ArchiveError e = lastError();
            const QString t = lastErrorText();
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            setError(e, t);
        }
    }
    return ok;
}
