#pragma once

#include <QString>

#include <optional>

// Number and time helpers shared by the windows and the stores (the field-bound ones are in
// ui/FieldEditing.h). None of them fails: a text that cannot be read gives a neutral value.

// The number written in `value` with the user's decimal separator (QLocale(): "12,5" is 12.5 in
// Italian, thousands separators allowed: "1.234,5"); 0 for an empty or non-numeric text.
double fnToNumber(const QString &value);

// The amount without VAT, gross / (1 + rate / 100), rounded to the cent with a half going to the even
// cent. The text form reads both with fnToNumber: an empty or non-numeric amount gives 0, an empty or
// non-numeric rate (or -100) gives the gross amount unchanged.
double fnNetOfVat(const QString &grossAmount, const QString &vatRate);
double fnNetOfVat(double grossAmount, double vatRate);

// Rounds to `decimals` places, a half going to the even last digit (0,125 -> 0,12; 0,135 -> 0,14),
// reading the value as the decimal number it was written as.
double fnRoundHalfEven(double value, int decimals = 2);

// True for a time written "hh.mm" or "hh:mm": one or two digits of hour not above 23 ("9.30" is 09.30),
// "." or ":", two digits of minute not above 59.
bool fnIsTime(const QString &text);
// The time of `text` (as fnIsTime reads it, blanks around allowed) written "hh.mm"; empty when it is none.
QString fnNormalTime(const QString &text);

// The spinner of a time field as a rule on its text: with the caret in positions 0 to 2 the hour, in 3
// to 5 the minute goes up (or down, `step` -1) by one, wrapping 23 <-> 0 and 59 <-> 0 without carry; the
// result is the field's new text "hh.mm" and the start of the changed part, to be selected. A text that
// is no time gives the current time (core::Clock) with nothing selected (start -1); a caret elsewhere
// changes nothing (no result).
struct TimeSpin
{
    QString text;
    int selectionStart = -1;
};
std::optional<TimeSpin> fnSpinTime(const QString &text, int caret, int step);
