#include "accounting/PersonDownPayments.h"

#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"
#include "archive/Transaction.h"

#include <QHash>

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

bool rewriteOpenDownPayments(Connection &c, qint32 person, const QList<DownPaymentValues> &downPayments)
{
    Transaction tx(c);
    if (!tx.isActive())
        return false;
    // A down payment a down-payment document acknowledged keeps that acknowledgement under its new key,
    // so that it is not offered to a second one.
    QHash<qint32, qint32> acknowledged;
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT [IDAcconto], [IDPerAcconto] FROM [tblAcconti] "
                                "WHERE [IDAnagrafica] = ? AND [bFatturato] = False AND [IDPerAcconto] <> 0"),
                 rs, {person}))
        return false;
    for (const QVector<QVariant> &row : std::as_const(rs.rows))
        acknowledged.insert(row.at(0).toInt(), row.at(1).toInt());

    if (!c.execute(QStringLiteral("DELETE FROM [tblAcconti] WHERE [IDAnagrafica] = ? AND [bFatturato] = False"), {person}))
        return false;
    const QString insert = QStringLiteral(
        "INSERT INTO [tblAcconti] ([IDAcconto], [dtData], [IDTipoPagamento], [dImporto], [sDescrizione], [sNote], "
        "[IDAnagrafica], [IDDocumentoFiscale], [IDPerAcconto]) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)");
    for (const DownPaymentValues &d : downPayments) {
        const qint32 key = fnNextKey(c, QStringLiteral("tblAcconti"));
        if (key <= 0)
            return false;
        const QVariant date = d.date.isValid() ? QVariant(d.date) : QVariant();
        if (!c.execute(insert, {key, date, d.paymentTypeKey, d.amount, d.description, d.notes, person,
                                acknowledged.value(d.key, 0)}))
            return false;
    }
    return tx.commit();
}

} // namespace accounting
