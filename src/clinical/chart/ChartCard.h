#pragma once

#include "core/LineValues.h"

#include <QDate>
#include <QString>
#include <QVariantHash>

#include <array>

namespace clinical {

// The dental scheme's four half-arches in the order every list, field series and print follows: upper
// right, upper left, lower right, lower left; teeth 1 (at the midline) to 8 in each.
inline constexpr std::array<const char *, 4> kHalfArches{"SupDX", "SupSX", "InfDX", "InfSX"};
inline constexpr int kTeeth = 32;
inline constexpr int kQuestions = 9;

// The name of tooth `index` (0..31) after `prefix`: "sArc" gives "sArcSupDX1" … "sArcInfSX8".
QString toothName(const char *prefix, int index);

// A chart as its window shows it, for the prints: the values of the chart record every print of the
// chart window stages.
struct ChartCard
{
    qint32 key = 0;
    QString internalCode;
    QDate date; // invalid when the chart has none
    QString patient;
    QString telephone, mobile, email;
    QString indications;
    QString prosthesis;
    std::array<QString, kTeeth> teeth{};
    std::array<bool, kTeeth> marks{};
    std::array<bool, kQuestions> answers{};

    // The print archive's chart row: an empty tooth text is one blank, a ticked mark or answer "X" and
    // an unticked one one blank; a chart without a date leaves the date field empty.
    QVariantHash printRow() const;
};

// One treatment as the treatment print lists it (the print archive's item table), with the unit's
// abbreviation and the VAT rate's percentage looked up by the caller.
QVariantHash treatmentPrintRow(const LineValues &line, const QString &unitAbbreviation, double vatPercent,
                               const QString &vatName);

} // namespace clinical
