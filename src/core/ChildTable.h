#pragma once

#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>

namespace forms {

// The archive's side of a list of child rows: the child table, its key and its field holding the
// parent's key, and the fields an entry gives (ChildColumns::values, in this order).
struct ChildTable
{
    QString table;                 // "tblDiario"
    QString keyField;              // "IDDiario"
    QString parentField;           // "IDCartellaClinica"
    QStringList fields;            // the entry's fields, neither the key nor the parent's
    QVariantHash newRowValues;     // written with every new row besides the entry's ("bFatturato" false)
    // A removed row is deleted; with `detach` set it stays, given these values instead (its parent field
    // among them: a document's down payment let go, open again for the person).
    QVariantHash detach;
};

// One change of a list since it was read, as the store writes it: `before` the values read (removed,
// updated), `after` the values listed (inserted, updated, attached), both in ChildTable::fields order.
struct ChildChange
{
    enum class Kind {
        Insert, // a row not stored yet: written under a new key
        Update, // a stored row whose values changed: its changed fields written, its key and links kept
        Remove, // a stored row no longer listed: deleted (or detached)
        Attach, // a stored row of another parent (or none) now listed here: its fields and parent written
    };
    Kind kind = Kind::Insert;
    qint32 key = 0;
    QVariantList before;
    QVariantList after;
};

} // namespace forms
