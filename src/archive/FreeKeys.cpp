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
    // The triggers below are written in SQLite's form.
    return c.dialect().name() == QLatin1String("sqlcipher");
}

bool hasIntegerKey(const TableDef &t)
{
    if (t.keyField.isEmpty())
        return false;
    const FieldDef *f = t.field(t.keyField);
    return f && (f->kind == FieldKind::Key || f->kind == FieldKind::Long);
}

QString triggerName(const TableDef &t, const char *what)
{
    return QStringLiteral("clinora_fk_%1_%2").arg(QString::fromLatin1(what), t.name);
}

// The statements that keep the ranges of `t` when the key `k` ("NEW.[key]") becomes a key.
QString takeKey(const TableDef &t, const QString &k)
{
    const QString F = QLatin1String(Table);
    const QString T = t.name;
    const QString K = t.keyField;
    const QString name = QLatin1Char('\'') + T + QLatin1Char('\'');
    // The range holding k, if any, is the one with the greatest start not above k.
    const QString holder = QStringLiteral("(SELECT MAX([lo]) FROM [%1] WHERE [tbl] = %2 AND [lo] >= 1 AND [lo] <= %3)").arg(F, name, k);
    const QString topRange = QStringLiteral("(SELECT MAX([lo]) FROM [%1] WHERE [tbl] = %2 AND [lo] >= 1)").arg(F, name);
    return QStringLiteral(
               // its part above k
               "INSERT INTO [%1] ([tbl], [lo], [hi]) SELECT %2, %4 + 1, [hi] FROM [%1] "
               "WHERE %4 >= 1 AND [tbl] = %2 AND [lo] = %5 AND [hi] > %4; "
               // its part below k
               "UPDATE [%1] SET [hi] = %4 - 1 WHERE %4 >= 1 AND [tbl] = %2 AND [lo] = %5 AND [lo] < %4 AND [hi] >= %4; "
               // or the whole range when it starts at k
               "DELETE FROM [%1] WHERE %4 >= 1 AND [tbl] = %2 AND [lo] = %4; "
               // a new highest key leaves the numbers between the old top and it free
               "INSERT INTO [%1] ([tbl], [lo], [hi]) SELECT %2, [top] + 1, %4 - 1 FROM ("
               "SELECT MAX(COALESCE((SELECT MAX([%7]) FROM [%3] WHERE [%7] < %4), 0), "
               "COALESCE((SELECT [hi] FROM [%1] WHERE [tbl] = %2 AND [lo] = %6), 0)) AS [top]) "
               "WHERE %4 > [top] + 1 AND NOT EXISTS (SELECT 1 FROM [%3] WHERE [%7] > %4); ")
        .arg(F, name, T, k, holder, topRange, K);
}

// ... and when the key `k` ("OLD.[key]") is given up.
QString freeKey(const TableDef &t, const QString &k)
{
    return QStringLiteral("INSERT INTO [%1] ([tbl], [lo], [hi]) SELECT '%2', %3, %3 WHERE %3 >= 1; ")
        .arg(QLatin1String(Table), t.name, k);
}

QStringList triggers(const TableDef &t)
{
    const QString newKey = QStringLiteral("NEW.[%1]").arg(t.keyField);
    const QString oldKey = QStringLiteral("OLD.[%1]").arg(t.keyField);
    return {
        QStringLiteral("CREATE TRIGGER [%1] AFTER INSERT ON [%2] BEGIN %3END")
            .arg(triggerName(t, "ins"), t.name, takeKey(t, newKey)),
        QStringLiteral("CREATE TRIGGER [%1] AFTER DELETE ON [%2] BEGIN %3END")
            .arg(triggerName(t, "del"), t.name, freeKey(t, oldKey)),
        QStringLiteral("CREATE TRIGGER [%1] AFTER UPDATE OF [%3] ON [%2] WHEN %4 IS NOT %5 BEGIN %6%7END")
            .arg(triggerName(t, "upd"), t.name, t.keyField, oldKey, newKey, freeKey(t, oldKey), takeKey(t, newKey)),
    };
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
    if (!c.query(QStringLiteral("SELECT [name] FROM [sqlite_master] WHERE [type] = 'trigger' AND [name] LIKE 'clinora_fk_*'"), present))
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
        && !c.execute(QStringLiteral("CREATE TABLE [%1] ([tbl] TEXT COLLATE BINARY NOT NULL, [lo] INTEGER NOT NULL, "
                                     "[hi] INTEGER NOT NULL, PRIMARY KEY ([tbl], [lo])) WITHOUT ROWID")
                          .arg(tableName())))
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
            if (!c.execute(QStringLiteral("DROP TRIGGER IF EXISTS [%1]").arg(n)))
                return false;
        if (!fill(c, t))
            return false;
        for (const QString &sql : triggers(t))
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
