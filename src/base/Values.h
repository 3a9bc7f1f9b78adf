#pragma once

#include "base/FieldKind.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QVariant>

// Dates, times, amounts and percentages as the user reads and writes them: one place for fields,
// grids, validation and prints. Everything goes through values::locale(): the locale the environment
// sets, Italian when it sets none (the "C" locale). In Italian: 18/12/2026, 09.30, 1.234,50, 22%.
//
// Every parser trims the text, takes an optional `ok` that tells whether the text was read, and gives
// a null/invalid value (0 for numbers) when it was not. Every formatter gives an empty text for an
// invalid or non-finite value.
namespace values {

QLocale locale();

// dd/MM/yyyy.
QString formatDate(QDate date);
// A day written day-month-year with "/", "-" or "." between (one or two digits of day and month,
// four digits of year, or two: 00-29 is 2000-2029, 30-99 is 1930-1999), or the stored form
// yyyy-MM-dd (with or without a time after it). Days that do not exist (31/04) are not read.
QDate parseDate(const QString &text, bool *ok = nullptr);

// hh.mm.
QString formatTime(QTime time);
// h.mm, hh.mm, hh:mm, or the stored form hh:mm:ss.
QTime parseTime(const QString &text, bool *ok = nullptr);

// dd/MM/yyyy hh.mm; only the date when the time is midnight and `dateOnlyAtMidnight` is set.
QString formatDateTime(const QDateTime &dateTime, bool dateOnlyAtMidnight = false);

// The largest amount a field takes (9.999.999,99) and the length of its text with the thousands
// separators ("9.999.999,99", 12 characters). An amount field is limited in value, not in characters.
inline constexpr double MaxAmount = 9999999.99;
inline constexpr int AmountLength = 12;

// An amount with `decimals` decimals, the locale's decimal separator and thousands separator:
// 1234.5 -> "1.234,50". A value that rounds to zero never shows a minus sign.
QString formatAmount(double amount, int decimals = 2);
// A number as parseNumber reads it, an optional euro sign before or after, not above MaxAmount in
// either sign ("1.250,00", "1250,00", "1250.00", "€ 80,00"; "10.000.000,00" is not an amount).
double parseAmount(const QString &text, bool *ok = nullptr);

// A number as a field holds it: no thousands separator, `decimals` decimals, or as many as it has
// (up to 10) when `decimals` is negative: 12.5 -> "12,5", 3 -> "3".
QString formatNumber(double number, int decimals = -1);
// A number written with the locale's decimal separator, thousands separators allowed where they
// belong ("1.234,50", "1234,5", "-12", "1,5"). A point followed by exactly two digits that end the
// text, with no other separator, is a decimal point whatever the locale ("1250.00" is 1250, as a
// practice writes a price); any other point groups thousands in Italian ("1.250" is 1250, "12.5" is
// no number).
double parseNumber(const QString &text, bool *ok = nullptr);

// A number as values travel in text between the archive, the print archive and the report engine: the
// C form first ("1234.5", "1.25", "-3e2"), else the Italian form ("1.234,5", "12,5"). Unlike parseNumber
// it reads "1.250" as 1.25, as a stored text does.
double readNumber(const QString &text, bool *ok = nullptr);

// A rate with the per-cent sign, as many decimals as it has up to `maxDecimals`: 22 -> "22%",
// 12.5 -> "12,5%".
QString formatPercent(double rate, int maxDecimals = 2);
// "22", "22%", "22 %", "12,5%".
double parsePercent(const QString &text, bool *ok = nullptr);

// A stored value as a field of kind `kind` shows it: dates and times as above (from QDate, QTime,
// QDateTime or the stored text), numbers with decimals as formatNumber, whole numbers as they are,
// yes/no as "Sì"/"No", texts as they are; empty for null.
QString display(const QVariant &value, FieldKind kind);

} // namespace values
