#pragma once

#include "accounting/DownPaymentValues.h"
#include "accounting/documents/DocumentRows.h"
#include "accounting/documents/DocumentTotals.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantHash>

class Connection;

namespace accounting {

// A document as the window holds it when Salva is pressed.
struct DocumentDraft
{
    bool isNew = true;
    qint32 key = 0;           // the stored document's key (edit)
    qint32 type = 0;          // IDTipoDocumento
    QString typeName;         // its sDescrizione: the counter's key and the texts written
    qint32 number = 0;        // lNumero
    QDate date;               // dtData
    qint32 holder = 0;        // IDIntestatario; 0 for none (type 3)
    qint32 paymentType = 0;   // IDTipoPagamento
    Cents discount = 0;       // dSconto
    Cents stampDuty = 0;      // dBollo
    bool forDownPayments = false; // bPerAcconto
    bool final = false;       // bDefinitivo
    qint32 collaborator = 0;  // IDCollaboratore: the collaborator its money goes to; 0 for none
    qint32 reversed = 0;      // IDDocumentoStornato: for a credit note, the final document it corrects
    QList<DocumentLine> lines;
    QList<DownPaymentValues> downPayments;
};

// The texts the save writes that come from the window's language section.
struct DocumentSaveTexts
{
    QString unload = QStringLiteral("Scarico");
    QString load = QStringLiteral("Carico");
    QString stampDutyKey = QStringLiteral("Bollo"); // the settings key of the remembered stamp duty
};

// The save of a fiscal document with everything it writes, in one transaction on the archive:
//   the number checked free for its type and year (a new document), the document's key;
//   its lines rewritten (a down-payment document's lines made from the down payments it settles);
//   the treatments its lines bill marked invoiced with the line's values (billing types);
//   when final: each line's item moved in warehouse 1 relative to the stored stock (out for sales, in
//   for type 6) with one stock movement per line of an item, and one cash-book movement for the
//   amount due (billing types);
//   its down payments written and marked (linked; invoiced for billing types; acknowledged by a
//   down-payment document), each keeping its key; a new one with the cash movement of its receipt (see
//   DownPaymentReceipts), a changed one with its movement corrected, one no longer listed let go (open
//   again for the person, its movement kept) and never deleted;
//   the document row itself with its totals, computed here from the lines.
// All of it or nothing: any refused statement rolls the whole save back. After the commit the
// workstation's counter of the type (a new document) and the remembered stamp duty (when not 0) are
// written to the settings file, and an open cash book is asked to show the movement.
//
// Down payments that a deleted document left linked to its key are let go (linked to no document)
// when a new document takes that key, so the new document's rewrite never deletes them.
//
// save() runs it all in its own transaction. A record form that writes the document row itself runs
// the same steps inside its save's transaction: prepare() before the row is written (the checks, the
// key's leftovers, the totals; documentRow() then gives the row's values), writeDetails() after it,
// and finish() once the transaction has committed.
class DocumentSave
{
public:
    enum class Result {
        Saved,
        Duplicate, // another document of the type has the number in that year: nothing written
        Changed,   // the stored document was finalised or removed meanwhile: nothing written
        Invoiced,  // a treatment or down payment it lists was invoiced by another document meanwhile
                   // (another workstation): nothing written
        Invalid,   // no type, no date, or no number (a credit note: no original): nothing written
        NotReversible, // a credit note whose original is no longer a final sale, or is corrected by
                       // another credit note meanwhile: nothing written
        Failed,    // the archive refused a statement: nothing written (errorText says why)
    };

    DocumentSave(Connection &connection, QString iniFile, DocumentSaveTexts texts = {});

    Result save(const DocumentDraft &draft);

    // The steps of save(), for a caller that holds the transaction and writes the document row. Inside
    // the transaction, `key` the new document's key (taken by the caller) or the stored one's:
    Result prepare(const DocumentDraft &draft, qint32 key);
    // After prepare(): the document row's fields and values, but the key.
    QVariantHash documentRow() const;
    // After prepare(), with the document row written or not yet: everything else the save writes.
    Result writeDetails();
    // After the commit: the workstation's settings and the notices.
    void finish();

    // After Saved: the document's key, its totals, the lines written (a down-payment document's include
    // those made from its down payments), the cash movement's key (0 when none).
    qint32 key() const { return m_key; }
    const DocumentTotals &totals() const { return m_totals; }
    const QList<DocumentLine> &linesWritten() const { return m_lines; }
    qint32 cashMovementKey() const { return m_cashKey; }
    const QString &errorText() const { return m_error; }

    // The line made for a down payment settled by a down-payment document.
    static DocumentLine downPaymentLine(const DownPaymentValues &downPayment);
    // The totals of a draft with the VAT rates given.
    static DocumentTotals totalsOf(const DocumentDraft &draft, const QHash<qint32, double> &rates);

private:
    Result fail(const QString &step);
    bool writeLines(const DocumentDraft &d);
    // False with m_invoicedElsewhere set when the row is already invoiced by another document.
    bool checkNotInvoicedElsewhere(const QString &table, const QString &keyField, qint32 key);
    bool markTreatment(const DocumentDraft &d, const DocumentLine &line);
    bool moveStock(const DocumentDraft &d, const DocumentLine &line);
    bool writeDownPayments(const DocumentDraft &d);
    // The cash movements of down payments received: written, corrected, and for a down-payment document
    // the part of its amount they already recorded.
    bool writeReceipt(const DocumentDraft &d, qint32 key, const DownPaymentValues &p, qint32 movement, bool isNew);
    bool writeCashMovement(const DocumentDraft &d);
    bool writeDocument(const DocumentDraft &d);
    Result detailsFailed(const QString &step);

    Connection &m_connection;
    QString m_iniFile;
    DocumentSaveTexts m_texts;
    qint32 m_key = 0;
    qint32 m_cashKey = 0;
    Cents m_alreadyInCashBook = 0; // a down-payment document's down payments whose receipt is in the cash book
    QDate m_receiptDay;            // the day of a down payment's movement written (an open cash book shows it)
    DocumentTotals m_totals;
    QList<DocumentLine> m_lines;
    QString m_error;
    bool m_invoicedElsewhere = false;
    DocumentDraft m_draft; // the draft being saved, as the steps write it
};

} // namespace accounting
