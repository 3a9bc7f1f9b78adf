/*
 * Reads two sums for one person and derives the rest from them on demand. The balance is not
 * stored, so it cannot drift from the two amounts. A caller cannot tell a failed read from an
 * account without rows, since both leave 0.
 */
#include "accounting/AccountTotals.h"

#include "archive/Connection.h"
#include "base/Values.h"

#include <QtMath>

namespace accounting {

namespace {

double sum(Connection &c, const QString &sql, qint32 person)
{
    const QVariant v = c.scalar(sql, {person});
    // SUM over no rows is null, the normal case for a person with nothing open.
    if (c.lastError() != ArchiveError::None || v.isNull())
        return 0;
    return v.toDouble();
}

} // namespace

// A balance of 0.004 gives 0.4, rounds to 0 and is settled; 0.01 gives 1 and is not.
bool AccountTotals::settled() const
{
    // Compared in cents, as shown: a balance that shows 0,00 is zero, whatever the binary rest.
    return qRound64(balance() * 100) <= 0;
}

QString AccountTotals::treatmentsText() const
{
    return values::formatAmount(treatments);
}

QString AccountTotals::downPaymentsText() const
{
    return values::formatAmount(downPayments);
}

QString AccountTotals::balanceText() const
{
    return values::formatAmount(balance());
}

AccountTotals readAccountTotals(Connection &c, qint32 person)
{
    AccountTotals t;
    t.treatments = sum(c, QStringLiteral("SELECT SUM([dTotale]) FROM [tblPrestazioni] WHERE [IDPaziente] = ? AND [bFatturato] = False"),
                       person);
    t.downPayments = sum(c, QStringLiteral("SELECT SUM([dImporto]) FROM [tblAcconti] WHERE [IDAnagrafica] = ? AND [bFatturato] = False"),
                         person);
    return t;
}

} // namespace accounting
