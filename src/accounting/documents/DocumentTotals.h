#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace accounting {

// Money of the documents in whole cents: sums of any number of lines stay exact.
using Cents = qint64;

// An amount as typed or stored (12.5, 100.01) to the nearest cent; a half cent goes away from zero.
Cents toCents(double amount);
double fromCents(Cents cents);
// The plain text of an amount as the document's fields hold it: no grouping, as many decimals as it has
// (12,5 in Italian; 0 as "0").
QString centsText(Cents cents);

// The part of a gross amount (VAT included) that is not VAT, gross / (1 + rate / 100), to the cent with a
// half going to the even cent: 122,00 at 22 % is 100,00, 100,01 at 22 % is 81,98. A rate of -100 (no
// divisor) or one that is not finite leaves the amount as it is.
Cents netOfVat(Cents gross, double ratePercent);

// One line as the totals see it: its total with VAT and its VAT-rate key (0 for none).
struct TotalsLine
{
    Cents total = 0;
    qint32 vatKey = 0;
};

// The totals of a document. Lines carry VAT in their totals; a VAT key that is not among `rates` (or 0)
// makes the whole line total net. For a down-payment document ("per Acconto") the lines do not count:
// the rows total is the sum of the down payments, and VAT, down payments and discount are 0.
struct DocumentTotals
{
    Cents lines = 0;        // dTotaleRighe: the nets of the lines (or the down payments settled)
    Cents vat = 0;          // dTotaleIVA: gross minus the nets
    Cents downPayments = 0; // dAcconti
    Cents discount = 0;     // dSconto
    Cents stampDuty = 0;    // dBollo
    Cents due = 0;          // dImportoDovuto

    // `rates`: VAT-rate key -> percentage.
    static DocumentTotals compute(const QList<TotalsLine> &lines, const QList<Cents> &downPayments, Cents discount,
                                  Cents stampDuty, bool forDownPayments, const QHash<qint32, double> &rates);

    bool operator==(const DocumentTotals &) const = default;
};

// The stamp duty proposed for a document: `amount` when the type carries one (doctype::carriesStampDuty)
// and its lines not subject to VAT (at a 0 % rate, at none, or at a rate not among `rates`) add up to
// more than `threshold`; else 0.
Cents proposedStampDuty(qint32 type, const QList<TotalsLine> &lines, const QHash<qint32, double> &rates, Cents threshold,
                        Cents amount);

// The settings of the stamp duty (section "FISCALI"): the threshold above which it is due and the
// wording the print carries.
inline constexpr auto StampDutyThresholdKey = "Soglia Bollo";
inline constexpr auto StampDutyThresholdDefault = "77,47";
inline constexpr auto StampDutyWordingKey = "Dicitura Bollo";
inline constexpr auto StampDutyWordingDefault = "Imposta di bollo assolta sull'originale";
// The stamp duty of the law, proposed while no amount has been saved yet.
inline constexpr auto StampDutyAmountDefault = "2";

} // namespace accounting
