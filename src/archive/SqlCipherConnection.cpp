#include "archive/SqlCipherConnection.h"

#include <QDate>
#include <QFileInfo>
#include <QTime>

#include <cstring>

#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>

namespace {

constexpr int kStatementCacheLimit = 64;

// ---- text comparison ---------------------------------------------------------------------------

// Lower case without accents: the primary key of the archive's text order, so that "Èrcole" sorts
// among the E's.
QChar baseLetter(QChar c)
{
    if (c.unicode() < 0x80)
        return c.toLower();
    const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
    return decomposed.isEmpty() ? c.toCaseFolded() : decomposed.at(0).toCaseFolded();
}

int compareUnicodeNoCase(const QString &a, const QString &b)
{
    const int n = qMin(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const QChar ca = baseLetter(a[i]);
        const QChar cb = baseLetter(b[i]);
        if (ca != cb)
            return ca.unicode() < cb.unicode() ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Same letters apart from accents: accents still tell the texts apart, letter case does not.
    return QString::compare(a, b, Qt::CaseInsensitive) < 0 ? -1 : (QString::compare(a, b, Qt::CaseInsensitive) > 0 ? 1 : 0);
}

int nocaseCollation(void *, int len1, const void *p1, int len2, const void *p2)
{
    const auto *a = static_cast<const unsigned char *>(p1);
    const auto *b = static_cast<const unsigned char *>(p2);
    const int n = qMin(len1, len2);
    int i = 0;
    for (; i < n; ++i) {
        const unsigned char ca = a[i];
        const unsigned char cb = b[i];
        if ((ca | cb) & 0x80)
            break; // not plain ASCII from here on
        const int la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
        const int lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    if (i == n)
        return len1 == len2 ? 0 : (len1 < len2 ? -1 : 1);
    return compareUnicodeNoCase(QString::fromUtf8(reinterpret_cast<const char *>(a + i), len1 - i),
                                QString::fromUtf8(reinterpret_cast<const char *>(b + i), len2 - i));
}

// ---- Jet's LIKE --------------------------------------------------------------------------------

bool sameLetter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Matches a Jet pattern: * any run, ? one character, # one digit, [abc] [a-z] [!a-z] a class;
// letter case is ignored. Iterative with one backtrack point, so no pattern explodes.
bool jetLike(const QString &pattern, const QString &text)
{
    const int pn = pattern.size();
    const int tn = text.size();
    int p = 0, t = 0;
    int starP = -1, starT = -1;

    auto matchOne = [&](int &pp, QChar c) -> bool {
        const QChar pc = pattern[pp];
        if (pc == QLatin1Char('?')) {
            ++pp;
            return true;
        }
        if (pc == QLatin1Char('#')) {
            ++pp;
            return c.isDigit();
        }
        if (pc == QLatin1Char('[')) {
            const int close = pattern.indexOf(QLatin1Char(']'), pp + 2 <= pn ? pp + 2 : pn);
            if (close < 0) { // an unclosed bracket matches itself
                ++pp;
                return c == QLatin1Char('[');
            }
            int k = pp + 1;
            bool negate = false;
            if (k < close && pattern[k] == QLatin1Char('!') && close > k + 1) {
                negate = true;
                ++k;
            }
            bool hit = false;
            const QChar lc = baseLetter(c);
            while (k < close) {
                if (k + 2 < close && pattern[k + 1] == QLatin1Char('-')) {
                    const QChar lo = baseLetter(pattern[k]);
                    const QChar hi = baseLetter(pattern[k + 2]);
                    if (lc >= lo && lc <= hi)
                        hit = true;
                    k += 3;
                } else {
                    if (sameLetter(pattern[k], c))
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

    while (t < tn) {
        if (p < pn && pattern[p] == QLatin1Char('*')) {
            starP = ++p;
            starT = t;
            continue;
        }
        if (p < pn) {
            int pp = p;
            if (matchOne(pp, text[t])) {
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
    while (p < pn && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pn;
}

QString argText(sqlite3_value *v)
{
    const auto *s = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return s ? QString::fromUtf8(s, sqlite3_value_bytes(v)) : QString();
}

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    Q_UNUSED(argc);
    // like(pattern, text): "text LIKE pattern".
    sqlite3_result_int(ctx, jetLike(argText(argv[0]), argText(argv[1])) ? 1 : 0);
}

void yearFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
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
    const bool upper = sqlite3_user_data(ctx) != nullptr;
    const QByteArray r = (upper ? argText(argv[0]).toUpper() : argText(argv[0]).toLower()).toUtf8();
    sqlite3_result_text(ctx, r.constData(), r.size(), SQLITE_TRANSIENT);
}

// ---- values ------------------------------------------------------------------------------------

FieldKind kindFromDeclaredType(const char *decl)
{
    if (!decl)
        return FieldKind::Text;
    const QByteArray t = QByteArray(decl).toUpper();
    if (t.startsWith("BOOLEAN"))
        return FieldKind::Bool;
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
    return QDate(y, m, d);
}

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

SqlCipherConnection::SqlCipherConnection() : m_translator(m_dialect) {}

SqlCipherConnection::~SqlCipherConnection()
{
    close();
}

void SqlCipherConnection::installFunctions(sqlite3 *db)
{
    sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, nocaseCollation);
    sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "year", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, yearFunction, nullptr, nullptr);
    static int upperTag = 1;
    sqlite3_create_function(db, "ucase", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &upperTag, caseFunction, nullptr, nullptr);
    sqlite3_create_function(db, "lcase", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, caseFunction, nullptr, nullptr);
}

bool SqlCipherConnection::open(const QString &file, const QString &password, OpenMode mode)
{
    close();
    clearError();
    m_file = file;
    const QFileInfo info(file);
    if (mode != OpenMode::Create && !info.isFile()) {
        m_error = ArchiveError::FileMissing;
        m_errorText = QStringLiteral("File non trovato: %1").arg(file);
        return false;
    }
    int flags = SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::ReadOnly)
        flags |= SQLITE_OPEN_READONLY;
    else
        flags |= SQLITE_OPEN_READWRITE | (mode == OpenMode::Create ? SQLITE_OPEN_CREATE : 0);
    m_readOnly = mode == OpenMode::ReadOnly;

    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(file);
    int rc = sqlite3_open_v2(path.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        m_db = db;
        setError(rc, file);
        sqlite3_close(db);
        m_db = nullptr;
        return false;
    }
    m_db = db;
    const QByteArray key = password.toUtf8();
    rc = sqlite3_key(db, key.constData(), key.size());
    if (rc != SQLITE_OK) {
        setError(rc, file);
        close();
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
        m_error = ArchiveError::NoCipher;
        m_errorText = QStringLiteral("Il motore dell'archivio non cifra i dati: %1").arg(file);
        close();
        m_error = ArchiveError::NoCipher;
        return false;
    }

    // Reading the schema proves the key: a wrong password, a file that is not an archive or a damaged
    // one all fail here, before anything is written.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setError(rc, file);
        const ArchiveError e = m_error;
        const QString t = m_errorText;
        close();
        m_error = e;
        m_errorText = t;
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    installFunctions(db);
    return true;
}

void SqlCipherConnection::finalizeAll()
{
    for (sqlite3_stmt *s : std::as_const(m_statements))
        sqlite3_finalize(s);
    m_statements.clear();
}

void SqlCipherConnection::close()
{
    if (!m_db)
        return;
    finalizeAll();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void SqlCipherConnection::clearError()
{
    m_error = ArchiveError::None;
    m_errorText.clear();
}

void SqlCipherConnection::setError(int code, const QString &context)
{
    const int primary = code & 0xFF;
    switch (primary) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        m_error = ArchiveError::NotAnArchive;
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        m_error = ArchiveError::Busy;
        break;
    case SQLITE_READONLY:
        m_error = ArchiveError::ReadOnly;
        break;
    case SQLITE_CANTOPEN:
        m_error = ArchiveError::FileMissing;
        break;
    default:
        m_error = ArchiveError::Statement;
    }
    const QString engineText = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
    m_errorText = context.isEmpty() ? engineText : context + QLatin1String(": ") + engineText;
}

sqlite3_stmt *SqlCipherConnection::prepared(const QString &engineSql)
{
    if (!m_db)
        return nullptr;
    if (sqlite3_stmt *s = m_statements.value(engineSql)) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return s;
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = engineSql.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), utf8.size(), &stmt, &tail);
    if (rc != SQLITE_OK) {
        setError(rc);
        return nullptr;
    }
    if (tail && *tail) {
        // One statement per call: whatever follows a ';' is refused, not run.
        while (*tail == ' ' || *tail == ';' || *tail == '\n' || *tail == '\r' || *tail == '\t')
            ++tail;
        if (*tail) {
            sqlite3_finalize(stmt);
            m_error = ArchiveError::Statement;
            m_errorText = QStringLiteral("more than one statement");
            return nullptr;
        }
    }
    if (!stmt) { // an empty statement
        m_error = ArchiveError::Statement;
        m_errorText = QStringLiteral("empty statement");
        return nullptr;
    }
    if (m_statements.size() >= kStatementCacheLimit)
        finalizeAll();
    m_statements.insert(engineSql, stmt);
    return stmt;
}

sqlite3_stmt *SqlCipherConnection::prepare(const QString &sql, const QVariantList &params)
{
    clearError();
    if (!m_db) {
        m_error = ArchiveError::Statement;
        m_errorText = QStringLiteral("archive not open");
        return nullptr;
    }
    auto it = m_translations.constFind(sql);
    QString engineSql;
    if (it != m_translations.constEnd()) {
        engineSql = it.value();
    } else {
        engineSql = m_translator.translate(sql);
        if (m_translations.size() > 512)
            m_translations.clear();
        m_translations.insert(sql, engineSql);
    }
    sqlite3_stmt *stmt = prepared(engineSql);
    if (!stmt)
        return nullptr;
    if (params.size() != sqlite3_bind_parameter_count(stmt)) {
        m_error = ArchiveError::Statement;
        m_errorText = QStringLiteral("wrong number of parameters");
        return nullptr;
    }
    for (int i = 0; i < params.size(); ++i) {
        const int rc = bindValue(stmt, i + 1, params[i]);
        if (rc != SQLITE_OK) {
            setError(rc);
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
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        setError(rc);
    sqlite3_reset(stmt);
    if (sql.trimmed().startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive)
        || sql.trimmed().startsWith(QLatin1String("DROP"), Qt::CaseInsensitive)
        || sql.trimmed().startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive))
        finalizeAll(); // the schema changed: prepared statements must be prepared again
    return ok;
}

bool SqlCipherConnection::query(const QString &sql, ResultSet &out, const QVariantList &params)
{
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
        setError(rc);
        out.rows.clear();
    }
    sqlite3_reset(stmt);
    return ok;
}

bool SqlCipherConnection::beginTransaction()
{
    return execute(QStringLiteral("BEGIN IMMEDIATE"));
}

bool SqlCipherConnection::commit()
{
    return execute(QStringLiteral("COMMIT"));
}

bool SqlCipherConnection::rollback()
{
    if (!inTransaction())
        return true;
    return execute(QStringLiteral("ROLLBACK"));
}

bool SqlCipherConnection::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

QStringList SqlCipherConnection::tableNames()
{
    ResultSet rs;
    query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), rs);
    QStringList names;
    for (const auto &row : std::as_const(rs.rows))
        names << row.value(0).toString();
    return names;
}

bool SqlCipherConnection::tableExists(const QString &table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                  {table}).toInt() > 0;
}

bool SqlCipherConnection::indexExists(const QString &table, const QString &index)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE "
                                 "AND (name = ? COLLATE NOCASE OR name = ? COLLATE NOCASE)"),
                  {table, index, table + QLatin1Char('_') + index}).toInt() > 0;
}
