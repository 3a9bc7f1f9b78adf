/*
 * Writes, lists and sums the movements of the cash book. One function builds the condition for the
 * listing, the totals and the movements read, so the same filter covers the same rows in all
 * three. Amounts left out travel as null in both directions, which keeps "no amount" apart from 0.
 * The reads report failure through an optional flag and still return a usable, empty result.
 */
#include "accounting/CashMovements.h"

#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"

#include <QtMath>

namespace accounting {

namespace {

const QString kTable = QStringLiteral("tblMovimentiCassa");

QVariant amountValue(const std::optional<double> &amount)
{
    return amount ? QVariant(*amount) : QVariant();
}

std::optional<double> amountOf(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

void setOk(bool *ok, bool value)
{
    if (ok)
        *ok = value;
}

} // namespace

bool writeCashMovement(Connection &c, CashMovement &m, QString *errorText)
{
    // Cleared before anything can fail, so a movement that arrives with an old key does not keep
    // it after a refusal.
    m.key = 0;
    const qint32 key = fnNextKey(c, kTable);
    if (key <= 0) {
        // The key's look-up may have read on after the refused statement: say what failed.
        if (errorText)
            *errorText = c.lastError() != ArchiveError::None && !c.lastErrorText().isEmpty()
                             ? c.lastErrorText()
                             : QStringLiteral("no free key in tblMovimentiCassa");
        return false;
    }
    // The values are bound by position: their order must stay that of the column list.
    const bool written = c.execute(
        QStringLiteral("INSERT INTO [tblMovimentiCassa] ([IDMovimentoCassa], [dtData], [IDAnagrafica], [sDescrizione], "
                       "[IDTipoPagamento], [dDare], [dAvere], [sNote], [IDDocumentoFiscale], [IDUtente]) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {key, m.date.isValid() ? QVariant(m.date) : QVariant(), m.personKey, m.description, m.paymentTypeKey,
         amountValue(m.debit), amountValue(m.credit), m.notes, m.documentKey, m.userKey});
    if (!written) {
        if (errorText)
            *errorText = c.lastErrorText();
        return false;
    }
    // Set only once the row is stored, so a key other than 0 means that the movement was written.
    m.key = key;
    return true;
}

QString cashBookCondition(const CashBookFilter &f)
{
    // A condition that is never true keeps the statement valid: a sum over it still answers, with
    // both sides empty, and the read counts as successful.
    if (!f.from.isValid() || !f.to.isValid())
        return QStringLiteral(" WHERE 1 = 0");
    QString sql = QStringLiteral(" WHERE [dtData] >= ") + fnSqlDate(f.from) + QStringLiteral(" AND [dtData] <= ")
                  + fnSqlDate(f.to);
    if (f.paymentTypeKey != 0)
        sql += QStringLiteral(" AND [IDTipoPagamento] = ") + QString::number(f.paymentTypeKey);
    return sql;
}

// The sort order is the same as in readCashMovements; change both together, or prints and list
// will differ.
QString cashBookListing(const CashBookFilter &f)
{
    return QStringLiteral("SELECT * FROM [tblMovimentiCassa]") + cashBookCondition(f)
           + QStringLiteral(" ORDER BY [dtData], [sDescrizione], [IDMovimentoCassa]");
}

double CashBookTotals::balance() const
{
    // Rounding removes the binary rest: 0.3 - 0.1 is slightly below 0.2, times 100 rounds to 20,
    // and 20 / 100.0 gives 0.2.
    return qRound64((credit - debit) * 100) / 100.0;
}

CashBookTotals readCashBookTotals(Connection &c, const CashBookFilter &f, bool *ok)
{
    CashBookTotals t;
    ResultSet rs;
    // A sum without grouping returns one row even when no movement matches, so an empty result is
    // treated as a failure and not as an empty period.
    if (!c.query(QStringLiteral("SELECT SUM([dDare]) AS [dTotaleDare], SUM([dAvere]) AS [dTotaleAvere] FROM [tblMovimentiCassa]")
                     + cashBookCondition(f),
                 rs)
        || rs.rows.isEmpty()) {
        setOk(ok, false);
        return t;
    }
    const QVector<QVariant> &row = rs.rows.first();
    t.hasDebit = !row.value(0).isNull();
    t.hasCredit = !row.value(1).isNull();
    t.debit = row.value(0).toDouble();
    t.credit = row.value(1).toDouble();
    setOk(ok, true);
    return t;
}

QList<CashMovement> readCashMovements(Connection &c, const CashBookFilter &f, bool *ok)
{
    QList<CashMovement> out;
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT [IDMovimentoCassa], [dtData], [IDAnagrafica], [sDescrizione], [IDTipoPagamento], "
                                "[dDare], [dAvere], [sNote], [IDDocumentoFiscale], [IDUtente] FROM [tblMovimentiCassa]")
                     + cashBookCondition(f)
                     + QStringLiteral(" ORDER BY [dtData], [sDescrizione], [IDMovimentoCassa]"),
                 rs)) {
        setOk(ok, false);
        return out;
    }
    out.reserve(rs.rows.size());
    for (const QVector<QVariant> &row : std::as_const(rs.rows)) {
        CashMovement m;
        // Cells are read by position, in the order of the SELECT above. A null key or person reads
        // as 0.
        m.key = row.at(0).toInt();
        m.date = row.at(1).toDate();
        m.personKey = row.at(2).toInt();
        m.description = row.at(3).toString();
        m.paymentTypeKey = row.at(4).toInt();
        m.debit = amountOf(row.at(5));
        m.credit = amountOf(row.at(6));
        m.notes = row.at(7).toString();
        m.documentKey = row.at(8).toInt();
        m.userKey = row.at(9).toInt();
        out << m;
    }
    setOk(ok, true);
    return out;
}

} // namespace accounting
