/*
 * Translates Jet SQL into the engine's SQL and keeps two bounded caches, translations by Jet text
 * and prepared statements by engine text, along with the last error that derived connections set
 * and clear.
 */
#include "archive/EngineConnection.h"

EngineConnection::EngineConnection(std::unique_ptr<SqlDialect> dialect)
    : m_dialect(std::move(dialect)), m_translator(*m_dialect)
{
}

// Releases no statements: releaseStatement() is implemented by the derived class, which is already
// destroyed here, so that class must call clearStatements() itself.
EngineConnection::~EngineConnection() = default;

QString EngineConnection::engineSql(const QString &jetSql)
{
    const auto it = m_translations.constFind(jetSql);
    if (it != m_translations.constEnd())
        return it.value();
    const QString sql = m_translator.translate(jetSql);
    if (m_translations.size() >= TranslationCacheLimit)
        m_translations.clear();
    m_translations.insert(jetSql, sql);
    return sql;
}

void EngineConnection::cacheStatement(const QString &engineSql, void *statement)
{
    // At 64 entries all statements are released at once, so a pointer taken from the cache earlier
    // must not be used after this call.
    if (m_statements.size() >= StatementCacheLimit)
        clearStatements();
    m_statements.insert(engineSql, statement);
}

void EngineConnection::clearStatements()
{
    for (void *s : std::as_const(m_statements))
        releaseStatement(s);
    m_statements.clear();
}

bool EngineConnection::changesSchema(const QString &sql)
{
    const QString s = sql.trimmed();
    return s.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive) || s.startsWith(QLatin1String("DROP"), Qt::CaseInsensitive)
           || s.startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive);
}

void EngineConnection::setError(ArchiveError error, const QString &text)
{
    m_error = error;
    m_errorText = text;
}

void EngineConnection::clearError()
{
    m_error = ArchiveError::None;
    m_errorText.clear();
}
