#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

class Connection;

namespace recalls {

// An appointment of the day with what its reminder needs.
struct ReminderAppointment
{
    qint32 key = 0;
    QDate date;
    QString time;           // as stored ("10.30")
    qint32 patient = 0;
    QString surname, name;  // the patient's
    QString email;
    bool consent = false;   // bConsensoPromemoria
    qint32 collaborator = 0;
    QString collaboratorName;
    qint32 kind = 0;
    QString kindName;
    bool sent = false;      // the server took a reminder of it
    QDateTime tried;        // the last attempt (invalid: never)
    QString result;         // what came of it
};

// The practice as the messages name it: its name, address and the sender's address.
struct PracticeDetails
{
    QString name;
    QString address; // street, postcode and town on one line
    QString phone;
    QString email;
};

struct MessageTemplate
{
    QString subject;
    QString body;
};

// The archive side of the reminders: the appointments of a day, the practice, the message templates,
// and the record of each send on its appointment.
namespace ReminderStore {

inline constexpr qint32 ReminderTemplate = 1; // tblModelliMessaggio: the appointment reminder
inline constexpr qint32 RecallTemplate = 2;   // the recall message

// The appointments of `day` in time order with their patients; false when the archive could not be read.
bool appointmentsOf(Connection &connection, const QDate &day, QList<ReminderAppointment> &out);

PracticeDetails practice(Connection &connection);

// The template `key` (empty texts when it is not there).
MessageTemplate messageTemplate(Connection &connection, qint32 key);

// Records a reminder's attempt on appointment `key`: sent or not, when, and the outcome's text. A
// reminder once sent stays marked sent when a later attempt (asked for) fails.
bool recordSend(Connection &connection, qint32 key, bool sent, const QDateTime &when, const QString &result);

} // namespace ReminderStore
} // namespace recalls
