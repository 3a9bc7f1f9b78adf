#pragma once
// Reading the print archive back in tests.

#include "archive/Archive.h"
#include "reports/driver/PrintStaging.h"

#include <QHash>
#include <QList>
#include <QVariantHash>

namespace reporttest {

// The rows of a print table, in staging order.
inline QList<QVariantHash> stagedRows(const QString &table)
{
    QList<QVariantHash> out;
    auto open = archive::openPrintArchive();
    if (!open.connection)
        return out;
    ResultSet rs;
    if (!open.connection->query(reports::fnPrintTableSource(table), rs))
        return out;
    for (const auto &values : rs.rows) {
        QVariantHash row;
        for (int c = 0; c < rs.columns.size(); ++c)
            row.insert(rs.columns[c].name, values[c]);
        out << row;
    }
    return out;
}

// The print archive empties its tables when a job ends; a test's preview handler keeps what the job
// read with keepPrintedRows(), and printedRows() gives it back after the job: the rows of `table` at the
// last preview.
inline QHash<QString, QList<QVariantHash>> &keptRows()
{
    static QHash<QString, QList<QVariantHash>> rows;
    return rows;
}

inline void keepPrintedRows()
{
    keptRows().clear();
    for (const TableDef &t : schema::printTables())
        keptRows().insert(t.name.toLower(), stagedRows(t.name));
}

inline void forgetPrintedRows() { keptRows().clear(); }

inline QList<QVariantHash> printedRows(const QString &table) { return keptRows().value(table.toLower()); }

} // namespace reporttest
