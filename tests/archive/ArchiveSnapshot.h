#pragma once

#include "archive/Connection.h"
#include "archive/Schema.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QtTest>

#include <algorithm>

// The rows of some tables of an archive, read before a save and again after it: a save that fails part
// way must leave every table exactly as it was. firstDifference() names the table and the first row that
// is not the same, so a failing comparison says where the archive changed.
namespace archivetest {

using Rows = QList<QVariantList>;
using TableRows = QHash<QString, Rows>;

inline QString rowText(const QVariantList &row)
{
    QStringList cells;
    for (const QVariant &v : row)
        cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    return QLatin1Char('(') + cells.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Every row of a table ordered by its key; a table without a key in the schema (such as the archive's
// own free-key ranges) is ordered by the text of its rows. Empty when the table cannot be read.
inline Rows tableRows(Connection &c, const QString &table)
{
    const TableDef *def = c.tableDef(table);
    const QString key = def ? def->keyField : QString();
    ResultSet rs;
    const QString sql = key.isEmpty() ? QStringLiteral("SELECT * FROM [%1]").arg(table)
                                      : QStringLiteral("SELECT * FROM [%1] ORDER BY [%2]").arg(table, key);
    if (!c.query(sql, rs))
        return {};
    Rows rows;
    rows.reserve(rs.rows.size());
    for (const auto &r : std::as_const(rs.rows))
        rows << QVariantList(r.begin(), r.end());
    if (key.isEmpty())
        std::sort(rows.begin(), rows.end(),
                  [](const QVariantList &a, const QVariantList &b) { return rowText(a) < rowText(b); });
    return rows;
}

// The rows of the named tables.
inline TableRows archiveRows(Connection &c, const QStringList &tables)
{
    TableRows all;
    for (const QString &t : tables)
        all.insert(t, tableRows(c, t));
    return all;
}

// The rows of every table of the archive's schema.
inline TableRows archiveRows(Connection &c)
{
    QStringList tables;
    for (const TableDef &t : schema::archiveTables())
        tables << t.name;
    return archiveRows(c, tables);
}

// Empty when both hold the same tables with the same rows; otherwise the first table (in name order)
// that differs and its first differing row.
inline QString firstDifference(const TableRows &actual, const TableRows &expected)
{
    if (actual == expected)
        return {};
    QStringList tables = actual.keys();
    for (const QString &t : expected.keys())
        if (!tables.contains(t))
            tables << t;
    std::sort(tables.begin(), tables.end());
    for (const QString &t : std::as_const(tables)) {
        if (!actual.contains(t))
            return QStringLiteral("%1: not read").arg(t);
        if (!expected.contains(t))
            return QStringLiteral("%1: not expected").arg(t);
        const Rows &a = actual[t];
        const Rows &e = expected[t];
        if (a == e)
            continue;
        const qsizetype common = std::min(a.size(), e.size());
        for (qsizetype i = 0; i < common; ++i)
            if (a[i] != e[i])
                return QStringLiteral("%1: row %2 is %3, expected %4").arg(t).arg(i + 1).arg(rowText(a[i]), rowText(e[i]));
        if (a.size() > e.size())
            return QStringLiteral("%1: %2 rows, expected %3; first extra row %4").arg(t).arg(a.size()).arg(e.size()).arg(rowText(a[common]));
        return QStringLiteral("%1: %2 rows, expected %3; first missing row %4").arg(t).arg(a.size()).arg(e.size()).arg(rowText(e[common]));
    }
    return QStringLiteral("the archive differs");
}

} // namespace archivetest

// Fails the test unless the two snapshots are the same, naming the table and row that differ.
#define QVERIFY_SAME_ROWS(actual, expected)                                                         \
    do {                                                                                            \
        const QString difference_ = archivetest::firstDifference((actual), (expected));             \
        QVERIFY2(difference_.isEmpty(), qPrintable(difference_));                                   \
    } while (false)

// The same, with where the comparison was made (e.g. the statement a fault was armed at).
#define QVERIFY_SAME_ROWS_AT(actual, expected, where)                                               \
    do {                                                                                            \
        const QString difference_ = archivetest::firstDifference((actual), (expected));             \
        QVERIFY2(difference_.isEmpty(), qPrintable(QString(where) + QStringLiteral(": ") + difference_)); \
    } while (false)
