#include "accounting/ui/DownPaymentList.h"

#include "base/Values.h"
#include "ui/pickers/ListHelpers.h"

#include <QTreeWidget>

#include <algorithm>

namespace accounting {

DownPaymentList::DownPaymentList(QTreeWidget *view) : m_view(view)
{
    m_view->setRootIsDecorated(false);
    m_view->setColumnCount(ColumnCount);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c : {Key, TypeKey, Notes})
        m_view->setColumnHidden(c, true);
}

void DownPaymentList::setHeaderTexts(const QString &date, const QString &type, const QString &amount, const QString &description,
                                     const QString &notes)
{
    m_view->setHeaderLabels({QString(), date, QString(), type, amount, description, notes});
    m_view->headerItem()->setTextAlignment(Date, Qt::AlignCenter);
    m_view->headerItem()->setTextAlignment(Amount, Qt::AlignRight | Qt::AlignVCenter);
}

void DownPaymentList::setValues(const QList<DownPaymentValues> &values)
{
    m_values = values;
    m_view->clear();
    for (DownPaymentValues &d : m_values)
        addItem(d);
    refresh();
}

bool DownPaymentList::addItem(DownPaymentValues &d)
{
    d.rowKey = fnListKey(m_view, QStringLiteral("ITM"), QStringLiteral("01"), d.key);
    if (d.rowKey.isEmpty())
        return false;
    fnSetItemKey(new QTreeWidgetItem(m_view), d.rowKey);
    return true;
}

bool DownPaymentList::take(const DownPaymentValues &values)
{
    DownPaymentValues d = values;
    if (d.rowKey.isEmpty()) {
        if (!addItem(d))
            return false;
        m_values.append(d);
    } else {
        const auto it = std::find_if(m_values.begin(), m_values.end(), [&d](const DownPaymentValues &v) { return v.rowKey == d.rowKey; });
        if (it == m_values.end())
            return false;
        *it = d;
    }
    refresh();
    return true;
}

int DownPaymentList::currentRow() const
{
    const int row = m_view->indexOfTopLevelItem(m_view->currentItem());
    return row >= 0 && row < m_values.size() ? row : -1;
}

bool DownPaymentList::removeCurrent()
{
    const int row = currentRow();
    if (row < 0)
        return false;
    m_values.removeAt(row);
    delete m_view->takeTopLevelItem(row);
    refresh();
    return true;
}

void DownPaymentList::refresh()
{
    while (m_view->topLevelItemCount() > m_values.size())
        delete m_view->takeTopLevelItem(m_view->topLevelItemCount() - 1);
    for (int i = 0; i < m_values.size(); ++i) {
        const DownPaymentValues &d = m_values.at(i);
        QTreeWidgetItem *item = m_view->topLevelItem(i);
        if (!item)
            item = new QTreeWidgetItem(m_view);
        fnSetItemKey(item, d.rowKey);
        item->setText(Key, QString::number(d.key));
        item->setText(Date, values::formatDate(d.date));
        item->setText(TypeKey, QString::number(d.paymentTypeKey));
        item->setText(Type, m_paymentTypes.value(d.paymentTypeKey));
        item->setText(Amount, values::formatAmount(d.amount));
        item->setText(Description, d.description);
        item->setText(Notes, d.notes);
        item->setTextAlignment(Date, Qt::AlignCenter);
        item->setTextAlignment(Amount, Qt::AlignRight | Qt::AlignVCenter);
    }
}

} // namespace accounting
