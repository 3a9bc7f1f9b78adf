#include "accounting/sistemats/TransmissionPlan.h"

#include "accounting/documents/DocumentTotals.h"
#include "archive/Connection.h"

#include <QSet>

namespace sistemats {

bool SentHistory::read(Connection &c, int year, SentHistory &out, QString *errorText)
{
    out = {};
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT [s].[IDInvioTS], [i].[dtDataInvio], [i].[sProtocollo], [s].[IDDocumentoFiscale], "
                                "[s].[sOperazione], [s].[sHash], [s].[sPartitaIVA], [s].[dtDataEmissione], [s].[lDispositivo], "
                                "[s].[sNumDocumento], [s].[dtDataPagamento], [s].[sTipoSpesa], [s].[dImporto], [s].[sIntestatario], "
                                "[s].[IDDocumentoInviatoTS] "
                                "FROM [tblDocumentiInviatiTS] AS [s] INNER JOIN [tblInviiTS] AS [i] ON [i].[IDInvioTS] = [s].[IDInvioTS] "
                                "WHERE [i].[lAnno] = ? ORDER BY [i].[dtDataInvio], [s].[IDInvioTS], [s].[IDDocumentoInviatoTS]"),
                 rs, {year})) {
        if (errorText)
            *errorText = c.lastErrorText();
        return false;
    }
    for (const auto &row : std::as_const(rs.rows)) {
        SentRecord r;
        r.batchKey = row.value(0).toInt();
        r.sentOn = row.value(1).toDate();
        r.protocol = row.value(2).toString();
        r.documentKey = row.value(3).toInt();
        const QString op = row.value(4).toString();
        r.operation = op.isEmpty() ? QChar() : op.at(0);
        r.hash = row.value(5).toString().toLatin1();
        r.id = {row.value(6).toString(), row.value(7).toDate(), row.value(8).toInt(), row.value(9).toString()};
        r.paid = row.value(10).toDate();
        r.expenseType = row.value(11).toString();
        r.amount = accounting::toCents(row.value(12).toDouble());
        r.holderName = row.value(13).toString();
        r.recordKey = row.value(14).toInt();
        out.last.insert(r.id.text(), r);
    }
    out.mark = readMark(c, year);
    if (out.mark.count < 0) {
        if (errorText)
            *errorText = c.lastErrorText();
        return false;
    }
    return true;
}

SentHistory::Mark SentHistory::readMark(Connection &c, int year)
{
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT COUNT(*), MAX([IDInvioTS]) FROM [tblInviiTS] WHERE [lAnno] = ?"), rs, {year})
        || rs.rows.isEmpty())
        return {};
    return {rs.rows.first().value(0).toLongLong(), rs.rows.first().value(1).toLongLong()};
}

void SentHistory::add(const QList<SentRecord> &batch)
{
    if (batch.isEmpty())
        return;
    mark.count += 1;
    mark.highestKey = std::max<qint64>(mark.highestKey, batch.first().batchKey);
    for (const SentRecord &r : batch)
        last.insert(r.id.text(), r);
}

QList<ExpenseEntry> planYear(const QList<ExpenseDocument> &documents, const SentHistory &history)
{
    QList<ExpenseEntry> entries;
    entries.reserve(documents.size());
    QSet<QString> present;
    for (const ExpenseDocument &d : documents) {
        ExpenseEntry e;
        e.document = d;
        const QString id = d.id.text();
        present.insert(id);
        const auto sent = history.last.constFind(id);
        const bool live = sent != history.last.constEnd() && sent->operation != QLatin1Char('C');
        if (live)
            e.sent = *sent;
        if (!d.refusals.isEmpty()) {
            e.status = ExpenseStatus::Refused;
        } else if (!live) {
            e.status = ExpenseStatus::ToSend;
            e.operation = d.refund ? QLatin1Char('R') : QLatin1Char('I');
        } else if (sent->hash == d.hash()) {
            e.status = ExpenseStatus::Sent;
        } else {
            e.status = ExpenseStatus::Changed;
            e.operation = QLatin1Char('V');
        }
        entries.append(std::move(e));
    }
    // What was sent and is no longer among the year's documents is withdrawn.
    QList<SentRecord> gone;
    for (const SentRecord &r : history.last)
        if (r.operation != QLatin1Char('C') && !present.contains(r.id.text()))
            gone.append(r);
    std::sort(gone.begin(), gone.end(), [](const SentRecord &a, const SentRecord &b) {
        return a.id.issued != b.id.issued ? a.id.issued < b.id.issued : a.id.number < b.id.number;
    });
    for (const SentRecord &r : std::as_const(gone)) {
        ExpenseEntry e;
        e.status = ExpenseStatus::Deleted;
        e.operation = QLatin1Char('C');
        e.sent = r;
        e.document.key = r.documentKey;
        e.document.id = r.id;
        e.document.paid = r.paid;
        e.document.holderName = r.holderName;
        e.document.items = {{r.expenseType, r.amount, {}, {}}};
        entries.append(std::move(e));
    }
    return entries;
}

QString statusText(ExpenseStatus status)
{
    switch (status) {
    case ExpenseStatus::ToSend:
        return QStringLiteral("Da inviare");
    case ExpenseStatus::Sent:
        return QStringLiteral("Inviato");
    case ExpenseStatus::Changed:
        return QStringLiteral("Modificato dopo l'invio");
    case ExpenseStatus::Deleted:
        return QStringLiteral("Eliminato dopo l'invio");
    case ExpenseStatus::Refused:
        return QStringLiteral("Rifiutato");
    }
    return {};
}

QList<QVariantHash> batchPrintRows(const QList<ExpenseEntry> &batch, const std::function<QString(ExpenseStatus)> &statusName)
{
    QList<QVariantHash> rows;
    rows.reserve(batch.size());
    int id = 0;
    for (const ExpenseEntry &e : batch) {
        QStringList types;
        for (const ExpenseItem &i : e.document.items)
            if (!types.contains(i.expenseType))
                types << i.expenseType;
        rows.append(QVariantHash{{QStringLiteral("ID"), ++id},
                                 {QStringLiteral("Data"), e.document.id.issued},
                                 {QStringLiteral("Numero"), e.document.id.number},
                                 {QStringLiteral("Intestatario"), e.document.holderName},
                                 {QStringLiteral("Operazione"), QString(e.operation)},
                                 {QStringLiteral("TipoSpesa"), types.join(QLatin1Char(' '))},
                                 {QStringLiteral("Importo"), accounting::fromCents(e.document.total())},
                                 {QStringLiteral("Stato"), statusName(e.status)}});
    }
    return rows;
}

} // namespace sistemats
