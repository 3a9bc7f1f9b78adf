#pragma once

#include "accounting/DownPaymentValues.h"

#include <QHash>
#include <QList>
#include <QString>

class QTreeWidget;

namespace accounting {

// The down payments a window edits — a person's not yet invoiced, the ones a document settles — as a
// working copy shown in the window's list, one item per down payment in the copy's order. Each down
// payment carries the list key of its item (DownPaymentValues::rowKey), so the values the down payment
// dialog hands back find their row again.
class DownPaymentList
{
public:
    enum Column { Key, Date, TypeKey, Type, Amount, Description, Notes, ColumnCount };

    // Sets up `view` (its columns, the hidden ones, single selection); the window builds and places it.
    explicit DownPaymentList(QTreeWidget *view);

    QTreeWidget *view() const { return m_view; }
    // The captions of the shown columns.
    void setHeaderTexts(const QString &date, const QString &type, const QString &amount, const QString &description,
                        const QString &notes = QString());
    // The names shown for the payment types, by key.
    void setPaymentTypes(const QHash<qint32, QString> &names) { m_paymentTypes = names; }

    const QList<DownPaymentValues> &values() const { return m_values; }
    bool isEmpty() const { return m_values.isEmpty(); }
    // Replaces the copy (each down payment given a key of its own in the list) and shows it.
    void setValues(const QList<DownPaymentValues> &values);
    void clear() { setValues({}); }

    // The dialog's values: without a row key a new down payment at the end, else the one with that key
    // replaced. False when no down payment has the key.
    bool take(const DownPaymentValues &values);
    // The row of the list's current item; -1 when there is none.
    int currentRow() const;
    // Removes the current item's down payment; false when there is none.
    bool removeCurrent();

    // Shows the copy again (after the payment types' names changed, say).
    void refresh();

private:
    // An item for `d` at the end of the list, `d` given its list key; false when no key is left.
    bool addItem(DownPaymentValues &d);

    QTreeWidget *m_view;
    QList<DownPaymentValues> m_values;
    QHash<qint32, QString> m_paymentTypes;
};

} // namespace accounting
