#pragma once

#include "accounting/DownPaymentValues.h"
#include "core/ChildRows.h"

#include <QDate>
#include <QList>
#include <QVariant>

class Connection;

// The down payments recorded on a person, as the registry window lists and saves them.
namespace accounting {

// The down payments of tblAcconti that the condition `where` (with its bound `params`) selects, in the
// order `orderBy`; row keys are left empty. Empty when they cannot be read (`ok` then false).
QList<DownPaymentValues> readDownPayments(Connection &connection, const QString &where, const QVariantList &params,
                                          const QString &orderBy, bool *ok = nullptr);

// The person's down payments already invoiced (`invoiced`) or still to invoice, by date and then key;
// row keys are left empty. Empty when they cannot be read.
QList<DownPaymentValues> readPersonDownPayments(Connection &connection, qint32 person, bool invoiced);

// The person's down payments still to invoice as a list of child rows: tblAcconti by IDAnagrafica, the
// date, payment type, amount, description and notes (a new one with no fiscal document, acknowledgement
// or movement yet).
forms::ChildTable personDownPaymentTable();
forms::ChildColumns<DownPaymentValues> downPaymentColumns();

// Writes the changes of the person's down payments still to invoice, by difference: an unchanged one is
// not touched; a changed one keeps its key, the acknowledgement of a down-payment document
// (IDPerAcconto) and the movement of its receipt, corrected to its values; a new one takes the smallest
// free key and the cash movement of its receipt (DownPaymentReceipts), whose day goes into
// `receiptDay`; a removed one is deleted with its receipt. Invoiced ones are never touched. In one
// transaction (a savepoint inside the caller's save): false on failure, and then the rows are as they were.
bool writeOpenDownPayments(Connection &connection, qint32 person, const QList<forms::ChildChange> &changes,
                           QDate *receiptDay = nullptr);

// Makes the person's down payments still to invoice those of `downPayments` (an entry is the stored one
// with its key, a new one when its key is 0 or not one of them), written as writeOpenDownPayments does.
bool rewriteOpenDownPayments(Connection &connection, qint32 person, const QList<DownPaymentValues> &downPayments,
                             QDate *receiptDay = nullptr);

} // namespace accounting
