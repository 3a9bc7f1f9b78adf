#pragma once

#include "accounting/sistemats/ExpenseDocument.h"
#include "accounting/sistemats/TransmissionSettings.h"

#include <QHash>

#include <functional>

class Connection;

namespace sistemats {

// Called now and then while a long step runs: done out of total.
using Progress = std::function<void(int done, int total)>;

// A fiscal document's stored values that the transmission reads, with its holder's.
struct StoredDocument
{
    qint32 key = 0;
    qint32 type = 0;
    qint32 number = 0;
    QDate date;
    qint32 paymentType = 0;
    Cents discount = 0;
    Cents stampDuty = 0;
    Cents due = 0;
    bool hasHolder = false; // the holder's row exists
    qint32 holderKey = 0;
    QString surname, name, taxCode, holderVatNumber;
    bool opposes = false;
    // A credit note: the final document it corrects (IDDocumentoStornato), when it exists.
    bool hasOriginal = false;
    qint32 originalType = 0;
    qint32 originalNumber = 0;
    QDate originalDate;
    bool originalFinal = false;
};

struct StoredLine
{
    Cents total = 0;   // dTotale, VAT included
    qint32 vatKey = 0;
    qint32 classKey = 0; // the item's price-list class; 0 for a line without an item
};

struct StoredDownPayment
{
    QDate date;
    Cents amount = 0;
    qint32 acknowledgedBy = 0; // IDPerAcconto: the down-payment document that already documented it
};

struct VatRate
{
    double percent = 0;
    QString name;
};

// The Sistema TS view of one document (a credit note is a refund, "R", of the invoice or receipt it
// corrects, its amounts sent positive): identity, payment date (the document's, or the last down
// payment's when down payments settled all of it), one item per kind of expense and VAT (the lines'
// totals from their stored cents, the discount and the down payments already documented by a
// down-payment document taken off in proportion to the cent, the stamp duty as an item of its own with
// nature N1), the holder's data, and the reasons it cannot be sent.
ExpenseDocument buildExpense(const StoredDocument &document, const QList<StoredLine> &lines,
                             const QList<StoredDownPayment> &downPayments, const QHash<qint32, VatRate> &rates,
                             const TransmissionSettings &settings);

// The number sent for a document (numDocumento): the invoice's number, the receipt's with "/R" and the
// credit note's with "/NC", so that documents of the same number and day stay apart.
QString expenseNumber(qint32 type, qint32 number);

// The final invoices, receipts and credit notes whose payment falls in `year`, in date order. False on a read
// error (errorText).
bool readExpenseYear(Connection &c, int year, const TransmissionSettings &settings, QList<ExpenseDocument> &out,
                     QString *errorText = nullptr, const Progress &progress = {});

} // namespace sistemats
