#pragma once
// Reading the print archive back in tests.

#include "archive/Archive.h"
#include "reports/driver/PrintStaging.h"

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

} // namespace reporttest
