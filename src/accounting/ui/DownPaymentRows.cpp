#include "accounting/ui/DownPaymentRows.h"

#include "accounting/PersonDownPayments.h"
#include "base/Values.h"
#include "ui/WindowManager.h"

#include <QTreeWidget>

namespace accounting {

DownPaymentRows::DownPaymentRows(forms::ChildRowPanel *panel) : ChildRowList(panel, downPaymentColumns())
{
    QTreeWidget *view = panel->view();
    view->setColumnCount(ColumnCount);
    for (int c : {Key, TypeKey, Notes})
        view->setColumnHidden(c, true);
    panel->setColumnAlignment(Date, Qt::AlignCenter);
    panel->setColumnAlignment(Amount, Qt::AlignRight | Qt::AlignVCenter);
    cells = [this](const DownPaymentValues &d) {
        return QStringList{QString::number(d.key), values::formatDate(d.date), QString::number(d.paymentTypeKey),
                           m_paymentTypes.value(d.paymentTypeKey), values::formatAmount(d.amount), d.description, d.notes};
    };
    editor = [](QWidget *parent, const DownPaymentValues &d) -> std::optional<DownPaymentValues> {
        const QVariant confirmed = WindowManager::instance().fnOpenDialog(QStringLiteral("frmAcconto"), parent, QVariant::fromValue(d));
        if (!confirmed.isValid())
            return std::nullopt;
        DownPaymentValues changed = confirmed.value<DownPaymentValues>();
        changed.key = d.key;
        return changed;
    };
}

void DownPaymentRows::setHeaderTexts(const QString &date, const QString &type, const QString &amount, const QString &description,
                                     const QString &notes)
{
    QTreeWidget *view = panel()->view();
    view->setHeaderLabels({QString(), date, QString(), type, amount, description, notes});
    view->headerItem()->setTextAlignment(Date, Qt::AlignCenter);
    view->headerItem()->setTextAlignment(Amount, Qt::AlignRight | Qt::AlignVCenter);
}

void DownPaymentRows::setPaymentTypes(const QHash<qint32, QString> &names)
{
    m_paymentTypes = names;
    fill();
}

} // namespace accounting
