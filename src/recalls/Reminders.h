#pragma once

#include "mail/MailMessage.h"
#include "recalls/ReminderStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

// The reminders' and recalls' messages, apart from the archive and the network.
namespace recalls::Reminders {

// Fills a template's text: each field written in square brackets ("[Nome]") becomes its value; a
// bracketed word that is no field stays as it is.
QString fill(const QString &text, const QMap<QString, QString> &fields);

// The fields of an appointment's reminder: Nome (name and surname), Data (dd/mm/yyyy), Ora, Collaboratore,
// Studio, Tipo (the recall kind, when the visit has one).
QMap<QString, QString> fieldsOf(const ReminderAppointment &appointment, const PracticeDetails &practice);

// Why an appointment gets no reminder, or None.
enum class Skip { None, NoConsent, NoAddress, AlreadySent };
Skip skipReason(const ReminderAppointment &appointment, bool sendAgain);

// One message to send.
struct Outgoing
{
    qint32 appointment = 0;
    mail::MailAddress to;
    QString subject;
    QString body;
    QList<mail::MailPart> parts; // the appointment as a calendar entry
};

// The reminder of `appointment` from `texts`, with the appointment as a calendar entry (`minutes` long,
// stamped `stamp`) whose organizer is the practice (`organizerMail`: the sender's address).
Outgoing compose(const ReminderAppointment &appointment, const PracticeDetails &practice, const MessageTemplate &texts,
                 const QString &organizerMail, const QDateTime &stamp, int minutes = 30);

// The start of an appointment (its day at its time in Europe/Rome); invalid for an unreadable time.
QDateTime startOf(const ReminderAppointment &appointment);

} // namespace recalls::Reminders
