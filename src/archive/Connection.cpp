#include "archive/Connection.h"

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
    if (hook && !m_levels.empty())
        m_levels.back().onRollback.push_back(std::move(hook));
}
