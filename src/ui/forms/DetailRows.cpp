#include "ui/forms/DetailRows.h"

#include "archive/ArchiveHelpers.h"
#include "core/ChildRowStore.h"

namespace forms {

DetailRows::DetailRows(const QString &table, const QString &parentField)
    : m_table(table), m_parentField(parentField)
{
}

const TableDef *DetailRows::definition(Connection &connection)
{
    const TableDef *def = connection.tableDef(m_table);
    if (def && m_fields.isEmpty()) {
        for (const FieldDef &f : def->fields) {
            m_fields << f.name;
            m_kinds << f.kind;
        }
        m_keyField = def->keyField;
    }
    return def;
}

int DetailRows::column(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool DetailRows::load(Connection &connection, qint32 parentKey)
{
    m_rows.clear();
    m_modified = false;
    const TableDef *def = definition(connection);
    if (!def)
        return false;
    if (parentKey <= 0)
        return true;
    ResultSet rs;
    if (!connection.query(QStringLiteral("SELECT * FROM [%1] WHERE [%2] = ? ORDER BY [%3]")
                              .arg(def->name, m_parentField, def->keyField),
                          rs, {parentKey}))
        return false;
    QVector<int> map(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        map[i] = rs.columnIndex(m_fields[i]);
    m_rows.reserve(rs.rows.size());
    for (const QVector<QVariant> &stored : std::as_const(rs.rows)) {
        QVector<QVariant> row(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            if (map[i] >= 0)
                row[i] = stored.value(map[i]);
        m_rows << row;
    }
    return true;
}

void DetailRows::clear()
{
    m_rows.clear();
    m_modified = false;
}

FieldKind DetailRows::fieldKind(const QString &field) const
{
    const int c = column(field);
    return c < 0 ? FieldKind::Text : m_kinds[c];
}

QVariant DetailRows::value(int row, const QString &field) const
{
    const int c = column(field);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return {};
    return m_rows[row].value(c);
}

void DetailRows::setValue(int row, const QString &field, const QVariant &value)
{
    const int c = column(field);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return;
    m_rows[row][c] = value;
    m_modified = true;
}

int DetailRows::append()
{
    m_rows.append(QVector<QVariant>(m_fields.size()));
    m_modified = true;
    return int(m_rows.size()) - 1;
}

void DetailRows::remove(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows.removeAt(row);
    m_modified = true;
}

bool DetailRows::removeStored(Connection &connection, qint32 parentKey) const
{
    const TableDef *def = connection.tableDef(m_table);
    return def && connection.execute(QStringLiteral("DELETE FROM [%1] WHERE [%2] = ?").arg(def->name, m_parentField),
                                     {parentKey});
}

bool DetailRows::write(Connection &connection, qint32 parentKey)
{
    const TableDef *def = definition(connection);
    if (!def || parentKey <= 0)
        return false;
    // The keys come from what is free before the stored children go, merged with the children's own
    // keys: the same smallest free keys as asked after the delete, without searching the gaps it leaves.
    ResultSet stored;
    if (!connection.query(QStringLiteral("SELECT [%3] FROM [%1] WHERE [%2] = ? ORDER BY [%3]")
                              .arg(def->name, m_parentField, def->keyField),
                          stored, {parentKey}))
        return false;
    const QVector<qint32> before = fnFreeKeys(connection, m_table, int(m_rows.size()));
    if (before.size() != m_rows.size() || !removeStored(connection, parentKey))
        return false;
    QVector<qint32> keys;
    keys.reserve(m_rows.size());
    for (int b = 0, s = 0; keys.size() < m_rows.size();) {
        const qint32 freed = s < stored.rows.size() ? stored.rows[s].value(0).toInt() : INT32_MAX;
        if (before[b] < freed) {
            keys << before[b++];
        } else {
            keys << freed;
            ++s;
        }
    }
    const int keyColumn = column(m_keyField);
    const int parentColumn = column(m_parentField);
    QVector<QVector<QVariant>> written = m_rows;
    for (int r = 0; r < written.size(); ++r) {
        QVector<QVariant> &row = written[r];
        row[keyColumn] = keys[r];
        row[parentColumn] = parentKey;
        // Empty values are left to the table's defaults.
        QStringList names, marks;
        QVariantList values;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (row[i].isNull())
                continue;
            names << QLatin1Char('[') + m_fields[i] + QLatin1Char(']');
            marks << QStringLiteral("?");
            values << row[i];
        }
        if (!connection.execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                                    .arg(def->name, names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                                values))
            return false;
    }
    // The keys are the copy's only once the caller commits; a rolled-back save writes them anew next time.
    m_rows = written;
    return true;
}

} // namespace forms
