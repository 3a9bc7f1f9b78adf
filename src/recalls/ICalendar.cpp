#include "recalls/ICalendar.h"

#include <QStringList>

namespace recalls::ICalendar {

namespace {

QByteArray localTime(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
}

// A parameter value: in quotes, without the quotes and control characters it may not hold.
QByteArray paramText(const QString &text)
{
    QString v;
    for (const QChar c : text)
        if (c != QLatin1Char('"') && c.unicode() >= 32 && c.unicode() != 127)
            v += c;
    return '"' + v.toUtf8() + '"';
}

// The rules of Europe/Rome since 1996: summer time from the last Sunday of March at 02:00 to the last
// Sunday of October at 03:00.
const char *const RomeTimeZone[] = {
    "BEGIN:VTIMEZONE",
    "TZID:Europe/Rome",
    "BEGIN:DAYLIGHT",
    "TZOFFSETFROM:+0100",
    "TZOFFSETTO:+0200",
    "TZNAME:CEST",
    "DTSTART:19700329T020000",
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU",
    "END:DAYLIGHT",
    "BEGIN:STANDARD",
    "TZOFFSETFROM:+0200",
    "TZOFFSETTO:+0100",
    "TZNAME:CET",
    "DTSTART:19701025T030000",
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU",
    "END:STANDARD",
    "END:VTIMEZONE",
};

} // namespace

QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(','))
            out += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\r'))
            continue;
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c.unicode() < 32 || c.unicode() == 127)
            out += QLatin1Char(' ');
        else
            out += c;
    }
    return out;
}

QByteArray fold(const QByteArray &line)
{
    QByteArray out;
    out.reserve(line.size() + line.size() / 70 * 3);
    int octets = 0;
    for (qsizetype i = 0; i < line.size();) {
        // The whole UTF-8 character: its lead byte says how many bytes follow.
        const uchar lead = uchar(line.at(i));
        qsizetype len = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
        len = qMin(len, line.size() - i);
        if (octets + len > 75) {
            out.append("\r\n ");
            octets = 1; // the blank that starts the continuation counts
        }
        out.append(line.constData() + i, len);
        octets += int(len);
        i += len;
    }
    return out;
}

QByteArray write(const Event &event)
{
    QList<QByteArray> lines{"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Clinora 5//Promemoria appuntamenti//IT",
                            "CALSCALE:GREGORIAN", "METHOD:PUBLISH"};
    for (const char *line : RomeTimeZone)
        lines << QByteArray(line);
    lines << "BEGIN:VEVENT";
    lines << "UID:" + escapeText(event.uid).toUtf8();
    lines << "DTSTAMP:" + event.stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    lines << "DTSTART;TZID=Europe/Rome:" + localTime(event.start);
    lines << "DTEND;TZID=Europe/Rome:" + localTime(event.start.addSecs(qint64(qMax(1, event.minutes)) * 60));
    lines << "SUMMARY:" + escapeText(event.summary).toUtf8();
    if (!event.description.isEmpty())
        lines << "DESCRIPTION:" + escapeText(event.description).toUtf8();
    if (!event.location.isEmpty())
        lines << "LOCATION:" + escapeText(event.location).toUtf8();
    if (!event.organizerMail.isEmpty())
        lines << "ORGANIZER;CN=" + paramText(event.organizerName) + ":mailto:" + event.organizerMail.toUtf8();
    lines << "STATUS:CONFIRMED" << "TRANSP:OPAQUE" << "END:VEVENT" << "END:VCALENDAR";
    QByteArray out;
    for (const QByteArray &line : std::as_const(lines))
        out += fold(line) + "\r\n";
    return out;
}

} // namespace recalls::ICalendar
