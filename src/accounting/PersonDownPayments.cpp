#include "accounting/PersonDownPayments.h"

#include "accounting/DownPaymentReceipts.h"
#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"
#include "archive/Transaction.h"
#include "core/ChildRowStore.h"

#include <algorithm>

#include <QHash>
#include <QSet>

namespace accounting {

QList<DownPaymentValues> readDownPayments(Connection &c, const QString &where, const QVariantList &params, const QString &orderBy,
                                          bool *ok)
{
    QList<DownPaymentValues> out;
    ResultSet rs;
    const bool read = c.query(QStringLiteral("SELECT [IDAcconto], [dtData], [IDTipoPagamento], [dImporto], [sDescrizione], [sNote] "
                                             "FROM [tblAcconti] WHERE ")
                                  + where + QStringLiteral(" ORDER BY ") + orderBy,
                              rs, params);
    if (ok)
        *ok = read;
    if (!read)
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

forms::ChildTable personDownPaymentTable()
{
    forms::ChildTable t;
    t.table = QStringLiteral("tblAcconti");
    t.keyField = QStringLiteral("IDAcconto");
    t.parentField = QStringLiteral("IDAnagrafica");
    t.fields = {QStringLiteral("dtData"), QStringLiteral("IDTipoPagamento"), QStringLiteral("dImporto"),
                QStringLiteral("sDescrizione"), QStringLiteral("sNote")};
    t.newRowValues = {{QStringLiteral("IDDocumentoFiscale"), 0}, {QStringLiteral("IDPerAcconto"), 0},
                      {QStringLiteral("IDMovimentoCassa"), 0}};
    return t;
}

forms::ChildColumns<DownPaymentValues> downPaymentColumns()
{
    forms::ChildColumns<DownPaymentValues> c;
    c.key = [](const DownPaymentValues &d) { return d.key; };
    c.setKey = [](DownPaymentValues &d, qint32 key) { d.key = key; };
    c.rowKey = [](DownPaymentValues &d) -> QString & { return d.rowKey; };
    c.values = [](const DownPaymentValues &d) {
        return QVariantList{d.date.isValid() ? QVariant(d.date) : QVariant(), d.paymentTypeKey, d.amount, d.description, d.notes};
    };
    return c;
}

namespace {

DownPaymentValues downPaymentOf(const forms::ChildChange &change)
{
    DownPaymentValues d;
    d.key = change.key;
    d.date = change.after.value(0).toDate();
    d.paymentTypeKey = change.after.value(1).toInt();
    d.amount = change.after.value(2).toDouble();
    d.description = change.after.value(3).toString();
    d.notes = change.after.value(4).toString();
    return d;
}

} // namespace

bool writeOpenDownPayments(Connection &c, qint32 person, const QList<forms::ChildChange> &changes, QDate *receiptDay)
{
    if (changes.isEmpty())
        return true;
    Transaction tx(c);
    if (!tx.isActive())
        return false;
    // The cash movements of the receipts of the stored ones the changes name.
    QHash<qint32, qint32> movements;
    const bool stored = std::any_of(changes.cbegin(), changes.cend(),
                                    [](const forms::ChildChange &ch) { return ch.kind != forms::ChildChange::Kind::Insert; });
    if (stored) {
        ResultSet rs;
        if (!c.query(QStringLiteral("SELECT [IDAcconto], [IDMovimentoCassa] FROM [tblAcconti] "
                                    "WHERE [IDAnagrafica] = ? AND [bFatturato] = False"),
                     rs, {person}))
            return false;
        for (const QVector<QVariant> &row : std::as_const(rs.rows))
            movements.insert(row.at(0).toInt(), row.at(1).toInt());
    }
    forms::ChildRowStore store(c, personDownPaymentTable());
    store.afterChange = [&](const forms::ChildChange &ch) {
        switch (ch.kind) {
        case forms::ChildChange::Kind::Remove:
            // A down payment taken off the person was never received: its receipt leaves the cash book.
            return deleteDownPaymentReceipt(c, movements.value(ch.key));
        case forms::ChildChange::Kind::Update:
            return updateDownPaymentReceipt(c, movements.value(ch.key), downPaymentOf(ch), person);
        case forms::ChildChange::Kind::Insert: {
            const DownPaymentValues d = downPaymentOf(ch);
            if (writeDownPaymentReceipt(c, d, {ch.key, person, 0}) <= 0)
                return false;
            if (receiptDay)
                *receiptDay = d.date;
            return true;
        }
        case forms::ChildChange::Kind::Attach:
            return false; // another person's down payment is never taken over
        }
        return false;
    };
    return store.write(person, changes) && tx.commit();
}

bool rewriteOpenDownPayments(Connection &c, qint32 person, const QList<DownPaymentValues> &downPayments, QDate *receiptDay)
{
    Transaction tx(c);
    if (!tx.isActive())
        return false;
    bool ok = false;
    const QList<DownPaymentValues> stored = readDownPayments(c, QStringLiteral("[IDAnagrafica] = ? AND [bFatturato] = False"), {person},
                                                             QStringLiteral("[dtData], [IDAcconto]"), &ok);
    return ok && writeOpenDownPayments(c, person, forms::changesTo(downPaymentColumns(), stored, downPayments), receiptDay)
           && tx.commit();
}

} // namespace accounting
