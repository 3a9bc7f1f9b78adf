#pragma once

#include "accounting/DownPaymentValues.h"
#include "ui/forms/ChildRowPanel.h"

#include <QHash>
#include <QString>

namespace accounting {

// The down payments a window edits — a person's not yet invoiced, the ones a document settles — as child
// rows shown in the window's panel, one item per down payment; frmAcconto is the editor of its buttons.
class DownPaymentRows : public forms::ChildRowList<DownPaymentValues>
{
public:
    enum Column { Key, Date, TypeKey, Type, Amount, Description, Notes, ColumnCount };

    // Sets up the panel's list (its columns, the hidden ones).
    explicit DownPaymentRows(forms::ChildRowPanel *panel);

    // The captions of the shown columns.
    void setHeaderTexts(const QString &date, const QString &type, const QString &amount, const QString &description,
                        const QString &notes = QString());
    // The names shown for the payment types, by key (the list shown again).
    void setPaymentTypes(const QHash<qint32, QString> &names);

    const QList<DownPaymentValues> &values() const { return rows().entries(); }

private:
    QHash<qint32, QString> m_paymentTypes;
};

} // namespace accounting
