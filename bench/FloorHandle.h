#pragma once

#include "archive/SqlCipherConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace bench {

// A raw handle on the archive opened as the program opens it: the same open flags, key, functions and page
// cache (`cacheKiB` 0: the cache the program gives this archive). The floors of the benchmarks step their SQL
// on it.
inline sqlite3 *openFloorHandle(const QString &file, const QString &password, qint64 cacheKiB = 0)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SqlCipherConnection::OpenFlags,
                    nullptr);
    const QByteArray key = password.toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    const QByteArray cache = "PRAGMA cache_size = -"
                             + QByteArray::number(cacheKiB > 0 ? cacheKiB : SqlCipherConnection::cacheKiB(QFileInfo(file).size()));
    sqlite3_exec(db, cache.constData(), nullptr, nullptr, nullptr);
    SqlCipherConnection::installFunctions(db);
    return db;
}

// A floor handle (openFloorHandle) that prepares each statement once and keeps it, as the program's
// connection keeps its statements; the statements are finalized and the handle closed with it.
class PreparedFloor
{
public:
    PreparedFloor(const QString &file, const QString &password, qint64 cacheKiB = 0)
        : db(openFloorHandle(file, password, cacheKiB))
    {
    }
    ~PreparedFloor()
    {
        for (sqlite3_stmt *stmt : std::as_const(m_statements))
            sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    PreparedFloor(const PreparedFloor &) = delete;
    PreparedFloor &operator=(const PreparedFloor &) = delete;

    // The statement of the engine SQL, prepared the first time it is asked for; null when it does not
    // prepare (sqlite3_errmsg(db) says why).
    sqlite3_stmt *statement(const QString &engineSql)
    {
        const QByteArray sql = engineSql.toUtf8();
        sqlite3_stmt *stmt = m_statements.value(sql);
        if (!stmt && sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK)
            m_statements.insert(sql, stmt);
        return stmt;
    }

    // The engine's query plan of the SQL, its steps joined by "; ".
    QString plan(const QString &engineSql)
    {
        const QByteArray sql = "EXPLAIN QUERY PLAN " + engineSql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        QStringList steps;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                steps << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
            sqlite3_finalize(stmt);
        }
        return steps.join(QStringLiteral("; "));
    }

    sqlite3 *db = nullptr;

private:
    QHash<QByteArray, sqlite3_stmt *> m_statements;
};

// Binds the values from ?1 on: doubles as doubles, strings as text (copied), everything else as 64-bit
// integers.
inline void bindValues(sqlite3_stmt *stmt, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &p = params[i];
        if (p.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, i + 1, p.toDouble());
        } else if (p.typeId() == QMetaType::QString) {
            const QByteArray text = p.toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(stmt, i + 1, p.toLongLong());
        }
    }
}

// Steps the statement to its end, every column of every row read as its stored type; the rows read. The
// statement is left as it is (the caller resets or finalizes it); `lastStep` gets the code of the last step
// (SQLITE_DONE when every row was read).
inline long readAllRows(sqlite3_stmt *stmt, int *lastStep = nullptr)
{
    long rows = 0;
    volatile long sink = 0;
    const int n = sqlite3_column_count(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int col = 0; col < n; ++col) {
            switch (sqlite3_column_type(stmt, col)) {
            case SQLITE_INTEGER:
                sink = sink + long(sqlite3_column_int64(stmt, col));
                break;
            case SQLITE_FLOAT:
                sink = sink + long(sqlite3_column_double(stmt, col));
                break;
            case SQLITE_NULL:
                break;
            default:
                sink = sink + long(sqlite3_column_bytes(stmt, col)) + *sqlite3_column_text(stmt, col);
            }
        }
        ++rows;
    }
    if (lastStep)
        *lastStep = rc;
    return rows;
}

} // namespace bench
