#include "archive/testing/FaultyConnection.h"

#include "archive/CompactRows.h"

FaultyConnection::FaultyConnection(ConnectionPtr inner) : m_inner(std::move(inner))
{
    // The inner connection may be open already, so its schema is taken here as well as after each
    // open().
    setSchema(m_inner->schemaTables());
}

void FaultyConnection::arm(int n, ArchiveError error)
{
    m_failEvery = false;
    m_count = 0;
    m_failAt = n;
    m_failError = error;
    m_fired = false;
}

void FaultyConnection::armEvery(ArchiveError error)
{
    arm(0, error);
    m_failEvery = true;
}

void FaultyConnection::disarm()
{
    m_count = 0;
    m_failAt = 0;
    m_failEvery = false;
    m_fired = false;
}

bool FaultyConnection::fails(const QString &what)
{
    m_ownError = false;
    ++m_count;
    if (!m_failEvery && (m_failAt <= 0 || m_fired || m_count != m_failAt))
        return false;
    m_fired = true;
    m_ownError = true;
    m_errorText = m_failError == ArchiveError::Busy ? QStringLiteral("database is locked")
                                                    : QStringLiteral("injected fault at statement %1: %2").arg(m_count).arg(what);
    return true;
}

bool FaultyConnection::open(const QString &file, const QString &password, OpenMode mode)
{
    m_ownError = false;
    const bool ok = m_inner->open(file, password, mode);
    setSchema(m_inner->schemaTables());
    return ok;
}

bool FaultyConnection::open(const archive::ConnectionSettings &settings, OpenMode mode)
{
    m_ownError = false;
    const bool ok = m_inner->open(settings, mode);
    setSchema(m_inner->schemaTables());
    return ok;
}

void FaultyConnection::close()
{
    m_inner->close();
}

bool FaultyConnection::isOpen() const
{
    return m_inner->isOpen();
}

QString FaultyConnection::fileName() const
{
    return m_inner->fileName();
}

bool FaultyConnection::isReadOnly() const
{
    return m_inner->isReadOnly();
}

bool FaultyConnection::execute(const QString &sql, const QVariantList &params)
{
    if (fails(sql))
        return false;
    return m_inner->execute(sql, params);
}

bool FaultyConnection::query(const QString &sql, ResultSet &out, const QVariantList &params)
{
    if (fails(sql)) {
        out.columns.clear();
        out.rows.clear();
        return false;
    }
    return m_inner->query(sql, out, params);
}

bool FaultyConnection::queryRows(const QString &sql, QVector<ColumnInfo> &columns, CompactRows &rows, const QVariantList &params)
{
    if (fails(sql)) {
        columns.clear();
        rows.release();
        return false;
    }
    return m_inner->queryRows(sql, columns, rows, params);
}

bool FaultyConnection::beginTransaction()
{
    return !fails(QStringLiteral("BEGIN")) && m_inner->beginTransaction();
}

bool FaultyConnection::commit()
{
    // An injected failure leaves the inner transaction open, so the caller still has to roll back,
    // as Transaction::commit() does.
    return !fails(QStringLiteral("COMMIT")) && m_inner->commit();
}

bool FaultyConnection::rollback()
{
    // This drops the injected error, so Transaction::commit() has to copy the text before it rolls
    // back. Undoing a savepoint goes through execute() instead, so it is counted and can be the
    // statement that fails.
    m_ownError = false;
    return m_inner->rollback();
}

bool FaultyConnection::inTransaction() const
{
    return m_inner->inTransaction();
}

QStringList FaultyConnection::tableNames()
{
    // An injected failure looks like an archive without tables; only lastError() tells the two
    // apart.
    return fails(QStringLiteral("table names")) ? QStringList() : m_inner->tableNames();
}

bool FaultyConnection::tableExists(const QString &table)
{
    return !fails(QStringLiteral("table exists ") + table) && m_inner->tableExists(table);
}

bool FaultyConnection::indexExists(const QString &table, const QString &index)
{
    return !fails(QStringLiteral("index exists ") + index) && m_inner->indexExists(table, index);
}

ArchiveError FaultyConnection::lastError() const
{
    return m_ownError ? m_failError : m_inner->lastError();
}

QString FaultyConnection::lastErrorText() const
{
    return m_ownError ? m_errorText : m_inner->lastErrorText();
}

const SqlDialect &FaultyConnection::dialect() const
{
    return m_inner->dialect();
}

QString FaultyConnection::quickCheck()
{
    return fails(QStringLiteral("quick check")) ? m_errorText : m_inner->quickCheck();
}

bool FaultyConnection::rekey(const QString &newPassword)
{
    return !fails(QStringLiteral("rekey")) && m_inner->rekey(newPassword);
}

bool FaultyConnection::migrateStorage()
{
    return !fails(QStringLiteral("storage migration")) && m_inner->migrateStorage();
}
