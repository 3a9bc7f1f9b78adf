/*
 * Supplies the parts of a connection that do not depend on the engine, built on the virtual
 * query(), dialect() and lastErrorText(). The defaults for checking, rekeying and compact reading
 * are there for engines to override. The hook functions store callbacks on the innermost open
 * transaction level, or deal with them at once when none is open.
 */
#include "archive/Connection.h"

#include "archive/CompactRows.h"

#include "archive/SqlDialect.h"

int ResultSet::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ResultSet::value(int row, const QString &column) const
{
    const int c = columnIndex(column);
    if (row < 0 || row >= rows.size() || c < 0)
        return {};
    return rows[row].value(c);
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    ResultSet rs;
    if (!query(sql, rs, params) || rs.rows.isEmpty() || rs.rows.first().isEmpty())
        return {};
    return rs.rows.first().first();
}

bool Connection::open(const archive::ConnectionSettings &settings, OpenMode mode)
{
    return open(settings.file, settings.password, mode);
}

QString Connection::quickCheck()
{
    ResultSet rs;
    // A check that fails to run must still return some text, since an empty answer would tell the
    // caller nothing.
    if (!query(dialect().quickCheck(), rs))
        return lastErrorText().isEmpty() ? QStringLiteral("the check could not run") : lastErrorText();
    QStringList lines;
    for (const auto &row : std::as_const(rs.rows))
        lines << row.value(0).toString();
    return lines.join(QLatin1Char('\n'));
}

bool Connection::rekey(const QString &)
{
    return false;
}

bool Connection::migrateStorage()
{
    return true;
}

QStringList Connection::columnNames(const QString &table)
{
    ResultSet rs;
    // The condition matches no row, so only the column descriptions come back.
    if (!query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(dialect().quoteIdentifier(table)), rs))
        return {};
    QStringList names;
    for (const ColumnInfo &c : std::as_const(rs.columns))
        names << c.name;
    return names;
}

// Reads the whole result through query() and then encodes it, so both copies exist for a moment;
// an engine that can step through rows avoids this by overriding it.
bool Connection::queryRows(const QString &sql, QVector<ColumnInfo> &columns, CompactRows &rows, const QVariantList &params)
{
    rows.release();
    ResultSet rs;
    const bool ok = query(sql, rs, params);
    columns = rs.columns;
    rows.setColumnCount(int(rs.columns.size()));
    for (const auto &row : std::as_const(rs.rows))
        rows.appendRow(row);
    return ok;
}

const TableDef *Connection::tableDef(const QString &table) const
{
    return m_schema ? schema::findTable(*m_schema, table) : nullptr;
}

void Connection::afterCommit(std::function<void()> hook)
{
    if (!hook)
        return;
    if (m_levels.empty())
        hook();
    else
        m_levels.back().afterCommit.push_back(std::move(hook));
}

void Connection::onRollback(std::function<void()> hook)
{
    // Without an open level there is nothing left to roll back, so the hook is dropped.
    if (hook && !m_levels.empty())
        m_levels.back().onRollback.push_back(std::move(hook));
}
