#pragma once

#include "core/ChildTable.h"

#include <QList>
#include <functional>
#include <QVector>

class Connection;
struct ResultSet;

namespace forms {

// Writes a list's changes (ChildRows::changes) to its child table, inside the caller's transaction:
// removed rows first (deleted, or detached), then changed and attached ones, then new ones under the
// smallest free keys of the table (asked once, after the removals). Rows not changed are not touched; a
// changed row keeps its key and every field the list does not hold (its links). Every statement on a
// child row is issued by apply().
class ChildRowStore
{
public:
    ChildRowStore(Connection &connection, ChildTable table);

    const ChildTable &table() const { return m_table; }

    // Run by write() after each change it applied (an inserted row's key in `key`), inside the same
    // transaction: what goes with a child row elsewhere (a down payment's cash movement). False stops the
    // write as a refused statement does.
    std::function<bool(const ChildChange &)> afterChange;

    // The changes of the children of `parent`. False at the first statement refused (the caller's
    // transaction is then to be rolled back).
    bool write(qint32 parent, const QList<ChildChange> &changes);
    // The keys write() gave the inserted rows, in their order.
    const QVector<qint32> &insertedKeys() const { return m_inserted; }
    // The statements write() issued last (the key look-up included).
    int statements() const { return m_statements; }

    // One change of one child of `parent`, the insert's key in `change.key`.
    bool apply(qint32 parent, const ChildChange &change);

    // Every stored child of `parent`, each with all its fields, in key order.
    bool readAll(qint32 parent, ResultSet &rows);

    // The parent's cascade: every child of `parent` (and `condition`, a fixed SQL condition of the
    // table's own fields, when given) deleted.
    bool removeAll(qint32 parent, const QString &condition = {});

private:
    Connection &m_connection;
    ChildTable m_table;
    QVector<qint32> m_inserted;
    int m_statements = 0;
};

// `count` free keys of `table` in increasing order, the first the table's next key (fnNextKey) and each
// further one the smallest free key above the one before, so rows written with them take the keys
// fnNextKey would have given one by one. Inside the caller's transaction; empty when the table cannot be
// read.
QVector<qint32> fnFreeKeys(Connection &connection, const QString &table, int count);

} // namespace forms
