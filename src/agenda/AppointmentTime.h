#pragma once

#include <QString>

namespace agenda {

// The time of an appointment. It is stored in one form, two-digit hour, a point and two-digit minute
// ("10.30"), whichever separator was typed or pasted, so that the same time always reads the same.
namespace AppointmentTime {

// A time as the agenda accepts it: one or two digits of hour not above 23, "." or ":", two digits of
// minute not above 59 ("10.30", "10:30", "7.30" as 07.30).
bool isValid(const QString &text);

// The stored form of a valid time ("10:30" -> "10.30"); empty for a text that is not a valid time.
QString normalized(const QString &text);

// The stored form of a time read from the archive, for comparisons: the normalized time, or the text as
// it is when it is not a valid time (an older row typed otherwise).
QString comparable(const QString &stored);

} // namespace AppointmentTime
} // namespace agenda
