#include "core/ChildRowStore.h"

#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"

#include <QSet>

namespace forms {

namespace {

QString bracketed(const QString &field)
{
    return QLatin1Char('[') + field + QLatin1Char(']');
}

} // namespace

QVector<qint32> fnFreeKeys(Connection &connection, const QString &table, int count)
{
    QVector<qint32> keys;
    if (count <= 0)
        return keys;
    const TableDef *def = connection.tableDef(table);
    const qint32 first = fnNextKey(connection, table);
    if (!def || first <= 0)
        return keys;
    keys << first;
    // Every key below the first is taken, so the next free keys are the gaps above it: one range read of
    // the key index at a time, a little wider than the keys still wanted.
    qint64 low = qint64(first) + 1;
    while (keys.size() < count) {
        const qint64 high = low + 2 * (count - keys.size()) + 16; // exclusive
        ResultSet used;
        if (!connection.query(QStringLiteral("SELECT [%2] FROM [%1] WHERE [%2] >= ? AND [%2] < ? ORDER BY [%2]")
                                  .arg(def->name, def->keyField),
                              used, {low, high}))
            return {};
        int next = 0;
        for (qint64 k = low; k < high && keys.size() < count; ++k) {
            while (next < used.rows.size() && used.rows[next].value(0).toLongLong() < k)
                ++next;
            if (next < used.rows.size() && used.rows[next].value(0).toLongLong() == k)
                continue;
            if (k > INT32_MAX)
                return {};
            keys << qint32(k);
        }
        low = high;
    }
    return keys;
}

ChildRowStore::ChildRowStore(Connection &connection, ChildTable table)
    : m_connection(connection), m_table(std::move(table))
{
}

bool ChildRowStore::write(qint32 parent, const QList<ChildChange> &changes)
{
    m_inserted.clear();
    m_statements = 0;
    if (parent <= 0)
        return false;
    int inserts = 0;
    const auto applied = [this](const ChildChange &c) { return !afterChange || afterChange(c); };
    for (const ChildChange &c : changes)
        if (c.kind == ChildChange::Kind::Remove && !(apply(parent, c) && applied(c)))
            return false;
    for (const ChildChange &c : changes) {
        if (c.kind == ChildChange::Kind::Insert)
            ++inserts;
        else if (c.kind != ChildChange::Kind::Remove && !(apply(parent, c) && applied(c)))
            return false;
    }
    if (inserts == 0)
        return true;
    ++m_statements;
    const QVector<qint32> keys = fnFreeKeys(m_connection, m_table.table, inserts);
    if (keys.size() != inserts)
        return false;
    for (const ChildChange &c : changes) {
        if (c.kind != ChildChange::Kind::Insert)
            continue;
        ChildChange keyed = c;
        keyed.key = keys.at(m_inserted.size());
        if (!apply(parent, keyed) || !applied(keyed))
            return false;
        m_inserted << keyed.key;
    }
    return true;
}

bool ChildRowStore::apply(qint32 parent, const ChildChange &change)
{
    const ChildTable &t = m_table;
    QStringList names;
    QVariantList values;
    QString sql;
    switch (change.kind) {
    case ChildChange::Kind::Insert: {
        // Empty values are left to the table's defaults.
        names << bracketed(t.keyField) << bracketed(t.parentField);
        values << change.key << parent;
        for (int i = 0; i < t.fields.size(); ++i) {
            const QVariant v = change.after.value(i);
            if (v.isNull())
                continue;
            names << bracketed(t.fields[i]);
            values << v;
        }
        for (auto it = t.newRowValues.cbegin(); it != t.newRowValues.cend(); ++it) {
            names << bracketed(it.key());
            values << it.value();
        }
        sql = QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                  .arg(t.table, names.join(QLatin1String(", ")),
                       QStringList(names.size(), QStringLiteral("?")).join(QLatin1String(", ")));
        break;
    }
    case ChildChange::Kind::Update:
    case ChildChange::Kind::Attach: {
        const bool attach = change.kind == ChildChange::Kind::Attach;
        for (int i = 0; i < t.fields.size(); ++i) {
            const QVariant v = change.after.value(i);
            if (!attach && v == change.before.value(i))
                continue;
            names << bracketed(t.fields[i]) + QStringLiteral(" = ?");
            values << v;
        }
        if (attach) {
            names << bracketed(t.parentField) + QStringLiteral(" = ?");
            values << parent;
        }
        if (names.isEmpty())
            return true;
        values << change.key;
        sql = QStringLiteral("UPDATE [%1] SET %2 WHERE [%3] = ?").arg(t.table, names.join(QLatin1String(", ")), t.keyField);
        if (!attach) {
            sql += QStringLiteral(" AND [%1] = ?").arg(t.parentField);
            values << parent;
        }
        break;
    }
    case ChildChange::Kind::Remove:
        if (t.detach.isEmpty()) {
            sql = QStringLiteral("DELETE FROM [%1] WHERE [%2] = ? AND [%3] = ?").arg(t.table, t.keyField, t.parentField);
            values << change.key << parent;
        } else {
            for (auto it = t.detach.cbegin(); it != t.detach.cend(); ++it) {
                names << bracketed(it.key()) + QStringLiteral(" = ?");
                values << it.value();
            }
            values << change.key << parent;
            sql = QStringLiteral("UPDATE [%1] SET %2 WHERE [%3] = ? AND [%4] = ?")
                      .arg(t.table, names.join(QLatin1String(", ")), t.keyField, t.parentField);
        }
        break;
    }
    ++m_statements;
    return m_connection.execute(sql, values);
}

bool ChildRowStore::readAll(qint32 parent, ResultSet &rows)
{
    return m_connection.query(QStringLiteral("SELECT * FROM [%1] WHERE [%2] = ? ORDER BY [%3]")
                                  .arg(m_table.table, m_table.parentField, m_table.keyField),
                              rows, {parent});
}

bool ChildRowStore::removeAll(qint32 parent, const QString &condition)
{
    QString sql = QStringLiteral("DELETE FROM [%1] WHERE [%2] = ?").arg(m_table.table, m_table.parentField);
    if (!condition.isEmpty())
        sql += QStringLiteral(" AND ") + condition;
    ++m_statements;
    return m_connection.execute(sql, {parent});
}

} // namespace forms
