#pragma once

#include <QDate>
#include <QString>

class Connection;

// The numbers of fiscal documents: unique per type and year of the date. Each workstation keeps the last
// number it issued per type in its own settings file (section "FISCALI", key = the type's name), while
// the archive is shared, so a proposal also looks at what is stored.
namespace accounting::numbering {

inline constexpr auto Section = "FISCALI";

// The counter of `typeName` in the settings file `iniFile` (0 when missing or not a number).
qint32 counter(const QString &typeName, const QString &iniFile);
void setCounter(const QString &typeName, qint32 number, const QString &iniFile);

// The highest number stored for the type in the year (0 when none, or when it cannot be read).
qint32 highestStored(Connection &connection, qint32 type, int year);

// The number proposed for a new document of the type dated in `year`: the larger of the counter and the
// highest number stored for that year, plus one.
qint32 proposedNumber(Connection &connection, qint32 type, const QString &typeName, int year, const QString &iniFile);

// True when another document (not `exceptKey`) has the type and number in the year of `date`. Inside a
// save's transaction the answer holds until its commit. `failed` is set when the archive could not say.
bool isTaken(Connection &connection, qint32 type, qint32 number, QDate date, qint32 exceptKey = 0, bool *failed = nullptr);

} // namespace accounting::numbering
