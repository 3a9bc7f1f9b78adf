#pragma once

#include "accounting/DownPaymentValues.h"
#include "core/LineValues.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

class Connection;

namespace accounting {

// One line of a document's list: the line's values and the treatment it bills (tblPrestazioni key, 0 for
// none; a stored line carries no link).
struct DocumentLine
{
    LineValues values;
    qint32 linkedTreatment = 0;

    bool operator==(const DocumentLine &) const = default;
};

// What the document window lists, read from the archive. Empty when the rows cannot be read.
// The stored lines of a document, in stored order.
QList<DocumentLine> readDocumentLines(Connection &connection, qint32 document);
// The down payments whose list is the document's, in stored order.
QList<DownPaymentValues> readDocumentDownPayments(Connection &connection, qint32 document);
// The holder's treatments not yet invoiced, in stored order, each linked to its treatment.
QList<DocumentLine> readOpenTreatments(Connection &connection, qint32 holder);
// The holder's down payments not yet invoiced; for a down-payment document only those no such
// document has acknowledged yet.
QList<DownPaymentValues> readOpenDownPayments(Connection &connection, qint32 holder, bool forDownPaymentDocument);
// The collaborator proposed for a document of `holder` dated `day`: the one (category 4) of the holder's
// last appointment up to that day; 0 when there is none.
qint32 proposedCollaborator(Connection &connection, qint32 holder, const QDate &day);
// VAT-rate key -> percentage; `ok` false when the rates could not be read.
QHash<qint32, double> readVatRates(Connection &connection, bool *ok = nullptr);

// The people a document may be made out to, by key and name (the holder's list; ordered by the caller).
QString holderNamesSource();

// The delete of a document not yet final, under the delete's write lock: its down payments are the
// holder's again, still to be deducted, its treatments are not invoiced, its lines go with it. False
// (nothing changed) when the document was finalised meanwhile or a statement is refused.
bool releaseDocumentChildren(Connection &connection, qint32 document);

// The holder's address block: the address; postcode, city and "(province)"; VAT number and tax code
// joined by " - ". Empty parts and empty lines are left out; lines end with CR LF between them. Empty for
// no holder or one not found.
QString holderAddress(Connection &connection, qint32 holder);
QString addressBlock(const QString &address, const QString &postcode, const QString &city, const QString &province,
                     const QString &vatNumber, const QString &taxCode);

} // namespace accounting
