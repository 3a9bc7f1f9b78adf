#pragma once

#include "archive/Connection.h"
#include "archive/JetTranslator.h"
#include "archive/SqlDialect.h"

#include <QHash>

#include <memory>

// What every engine's connection shares: the dialect, the translation of the archive's Jet SQL into the
// engine's (each statement translated once), a cache of prepared statements keyed by the engine's SQL,
// and the last error. An engine adds opening, preparing, binding and stepping.
class EngineConnection : public Connection
{
public:
    ~EngineConnection() override;

    ArchiveError lastError() const override { return m_error; }
    QString lastErrorText() const override { return m_errorText; }
    const SqlDialect &dialect() const override { return *m_dialect; }

    // The statement in the engine's SQL.
    QString engineSql(const QString &jetSql);

protected:
    explicit EngineConnection(std::unique_ptr<SqlDialect> dialect);

    // A statement prepared earlier for this engine SQL, or null.
    void *cachedStatement(const QString &engineSql) const { return m_statements.value(engineSql); }
    // Keeps a prepared statement; the oldest are released when the cache is full.
    void cacheStatement(const QString &engineSql, void *statement);
    // Releases every cached statement (closing, or after the schema changed).
    void clearStatements();
    // Frees one statement of the engine.
    virtual void releaseStatement(void *statement) = 0;
    // True for statements after which prepared statements must be prepared again.
    static bool changesSchema(const QString &sql);

    void setError(ArchiveError error, const QString &text);
    void clearError();

private:
    static constexpr int StatementCacheLimit = 64;
    static constexpr int TranslationCacheLimit = 512;

    std::unique_ptr<SqlDialect> m_dialect;
    JetTranslator m_translator;
    QHash<QString, QString> m_translations; // Jet SQL -> engine SQL
    QHash<QString, void *> m_statements;    // engine SQL -> prepared statement
    ArchiveError m_error = ArchiveError::None;
    QString m_errorText;
};
