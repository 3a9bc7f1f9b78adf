#pragma once

#include "accounting/sistemats/ExpenseDocument.h"

#include <QHash>
#include <QVariantHash>

#include <functional>

class Connection;

namespace sistemats {

// The last operation registered as sent for a document identity, with its batch.
struct SentRecord
{
    qint32 recordKey = 0;   // IDDocumentoInviatoTS
    qint32 batchKey = 0;
    QDate sentOn;
    QString protocol;
    qint32 documentKey = 0;
    QChar operation;        // 'I', 'V', 'R' or 'C'
    QByteArray hash;
    ExpenseId id;
    QDate paid;
    QString expenseType;
    Cents amount = 0;
    QString holderName;
};

// What a year has been sent: the last record of each identity, and a mark of the batches registered so
// far (a registration refuses when another workstation registered a batch of the year meanwhile).
struct SentHistory
{
    // The batches of the year registered so far: their number and highest key.
    struct Mark
    {
        qint64 count = -1; // -1: not read
        qint64 highestKey = 0;
        bool operator==(const Mark &) const = default;
    };

    QHash<QString, SentRecord> last; // by ExpenseId::text()
    Mark mark;
    static bool read(Connection &c, int year, SentHistory &out, QString *errorText = nullptr);
    // The mark as read now; count -1 on a read error.
    static Mark readMark(Connection &c, int year);
    // Takes a batch just registered into the history.
    void add(const QList<SentRecord> &batch);
};

enum class ExpenseStatus {
    ToSend,  // never sent (or withdrawn since): sent as "I" ("R" for a refund)
    Sent,    // sent, and unchanged since
    Changed, // sent, and changed since: sent again as "V"
    Deleted, // sent, and no longer a document of the year: withdrawn as "C"
    Refused, // not sent: the program refuses it (the document's refusals say why)
};

// A row of the year: a document (for Deleted, what was sent of it) with its status, the last record sent
// for it, and the operation a generation sends (none for Sent and Refused).
struct ExpenseEntry
{
    ExpenseStatus status = ExpenseStatus::ToSend;
    ExpenseDocument document;
    SentRecord sent;       // batchKey 0 when never sent
    QChar operation;       // 'I', 'V', 'R', 'C', or null
};

// The year's documents against what was sent: a document sent and unchanged is not sent twice.
QList<ExpenseEntry> planYear(const QList<ExpenseDocument> &documents, const SentHistory &history);

// The status's Italian name for the window and the print.
QString statusText(ExpenseStatus status);

// The print rows of a batch (print table tblSpeseSanitarie, prefix "TS"), one per entry in order, keys
// from 1: the issue date, the number, the holder, the operation, the expense types of its items (each
// once, in order, space-separated), the amount in euros as a number, the status named by `statusName`.
QList<QVariantHash> batchPrintRows(const QList<ExpenseEntry> &batch, const std::function<QString(ExpenseStatus)> &statusName);

} // namespace sistemats
