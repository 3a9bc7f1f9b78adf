#pragma once

#include "accounting/DownPaymentValues.h"

#include <QDate>
#include <QList>
#include <QVariant>

class Connection;

// The down payments recorded on a person, as the registry window lists and saves them.
namespace accounting {

// The down payments of tblAcconti that the condition `where` (with its bound `params`) selects, in the
// order `orderBy`; row keys are left empty. Empty when they cannot be read.
QList<DownPaymentValues> readDownPayments(Connection &connection, const QString &where, const QVariantList &params,
                                          const QString &orderBy);

// The person's down payments already invoiced (`invoiced`) or still to invoice, by date and then key;
// row keys are left empty. Empty when they cannot be read.
QList<DownPaymentValues> readPersonDownPayments(Connection &connection, qint32 person, bool invoiced);

// Rewrites the person's down payments still to invoice with `downPayments`: deletes every such row of the
// person, then writes one row per entry in list order, with no fiscal document: an entry that was one of
// them under its own key, keeping the acknowledgement of a down-payment document (IDPerAcconto) and the
// movement of its receipt, corrected to its values; a new entry under a new key (fnNextKey) with the
// cash movement of its receipt (DownPaymentReceipts), whose day goes into `receiptDay`. The receipt of a
// row no longer listed is removed with it. Invoiced ones are never touched. In one transaction (a
// savepoint inside the caller's save): false on failure, and then the rows are as they were.
bool rewriteOpenDownPayments(Connection &connection, qint32 person, const QList<DownPaymentValues> &downPayments,
                             QDate *receiptDay = nullptr);

} // namespace accounting
