#pragma once

#include "archive/Connection.h"

#include <QDate>
#include <QString>

class DataSource;

// Connects `source` to the configured archive (archive::configure), sets its record source
// to `source`, or `source` + " ORDER BY " + `order` when an order is given, and refreshes it. Any error
// returns false; nothing is shown.
bool fnSetRecordSource(DataSource &dataSource, const QString &source, const QString &order = QString());

// The SELECT a list of `source` (a table name, or a SELECT of every column) needs for fnFillComboFromRows: only
// the key, the display fields and the filter field, in place of every column (a person's row is some
// seventy columns, of which a combo shows two). A source naming its own columns is given back as it is.
QString fnListColumnsSource(const QString &source, const QString &keyField, const QString &displayFields,
                            const QString &filterField = QString());

// The smallest positive number that is not yet a key of `table` (`index` is always "PrimaryKey"), in
// constant time on the practice's tables (their free keys are kept by the archive: archive/FreeKeys.h).
// Call it inside the save's transaction, which holds the archive's write lock, so that no other
// workstation takes the same key before the row is written. 0 when the table cannot be read, and then
// the caller must not write.
qint32 fnNextKey(Connection &connection, const QString &table, const QString &index = QStringLiteral("PrimaryKey"));
// The same on the practice archive.
qint32 fnNextKey(const QString &table, const QString &index = QStringLiteral("PrimaryKey"));

// "True" when a row of the data source matches `criterion` (the last one becomes current), else "".
QString fnFindRecord(DataSource &dataSource, const QString &criterion);

// -2 first, -1 previous, 1 next, 2 last; other values move nothing. Never leaves the set without a current
// row while it has rows.
void fnMoveRecord(DataSource &dataSource, int direction);

// The text with every single quote doubled, for use between single quotes.
QString fnSqlText(const QString &text);

// fnSqlText, and the pattern characters of LIKE (* ? # [) written so that they match themselves: for a
// typed text searched with " LIKE '" + fnSqlLike(text) + "*'".
QString fnSqlLike(const QString &text);

// "#mm/dd/yyyy#", the date literal of the archive's SQL.
QString fnSqlDate(const QDate &date);

// Start-up: creates every table, column and index of the schema that the archive lacks (archive::
// updateSchema); what is stored is left untouched. Never fails the start.
void fnUpdateSchema();

enum class CleanResult {
    Cleaned,        // incomplete rows removed (or nothing to do)
    ArchiveMissing, // DatabaseFile does not exist: the start-up must report it and end
    OpenFailed,     // the archive exists but cannot be opened (wrong password, corrupt, ...)
};

// Start-up: removes people without a surname and price-list items without a description.
// `errorText` receives the message for OpenFailed.
CleanResult fnCleanArchive(QString *errorText = nullptr);
