#pragma once

#include "archive/Connection.h"
#include "core/ChildRowStore.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

namespace forms {

// The working copy of the child rows of one parent row (a macro's items) over any child table: read from
// the child table, changed in memory while the window edits, and written back by the save's detail hook
// inside its transaction by difference through ChildRowStore — rows unchanged untouched, changed rows
// updated in place, removed rows deleted, new rows under the smallest free keys. Values are kept per
// field of the child table's declaration, typed as the archive reads them (QString, double, int, QDate,
// bool).
class DetailRows
{
public:
    // `table` is the child table, `parentField` its field holding the parent's key.
    DetailRows(const QString &table, const QString &parentField);

    const QString &table() const { return m_table; }
    const QString &parentField() const { return m_parentField; }
    // The child table's key field (known after the first load).
    const QString &keyField() const { return m_keyField; }
    // The kind of a field of the child table (known after the first load); Text for an unknown one.
    FieldKind fieldKind(const QString &field) const;

    // Reads the children of `parentKey` in key order (an empty copy when the parent key is 0).
    // False when the table cannot be read (the copy is then empty).
    bool load(Connection &connection, qint32 parentKey);
    void clear();

    int count() const { return int(m_rows.size()); }
    // A field of a row (without letter case); a null QVariant for an unknown field or row.
    QVariant value(int row, const QString &field) const;
    void setValue(int row, const QString &field, const QVariant &value);
    // Adds an empty row (no key) and returns its index.
    int append();
    void remove(int row);

    // The copy was changed since the last load.
    bool isModified() const { return m_modified; }

    // Inside the caller's transaction: writes what changed since the load (ChildRowStore). False at the
    // first failing statement. Once the caller commits, the copy holds the keys written.
    bool write(Connection &connection, qint32 parentKey);
    // Inside the caller's transaction: deletes the stored children of `parentKey` (the parent's cascade).
    bool removeStored(Connection &connection, qint32 parentKey) const;

private:
    const TableDef *definition(Connection &connection);
    int column(const QString &field) const;
    // The copy as stored: what the next write compares with.
    void markStored();
    // A row's values but its key and parent, in field order.
    QVariantList writtenValues(const QVector<QVariant> &row) const;

    QString m_table;
    QString m_parentField;
    QStringList m_fields; // the child table's fields, in stored order
    QVector<FieldKind> m_kinds;
    QString m_keyField;
    QVector<QVector<QVariant>> m_rows;
    QHash<qint32, QVariantList> m_stored; // stored key -> its values as read
    QList<qint32> m_storedOrder;
    bool m_modified = false;
};

} // namespace forms
