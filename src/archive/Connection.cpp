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

Transaction::Transaction(Connection &connection) : m_connection(connection)
{
    if (m_connection.inTransaction()) {
        m_active = true; // joins the caller's transaction
    } else {
        m_owner = m_connection.beginTransaction();
        m_active = m_owner;
    }
}

Transaction::~Transaction()
{
    if (m_owner && m_active)
        m_connection.rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    m_active = false;
    if (!m_owner)
        return true;
    if (m_connection.commit())
        return true;
    m_connection.rollback();
    return false;
}
