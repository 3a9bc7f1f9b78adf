#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The archive's tables declared once, as data. Each engine generates its DDL from these declarations
// (see SqlDialect), the schema update creates what is missing from them, and the record sets take the
// key field and the kind of every field from them.

#include "base/FieldKind.h"

struct FieldDef
{
    QString name;
    FieldKind kind = FieldKind::Text;
    int width = 0; // text width; 0 for the other kinds
};

struct IndexDef
{
    QString name;
    QStringList fields;
    bool unique = false;
};

struct TableDef
{
    QString name;
    QString keyField;       // the key; empty when the table has none
    QList<FieldDef> fields; // in stored order, the key first
    QList<IndexDef> indexes; // besides "PrimaryKey" on the key, which every keyed table has
    // Rows are only ever added: the engine refuses to change or delete them (SqlDialect::appendOnlyGuards),
    // and the free-key bookkeeping leaves the table alone (its keys only grow).
    bool appendOnly = false;

    const FieldDef *field(const QString &name) const; // found without letter case; null when absent
    int fieldIndex(const QString &name) const;        // -1 when absent
};

// Rows that come with a fresh archive for one table: the field names and the values, row by row.
struct SeedRows
{
    QString table;
    QStringList fields;
    QList<QVariantList> rows;
};

namespace schema {

// The print of a fiscal document: the slots of its VAT per rate (IVA1... to IVA5...) and of the
// wordings it carries (Dicitura1 to Dicitura4) in the print archive's tblDocumentiFiscali.
inline constexpr int DocumentVatSlots = 5;
inline constexpr int DocumentWordingSlots = 4;

// The table of the archive's activity register (archive/AuditTrail.h).
inline constexpr auto AuditTable = "tblRegistroAttivita";

// The tables of the practice archive: the 26 of the practice, the 3 of the health-expense transmission,
// the 3 of recalls and reminders and the activity register.
const QList<TableDef> &archiveTables();

// The tables of the print archive (plain field names, `ID` first).
const QList<TableDef> &printTables();

// Looks a table up by name (without letter case) in a list; null when absent.
const TableDef *findTable(const QList<TableDef> &tables, const QString &name);

// The rows that a fresh archive holds besides the municipalities (categories, document types, payment
// types, VAT rates, units, titles). The practice row of tblAzienda is made by the archive creation.
const QList<SeedRows> &seedRows();

// The rows of seedRows() that came later: the schema update adds each to an older archive whose table
// has no row with its key (the first field), and never changes a row that is there.
const QList<SeedRows> &rowsAddedByUpdate();

} // namespace schema
