#include "accounting/PersonDownPayments.h"

#include "accounting/DownPaymentReceipts.h"
#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"
#include "archive/Transaction.h"

#include <QHash>
#include <QSet>

namespace accounting {

QList<DownPaymentValues> readDownPayments(Connection &c, const QString &where, const QVariantList &params, const QString &orderBy)
{
    QList<DownPaymentValues> out;
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT [IDAcconto], [dtData], [IDTipoPagamento], [dImporto], [sDescrizione], [sNote] "
                                "FROM [tblAcconti] WHERE ")
                     + where + QStringLiteral(" ORDER BY ") + orderBy,
                 rs, params))
        return out;
    out.reserve(rs.rows.size());
    for (const QVector<QVariant> &row : std::as_const(rs.rows)) {
        DownPaymentValues d;
        d.key = row.at(0).toInt();
        d.date = row.at(1).toDate();
        d.paymentTypeKey = row.at(2).toInt();
        d.amount = row.at(3).toDouble();
        d.description = row.at(4).toString();
        d.notes = row.at(5).toString();
        out << d;
    }
    return out;
}

QList<DownPaymentValues> readPersonDownPayments(Connection &c, qint32 person, bool invoiced)
{
    return readDownPayments(c, QStringLiteral("[IDAnagrafica] = ? AND [bFatturato] = %1").arg(invoiced ? QLatin1String("True") : QLatin1String("False")),
                            {person}, QStringLiteral("[dtData], [IDAcconto]"));
}

bool rewriteOpenDownPayments(Connection &c, qint32 person, const QList<DownPaymentValues> &downPayments, QDate *receiptDay)
{
    Transaction tx(c);
    if (!tx.isActive())
        return false;
    // What each stored open down payment keeps under the rewrite: the acknowledgement of a down-payment
    // document (so that it is not offered to a second one) and the cash movement of its receipt.
    struct Kept
    {
        qint32 acknowledged = 0;
        qint32 movement = 0;
    };
    QHash<qint32, Kept> stored;
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT [IDAcconto], [IDPerAcconto], [IDMovimentoCassa] FROM [tblAcconti] "
                                "WHERE [IDAnagrafica] = ? AND [bFatturato] = False"),
                 rs, {person}))
        return false;
    for (const QVector<QVariant> &row : std::as_const(rs.rows))
        stored.insert(row.at(0).toInt(), Kept{row.at(1).toInt(), row.at(2).toInt()});

    if (!c.execute(QStringLiteral("DELETE FROM [tblAcconti] WHERE [IDAnagrafica] = ? AND [bFatturato] = False"), {person}))
        return false;
    // A down payment taken off the person was never received: its receipt leaves the cash book.
    QSet<qint32> listed;
    for (const DownPaymentValues &d : downPayments)
        listed.insert(d.key);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        if (!listed.contains(it.key()) && !deleteDownPaymentReceipt(c, it.value().movement))
            return false;

    const QString insert = QStringLiteral(
        "INSERT INTO [tblAcconti] ([IDAcconto], [dtData], [IDTipoPagamento], [dImporto], [sDescrizione], [sNote], "
        "[IDAnagrafica], [IDDocumentoFiscale], [IDPerAcconto], [IDMovimentoCassa]) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?)");
    for (const DownPaymentValues &d : downPayments) {
        // A listed down payment keeps its key; a new one takes the smallest free key.
        const bool known = d.key > 0 && stored.contains(d.key);
        const qint32 key = known ? d.key : fnNextKey(c, QStringLiteral("tblAcconti"));
        if (key <= 0)
            return false;
        const Kept kept = stored.value(d.key);
        const QVariant date = d.date.isValid() ? QVariant(d.date) : QVariant();
        if (!c.execute(insert, {key, date, d.paymentTypeKey, d.amount, d.description, d.notes, person, kept.acknowledged,
                                known ? kept.movement : 0}))
            return false;
        if (known) {
            if (!updateDownPaymentReceipt(c, kept.movement, d, person))
                return false;
        } else {
            if (writeDownPaymentReceipt(c, d, {key, person, 0}) <= 0)
                return false;
            if (receiptDay)
                *receiptDay = d.date;
        }
    }
    return tx.commit();
}

} // namespace accounting
