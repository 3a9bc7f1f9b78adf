#include "recalls/Reminders.h"

#include "base/Values.h"
#include "recalls/ICalendar.h"

#include <QRegularExpression>

namespace recalls::Reminders {

QString fill(const QString &text, const QMap<QString, QString> &fields)
{
    static const QRegularExpression field(QStringLiteral("\\[([^\\[\\]]{1,40})\\]"));
    QString out;
    qsizetype from = 0;
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        const auto value = fields.constFind(m.captured(1));
        out += value != fields.cend() ? *value : m.captured(0);
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

QMap<QString, QString> fieldsOf(const ReminderAppointment &a, const PracticeDetails &practice)
{
    return {{QStringLiteral("Nome"), (a.name + QLatin1Char(' ') + a.surname).trimmed()},
            {QStringLiteral("Data"), values::formatDate(a.date)},
            {QStringLiteral("Ora"), a.time},
            {QStringLiteral("Collaboratore"), a.collaboratorName},
            {QStringLiteral("Studio"), practice.name},
            {QStringLiteral("Tipo"), a.kindName}};
}

Skip skipReason(const ReminderAppointment &a, bool sendAgain)
{
    if (!a.consent)
        return Skip::NoConsent;
    if (!mail::fnIsMailAddress(a.email))
        return Skip::NoAddress;
    if (a.sent && !sendAgain)
        return Skip::AlreadySent;
    return Skip::None;
}

QDateTime startOf(const ReminderAppointment &a)
{
    QString time = a.time;
    time.replace(QLatin1Char(':'), QLatin1Char('.'));
    const QTime t = QTime::fromString(time, QStringLiteral("HH.mm"));
    if (!a.date.isValid() || !t.isValid())
        return {};
    return QDateTime(a.date, t);
}

Outgoing compose(const ReminderAppointment &a, const PracticeDetails &practice, const MessageTemplate &texts,
                 const QString &organizerMail, const QDateTime &stamp, int minutes)
{
    const QMap<QString, QString> fields = fieldsOf(a, practice);
    Outgoing out;
    out.appointment = a.key;
    out.to = {(a.name + QLatin1Char(' ') + a.surname).trimmed(), a.email};
    out.subject = fill(texts.subject, fields);
    out.body = fill(texts.body, fields);
    const QDateTime start = startOf(a);
    if (start.isValid()) {
        ICalendar::Event event;
        // One identity per appointment and practice: a reminder sent again updates the same entry.
        const QString domain = organizerMail.mid(organizerMail.indexOf(QLatin1Char('@')) + 1);
        event.uid = QStringLiteral("appuntamento-%1@%2").arg(a.key).arg(domain.isEmpty() ? QStringLiteral("clinora") : domain);
        event.stamp = stamp;
        event.start = start;
        event.minutes = minutes;
        event.summary = practice.name.isEmpty() ? out.subject
                                                : practice.name + (a.collaboratorName.isEmpty() ? QString()
                                                                                                 : QStringLiteral(" - ") + a.collaboratorName);
        event.description = out.body;
        event.location = practice.address;
        event.organizerName = practice.name;
        event.organizerMail = organizerMail;
        out.parts << mail::MailPart{QByteArrayLiteral("text/calendar; charset=UTF-8; method=PUBLISH"),
                                    QStringLiteral("appuntamento.ics"), ICalendar::write(event)};
    }
    return out;
}

} // namespace recalls::Reminders
