#include "accounting/DownPaymentReceipts.h"

#include "accounting/CashMovements.h"
#include "archive/Connection.h"

namespace accounting {

QString downPaymentReceiptText(qint32 downPayment)
{
    return QStringLiteral("Acconto n. ") + QString::number(downPayment);
}

qint32 writeDownPaymentReceipt(Connection &c, const DownPaymentValues &v, const DownPaymentReceipt &r, QString *errorText)
{
    CashMovement m;
    m.date = v.date;
    m.personKey = r.person;
    m.description = downPaymentReceiptText(r.downPayment);
    m.paymentTypeKey = v.paymentTypeKey;
    m.credit = v.amount;
    m.userKey = r.collaborator;
    if (!writeCashMovement(c, m, errorText))
        return 0;
    if (!c.execute(QStringLiteral("UPDATE [tblAcconti] SET [IDMovimentoCassa] = ? WHERE [IDAcconto] = ?"), {m.key, r.downPayment})) {
        if (errorText)
            *errorText = c.lastErrorText();
        return 0;
    }
    return m.key;
}

bool updateDownPaymentReceipt(Connection &c, qint32 movement, const DownPaymentValues &v, qint32 person)
{
    if (movement <= 0)
        return true;
    return c.execute(QStringLiteral("UPDATE [tblMovimentiCassa] SET [dtData] = ?, [IDTipoPagamento] = ?, [dAvere] = ?, "
                                    "[IDAnagrafica] = ? WHERE [IDMovimentoCassa] = ?"),
                     {v.date.isValid() ? QVariant(v.date) : QVariant(), v.paymentTypeKey, v.amount, person, movement});
}

bool deleteDownPaymentReceipt(Connection &c, qint32 movement)
{
    if (movement <= 0)
        return true;
    return c.execute(QStringLiteral("DELETE FROM [tblMovimentiCassa] WHERE [IDMovimentoCassa] = ?"), {movement});
}

} // namespace accounting
