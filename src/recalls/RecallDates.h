#pragma once

#include <QDate>

// The dates of recalls and reminders, apart from the archive.
namespace recalls::RecallDates {

// The date due `months` after `last`: the same day of the month, or the month's last day when it has
// fewer days (31 August + 6 months is 29 February in a leap year, 28 otherwise). Invalid when `last` is
// invalid or the kind has no interval (`months` 0 or less).
QDate nextDue(const QDate &last, int months);

// The first working day (Monday to Friday) after `day`.
QDate nextWorkingDay(const QDate &day);

// A date read back from the archive: a date, a date and time, or its ISO text (a computed column, such as
// MAX() of a date, comes back as text on the file); invalid for anything else.
QDate fromStored(const QVariant &value);

} // namespace recalls::RecallDates
