#include "archive/FreeKeys.h"

#include "archive/Connection.h"
#include "archive/SqlDialect.h"
#include "archive/Transaction.h"

#include <QSet>

namespace freekeys {

namespace {

// A row (table, 0, 0) marks a table whose ranges are kept; ranges start at 1 or above.
constexpr auto Table = "clinora_free_keys";

bool keptByTriggers(const Connection &c)
{
    return !c.dialect().createFreeKeyTable(QString::fromLatin1(Table)).isEmpty();
}

bool hasIntegerKey(const TableDef &t)
{
    if (t.keyField.isEmpty() || t.appendOnly)
        return false;
    const FieldDef *f = t.field(t.keyField);
    return f && (f->kind == FieldKind::Key || f->kind == FieldKind::Long);
}

QString triggerName(const TableDef &t, const char *what)
{
    return QStringLiteral("clinora_fk_%1_%2").arg(QString::fromLatin1(what), t.name);
}

// The ranges of the numbers below the highest stored key that are not keys, from the stored keys.
bool fill(Connection &c, const TableDef &t)
{
    const QString F = QLatin1String(Table);
    if (!c.execute(QStringLiteral("DELETE FROM [%1] WHERE [tbl] = ?").arg(F), {t.name}))
        return false;
    ResultSet keys;
    if (!c.query(QStringLiteral("SELECT [%1] FROM [%2] WHERE [%1] >= 1 ORDER BY [%1]").arg(t.keyField, t.name), keys))
        return false;
    const QString insert = QStringLiteral("INSERT INTO [%1] ([tbl], [lo], [hi]) VALUES (?, ?, ?)").arg(F);
    qint64 expected = 1;
    for (const auto &row : std::as_const(keys.rows)) {
        const qint64 k = row.value(0).toLongLong();
        if (k > expected && !c.execute(insert, {t.name, expected, k - 1}))
            return false;
        expected = k + 1;
    }
    return c.execute(insert, {t.name, 0, 0});
}

} // namespace

QString tableName()
{
    return QString::fromLatin1(Table);
}

bool isInternalTable(const QString &name)
{
    return name.compare(QLatin1String(Table), Qt::CaseInsensitive) == 0;
}

bool install(Connection &c, const QList<TableDef> &tables)
{
    if (!keptByTriggers(c) || c.isReadOnly())
        return true;
    ResultSet present;
    if (!c.query(c.dialect().triggerNames(), present))
        return false;
    QSet<QString> triggerNames;
    for (const auto &row : std::as_const(present.rows))
        triggerNames.insert(row.value(0).toString().toLower());
    const bool tableThere = c.tableExists(tableName());
    ResultSet marks;
    if (tableThere && !c.query(QStringLiteral("SELECT [tbl] FROM [%1] WHERE [lo] = 0").arg(tableName()), marks))
        return false;
    QSet<QString> marked;
    for (const auto &row : std::as_const(marks.rows))
        marked.insert(row.value(0).toString().toLower());

    Transaction tx(c);
    if (!tx.isActive())
        return false;
    if (!tableThere
        && !c.execute(c.dialect().createFreeKeyTable(tableName())))
        return false;
    for (const TableDef &t : tables) {
        if (!hasIntegerKey(t))
            continue;
        if (!c.tableExists(t.name)) {
            if (c.lastError() != ArchiveError::None)
                return false; // unread is not absent: the table would be left without its triggers
            continue;
        }
        const QStringList names{triggerName(t, "ins"), triggerName(t, "del"), triggerName(t, "upd")};
        bool complete = marked.contains(t.name.toLower());
        for (const QString &n : names)
            complete = complete && triggerNames.contains(n.toLower());
        if (complete)
            continue;
        // Missing or partial (a table made anew drops its triggers): made again, ranges read afresh.
        for (const QString &n : names)
            if (!c.execute(c.dialect().dropTrigger(t, n)))
                return false;
        if (!fill(c, t))
            return false;
        for (const QString &sql : c.dialect().freeKeyTriggers(t, tableName(), names))
            if (!c.execute(sql))
                return false;
    }
    return tx.commit();
}

qint64 next(Connection &c, const TableDef &t)
{
    if (!keptByTriggers(c) || !hasIntegerKey(t))
        return -1;
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT (SELECT [hi] FROM [%1] WHERE [tbl] = ? AND [lo] = 0), "
                                "(SELECT MIN([lo]) FROM [%1] WHERE [tbl] = ? AND [lo] >= 1), "
                                "(SELECT MAX([%2]) FROM [%3])")
                     .arg(tableName(), t.keyField, t.name),
                 rs, {t.name, t.name})
        || rs.rows.isEmpty())
        return c.tableExists(tableName()) ? 0 : -1;
    const auto &row = rs.rows.first();
    if (row.value(0).isNull())
        return -1; // not kept
    if (!row.value(1).isNull())
        return row.value(1).toLongLong();
    return qMax<qint64>(row.value(2).toLongLong(), 0) + 1;
}

} // namespace freekeys
