#pragma once

#include "archive/Schema.h"

#include <QList>
#include <QString>

class Connection;

// Brings a stored archive up to its declared tables: what an older archive lacks is added, nothing
// stored is changed or dropped.
namespace archive {

struct SchemaUpdateResult
{
    bool ok = true;
    QStringList tablesCreated;
    QStringList columnsAdded; // "table.field"
    QStringList indexesCreated;
    QString errorText;        // the engine's text when !ok
};

// In one transaction: creates the missing tables and indexes, and adds the columns a table lacks, with
// the default a new row takes. The engine's own storage is migrated first (Connection::migrateStorage).
// On failure the archive is left as it was.
SchemaUpdateResult updateSchema(Connection &connection, const QList<TableDef> &tables);

// In one transaction: adds each row of `rows` whose key (its first field) its table does not hold;
// rows that are there are left as they are. The number of rows added, -1 on failure (nothing added).
int addMissingRows(Connection &connection, const QList<SeedRows> &rows);

} // namespace archive
