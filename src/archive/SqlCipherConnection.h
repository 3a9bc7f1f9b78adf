#pragma once

#include "archive/EngineConnection.h"

struct sqlite3;
struct sqlite3_stmt;

// The embedded engine: SQLite inside SQLCipher, the file encrypted with the archive password.
// Every open checks that the cipher answers, so a build linked against a plain SQLite fails to open
// instead of writing the archive in the clear.
class SqlCipherConnection final : public EngineConnection
{
public:
    // The flags every open of an archive file passes (besides read-only / read-write / create).
    static constexpr int OpenFlags = 0x00008000; // SQLITE_OPEN_NOMUTEX: one thread per connection
    // The most the page cache takes for a large archive (bytes).
    static constexpr qint64 MaxCacheBytes = 256LL * 1024 * 1024;
    static constexpr int BusyTimeoutMs = 5000;

    SqlCipherConnection();
    ~SqlCipherConnection() override;

    using Connection::open;
    bool open(const QString &file, const QString &password, OpenMode mode) override;
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }
    QString fileName() const override { return m_file; }
    bool isReadOnly() const override { return m_readOnly; }

    bool execute(const QString &sql, const QVariantList &params = {}) override;
    int changedRows() const override;
    bool query(const QString &sql, ResultSet &out, const QVariantList &params = {}) override;
    bool queryRows(const QString &sql, QVector<ColumnInfo> &columns, CompactRows &rows, const QVariantList &params = {}) override;

    bool beginTransaction() override;
    bool commit() override;
    bool rollback() override;
    bool inTransaction() const override;

    QStringList tableNames() override;
    bool tableExists(const QString &table) override;
    bool indexExists(const QString &table, const QString &index) override;

    bool rekey(const QString &newPassword) override;
    // The schema read whole and the first row of every table (each table's root and first leaf pages).
    QString startCheck() override;
    bool migrateStorage() override;

    // The engine handle, for the engine-specific fast paths of this folder (key search, benchmarks).
    sqlite3 *handle() const { return m_db; }
    // A prepared statement for engine SQL (already translated), kept for reuse; null on error.
    sqlite3_stmt *prepared(const QString &engineSql);

    // Installs the archive's text comparison, LIKE, YEAR(), UCASE() and LCASE() on a raw handle.
    static void installFunctions(sqlite3 *db);
    // The page cache for an archive file of this size (KiB, as PRAGMA cache_size takes it negated).
    static qint64 cacheKiB(qint64 fileBytes);

protected:
    void releaseStatement(void *statement) override;

private:
    sqlite3_stmt *prepare(const QString &sql, const QVariantList &params);
    void setEngineError(int code, const QString &context = QString());
    bool exec(const char *sql);

    sqlite3 *m_db = nullptr;
    QString m_file;
    bool m_readOnly = false;
};
