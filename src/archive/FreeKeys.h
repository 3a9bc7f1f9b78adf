#pragma once

#include "archive/Schema.h"

#include <QList>
#include <QString>

class Connection;

// The free keys of the archive's keyed tables, kept by the archive itself so that the next key is found
// in constant time whatever the size of the table.
//
// For each table, one table of the engine holds the positive numbers below the table's highest key (or
// freed above it) that are not keys, as disjoint ranges; triggers on the table keep it exact on every
// insert, delete and key change, whoever writes (the program, another workstation, the engine's shell).
// The smallest free key is then the lowest start of a range, or the highest key plus one when there is
// no range. The engine's table is not one of the practice's tables: it never shows in table lists.
namespace freekeys {

// The engine table that holds the ranges.
QString tableName();
// True for the tables this module keeps (listing the practice's tables leaves them out).
bool isInternalTable(const QString &name);

// Creates the engine table and the triggers of every keyed table of `tables` that lacks them, filling
// the ranges from the keys already stored (once, at creation or migration), in one transaction (a
// savepoint inside the caller's). Tables already kept are checked and left alone. False on error, and
// then nothing changed. The triggers are written by the engine's dialect (SqlDialect::freeKeyTriggers); an
// engine whose dialect writes none keeps nothing, and true is answered.
bool install(Connection &connection, const QList<TableDef> &tables);

// The smallest free positive key of `table`, read from the kept ranges; -1 when the table is not kept
// (the caller then computes it from the table), 0 on a read error.
qint64 next(Connection &connection, const TableDef &table);

} // namespace freekeys
