#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The appointment as an iCalendar object (RFC 5545) that a phone's mail offers to add to its calendar:
// one VCALENDAR holding the Europe/Rome time zone and one VEVENT, lines ended by CR LF and folded at 75
// octets (never inside a UTF-8 character).
namespace recalls::ICalendar {

struct Event
{
    QString uid;             // the same for every message about one appointment, so a resend updates it
    QDateTime stamp;         // when the object was made (written in UTC)
    QDateTime start;         // local time of Europe/Rome
    int minutes = 30;        // the appointment has a start only: the event lasts this long
    QString summary;
    QString description;
    QString location;
    QString organizerName;   // the practice
    QString organizerMail;
};

QByteArray write(const Event &event);

// A TEXT value: backslash, semicolon and comma escaped, line ends as "\n".
QString escapeText(const QString &text);
// Folds one content line (without its CR LF) at 75 octets: CR LF and a blank before each continuation.
QByteArray fold(const QByteArray &line);

} // namespace recalls::ICalendar
