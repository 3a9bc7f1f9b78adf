#pragma once

#include <QString>

// The record sources (archive SQL) of the generic pickers, which are given a table and its fields by
// name. Only plain names (a letter or "_", then letters, digits and "_") are written into a statement:
// any other name gives an empty source. Values are written as numbers or as quoted LIKE patterns.
namespace tablesources {

bool isPlainName(const QString &name);

// Every column of every row of `table`.
QString allRows(const QString &table);
// The rows whose `field` equals `number`.
QString rowsWhereEquals(const QString &table, const QString &field, qint64 number);
// The rows whose `field` begins with `text` (its pattern characters match themselves).
QString rowsWhereBeginsWith(const QString &table, const QString &field, const QString &text);

} // namespace tablesources
