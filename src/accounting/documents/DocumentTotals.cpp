#include "accounting/documents/DocumentTotals.h"

#include "accounting/documents/DocumentTypes.h"
#include "base/Values.h"

#include <cmath>

namespace accounting {

Cents toCents(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    // 100.01 is stored as 100.0099999...; the nearest cent is what was typed.
    return Cents(std::llround(amount * 100.0));
}

double fromCents(Cents cents)
{
    // Whole euros and the cents apart, so the double is the nearest one to the decimal amount.
    return double(cents) / 100.0;
}

QString centsText(Cents cents)
{
    return values::formatNumber(fromCents(cents), -1);
}

Cents netOfVat(Cents gross, double ratePercent)
{
    if (!std::isfinite(ratePercent))
        return gross;
    // The rate in hundredths of a per cent: 22 % -> 2200, 12,5 % -> 1250.
    const qint64 basisPoints = std::llround(ratePercent * 100.0);
    const qint64 divisor = 10000 + basisPoints;
    if (divisor <= 0)
        return gross;
    // Dividing the absolute amount keeps the remainder non-negative, so a negative amount rounds
    // as the mirror image of the positive one.
    const bool negative = gross < 0;
    const qint64 numerator = (negative ? -gross : gross) * 10000;
    qint64 quotient = numerator / divisor;
    const qint64 twice = 2 * (numerator % divisor);
    // At 100 % the divisor is 20000: 1 cent ties at quotient 0 and stays 0, while 3 cents tie at 1
    // and go to 2.
    if (twice > divisor || (twice == divisor && (quotient % 2) != 0))
        ++quotient;
    return negative ? -quotient : quotient;
}

DocumentTotals DocumentTotals::compute(const QList<TotalsLine> &lines, const QList<Cents> &downPayments, Cents discount,
                                       Cents stampDuty, bool forDownPayments, const QHash<qint32, double> &rates)
{
    DocumentTotals t;
    t.stampDuty = stampDuty;
    Cents settled = 0;
    for (const Cents amount : downPayments)
        settled += amount;
    if (forDownPayments) {
        t.lines = settled;
        t.due = settled + stampDuty;
        return t;
    }
    Cents gross = 0;
    Cents nets = 0;
    for (const TotalsLine &line : lines) {
        gross += line.total;
        const auto rate = rates.constFind(line.vatKey);
        nets += line.vatKey != 0 && rate != rates.constEnd() ? netOfVat(line.total, *rate) : line.total;
    }
    t.lines = nets;
    // Taken as a difference, so nets and VAT add up to the gross whatever each line's rounding:
    // two lines of 100,01 at 22 % give 163,96 and 36,06.
    t.vat = gross - nets;
    t.downPayments = settled;
    t.discount = discount;
    t.due = gross - settled - discount + stampDuty;
    return t;
}

Cents proposedStampDuty(qint32 type, const QList<TotalsLine> &lines, const QHash<qint32, double> &rates, Cents threshold,
                        Cents amount)
{
    if (!doctype::carriesStampDuty(type))
        return 0;
    Cents notSubject = 0;
    for (const TotalsLine &line : lines) {
        const auto rate = line.vatKey != 0 ? rates.constFind(line.vatKey) : rates.constEnd();
        if (rate == rates.constEnd() || *rate == 0)
            notSubject += line.total;
    }
    return notSubject > threshold ? amount : 0;
}

} // namespace accounting
