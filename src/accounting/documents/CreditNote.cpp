#include "accounting/documents/CreditNote.h"

#include "accounting/documents/DocumentRows.h"
#include "accounting/documents/DocumentTypes.h"
#include "archive/Connection.h"

#include <cmath>

namespace accounting::creditnote {

Refusal check(Connection &c, qint32 original, qint32 except)
{
    ResultSet rs;
    if (original <= 0
        || !c.query(QStringLiteral("SELECT [IDTipoDocumento], [bDefinitivo] FROM [tblDocumentiFiscali] WHERE [IDDocumentoFiscale] = ?"),
                    rs, {original})
        || rs.rows.isEmpty())
        return Refusal::NotFound;
    if (!rs.rows.first().value(1).toBool())
        return Refusal::NotFinal;
    if (!doctype::canBeReversed(rs.rows.first().value(0).toInt()))
        return Refusal::NotReversible;
    const QVariant others = c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblDocumentiFiscali] WHERE [IDDocumentoStornato] = ? "
                                                    "AND [IDDocumentoFiscale] <> ?"),
                                     {original, except});
    if (c.lastError() != ArchiveError::None)
        return Refusal::NotFound;
    return others.toLongLong() > 0 ? Refusal::AlreadyReversed : Refusal::None;
}

std::optional<DocumentDraft> draftFor(Connection &c, qint32 original, const QDate &date, qint32 number, const QString &typeName,
                                      Refusal *refusal)
{
    const Refusal why = check(c, original);
    if (refusal)
        *refusal = why;
    if (why != Refusal::None)
        return std::nullopt;
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT [IDIntestatario], [IDTipoPagamento], [dSconto], [dBollo], [IDCollaboratore] "
                                "FROM [tblDocumentiFiscali] WHERE [IDDocumentoFiscale] = ?"),
                 rs, {original})
        || rs.rows.isEmpty()) {
        if (refusal)
            *refusal = Refusal::NotFound;
        return std::nullopt;
    }
    const QVector<QVariant> &row = rs.rows.first();
    DocumentDraft d;
    d.isNew = true;
    d.type = doctype::CreditNote;
    d.typeName = typeName;
    d.number = number;
    d.date = date;
    d.holder = row.value(0).toInt();
    d.paymentType = row.value(1).toInt();
    d.discount = toCents(std::abs(row.value(2).toDouble()));
    d.stampDuty = toCents(std::abs(row.value(3).toDouble()));
    d.collaborator = row.value(4).toInt();
    d.reversed = original;
    for (DocumentLine line : readDocumentLines(c, original)) {
        LineValues &v = line.values;
        // A down-payment document's line names the down payment, not an item: nothing moves in stock.
        if (v.internalCode == QLatin1String("*ACCONTO*"))
            v.itemKey = 0;
        v.price = std::abs(v.price);
        v.quantity = std::abs(v.quantity);
        v.total = std::abs(v.total);
        v.rowKey.clear();
        line.linkedTreatment = 0;
        d.lines << line;
    }
    return d;
}

} // namespace accounting::creditnote
