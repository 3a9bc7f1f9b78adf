#include "ui/forms/DetailRows.h"

#include "archive/ArchiveHelpers.h"
#include "core/ChildRowStore.h"

#include <QSet>

namespace forms {

DetailRows::DetailRows(const QString &table, const QString &parentField)
    : m_table(table), m_parentField(parentField)
{
}

// Takes the field names, kinds and key field on the first success and keeps them afterwards. Names
// and kinds share one index, which is also the cell index in a row.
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
    if (!ChildRowStore(connection, {def->name, def->keyField, m_parentField, {}, {}, {}}).readAll(parentKey, rs))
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
    markStored();
    return true;
}

void DetailRows::clear()
{
    m_rows.clear();
    markStored();
}

void DetailRows::markStored()
{
    m_stored.clear();
    m_storedOrder.clear();
    const int keyColumn = column(m_keyField);
    for (const QVector<QVariant> &row : std::as_const(m_rows))
        if (const qint32 key = keyColumn < 0 ? 0 : row.value(keyColumn).toInt(); key > 0) {
            m_stored.insert(key, writtenValues(row));
            m_storedOrder << key;
        }
    m_modified = false;
}

QVariantList DetailRows::writtenValues(const QVector<QVariant> &row) const
{
    QVariantList out;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(m_keyField, Qt::CaseInsensitive) != 0 && m_fields[i].compare(m_parentField, Qt::CaseInsensitive) != 0)
            out << row.value(i);
    return out;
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

// An unknown row or field is ignored without a sign to the caller. Setting an equal value still
// marks the copy as modified.
void DetailRows::setValue(int row, const QString &field, const QVariant &value)
{
    const int c = column(field);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return;
    m_rows[row][c] = value;
    m_modified = true;
}

// The cells start as null, so those never filled in are left out of the insert.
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
    return def && ChildRowStore(connection, {def->name, def->keyField, m_parentField, {}, {}, {}}).removeAll(parentKey);
}

bool DetailRows::write(Connection &connection, qint32 parentKey)
{
    const TableDef *def = definition(connection);
    if (!def || parentKey <= 0)
        return false;
    ChildTable table;
    table.table = def->name;
    table.keyField = m_keyField;
    table.parentField = m_parentField;
    for (const QString &f : std::as_const(m_fields))
        if (f.compare(m_keyField, Qt::CaseInsensitive) != 0 && f.compare(m_parentField, Qt::CaseInsensitive) != 0)
            table.fields << f;
    // The difference from what was read: removed rows, changed rows, new rows (in the copy's order).
    const int keyColumn = column(m_keyField);
    QSet<qint32> listed;
    for (const QVector<QVariant> &row : std::as_const(m_rows))
        listed.insert(row.value(keyColumn).toInt());
    QList<ChildChange> changes;
    for (const qint32 key : std::as_const(m_storedOrder))
        if (!listed.contains(key))
            changes << ChildChange{ChildChange::Kind::Remove, key, m_stored.value(key), {}};
    QVector<int> newRows;
    for (int r = 0; r < m_rows.size(); ++r) {
        const qint32 key = m_rows[r].value(keyColumn).toInt();
        QVariantList now = writtenValues(m_rows[r]);
        const auto found = m_stored.constFind(key);
        if (key <= 0 || found == m_stored.cend()) {
            changes << ChildChange{ChildChange::Kind::Insert, 0, {}, std::move(now)};
            newRows << r;
        } else if (*found != now) {
            changes << ChildChange{ChildChange::Kind::Update, key, *found, std::move(now)};
        }
    }
    ChildRowStore store(connection, table);
    if (!store.write(parentKey, changes))
        return false;
    // The new rows' keys and what is stored are the copy's only once the caller commits; a rolled-back
    // save writes the same difference next time.
    const QVector<qint32> keys = store.insertedKeys();
    connection.afterCommit([this, keys, newRows, keyColumn, parentKey, parentColumn = column(m_parentField)] {
        for (int i = 0; i < newRows.size() && i < keys.size(); ++i) {
            m_rows[newRows[i]][keyColumn] = keys[i];
            m_rows[newRows[i]][parentColumn] = parentKey;
        }
        markStored();
    });
    return true;
}

} // namespace forms
