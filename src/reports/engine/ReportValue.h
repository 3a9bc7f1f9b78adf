#pragma once
// Typed values of the report engine: what a variable or field holds, and how it prints.

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace reports {

// Value type codes passed with every variable and field definition.
inline constexpr quint32 LL_NUMERIC = 0x08000000;
inline constexpr quint32 LL_DATE = 0x04000002;
inline constexpr quint32 LL_BOOLEAN = 0x02000000;
inline constexpr quint32 LL_TEXT = 0x10000000;

enum class ValueKind { Text, Number, Date, YesNo };

// Kind of a type code; unknown codes are text.
ValueKind kindOfType(quint32 type);

// Number texts are read by values::readNumber (base/Values.h): the C form, else the Italian form.
// Day number (days from 30 December 1899, time as the fraction) to date/time and back.
QDateTime dateTimeFromDayNumber(double dayNumber);
double dayNumberFromDateTime(const QDateTime &dt);
double dayNumberFromDate(QDate date);
// "True", "-1", "1", "Vero", "Sì", "Yes" are yes; everything else is no.
bool parseYesNo(const QString &text);

struct ReportValue {
    QString contents;
    quint32 type = LL_TEXT;

    bool isEmpty() const { return contents.trimmed().isEmpty(); }
    ValueKind kind() const { return kindOfType(type); }
    // Numeric meaning of the value: the number, the day number, 1/0 for yes/no; 0 when empty or not numeric.
    double toNumber() const;
};

// Formats a value for printing. An empty value always prints empty.
// Format codes (empty = by the value's type):
//   "N<d>"  number with d decimals, thousands dot and decimal comma ("N2" -> 1.234,50)
//   "F<d>"  number with d decimals, no thousands separator ("F1" -> 1234,5)
//   "D" / "D:<pattern>"  date, default pattern dd/MM/yyyy
//   "T" / "T:<pattern>"  time, default HH.mm (as the fields show it)
//   "DT"   date and time, dd/MM/yyyy HH.mm
//   "B" / "B:<yes>/<no>" yes/no texts, default Sì/No
//   "X"    the contents as passed
// By type: numbers without thousands separator and only the decimals they have, dates dd/MM/yyyy
// (with HH.mm when the day number carries a time), yes/no as Sì/No, text as passed.
QString formatValue(const ReportValue &value, const QString &format, const QLocale &locale);
QString formatNumber(double number, const QString &format, const QLocale &locale);

}  // namespace reports
