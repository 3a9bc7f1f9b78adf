#pragma once

#include "archive/Connection.h"
#include "archive/JetTranslator.h"
#include "archive/SqlDialect.h"

#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

// The embedded engine: SQLite inside SQLCipher, the file encrypted with the archive password.
// Every open checks that the cipher answers, so a build linked against a plain SQLite fails to open
// instead of writing the archive in the clear.
class SqlCipherConnection final : public Connection
{
public:
    SqlCipherConnection();
    ~SqlCipherConnection() override;

    bool open(const QString &file, const QString &password, OpenMode mode) override;
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }
    QString fileName() const override { return m_file; }
    bool isReadOnly() const override { return m_readOnly; }

    bool execute(const QString &sql, const QVariantList &params = {}) override;
    bool query(const QString &sql, ResultSet &out, const QVariantList &params = {}) override;

    bool beginTransaction() override;
    bool commit() override;
    bool rollback() override;
    bool inTransaction() const override;

    QStringList tableNames() override;
    bool tableExists(const QString &table) override;
    bool indexExists(const QString &table, const QString &index) override;

    ArchiveError lastError() const override { return m_error; }
    QString lastErrorText() const override { return m_errorText; }
    const SqlDialect &dialect() const override { return m_dialect; }

    // The engine handle, for the engine-specific fast paths of this folder (key search, benchmarks).
    sqlite3 *handle() const { return m_db; }
    // A prepared statement for engine SQL (already translated), kept for reuse; null on error.
    sqlite3_stmt *prepared(const QString &engineSql);

    // Installs the archive's text comparison, LIKE and YEAR() on a raw handle.
    static void installFunctions(sqlite3 *db);

private:
    sqlite3_stmt *prepare(const QString &sql, const QVariantList &params);
    void setError(int code, const QString &context = QString());
    void clearError();
    void finalizeAll();

    sqlite3 *m_db = nullptr;
    QString m_file;
    bool m_readOnly = false;
    SqliteDialect m_dialect;
    JetTranslator m_translator;
    QHash<QString, sqlite3_stmt *> m_statements; // translated SQL -> prepared statement
    QHash<QString, QString> m_translations;      // Jet SQL -> translated SQL
    ArchiveError m_error = ArchiveError::None;
    QString m_errorText;
};
