#pragma once

#include "mail/MailMessage.h"

#include <QList>
#include <QString>

class Connection;

namespace mail {

// A recipient of a stored message: the person and what the mailer shows and sends of them.
struct Recipient
{
    qint32 person = 0;
    QString surname;
    QString name;
    QString email;

    // sCognomeRS, " " + sNome when there is one, " <" + sEMail + ">".
    QString text() const;
    MailAddress address() const;
};

// The person `person` of tblAnagrafiche as a recipient; false when there is no such person.
bool fnFindRecipient(Connection &connection, qint32 person, Recipient *recipient);

// The recipients of message `message` in the order they were added, leaving out people no longer in the
// registry.
QList<Recipient> fnLoadRecipients(Connection &connection, qint32 message);

// Inside the caller's transaction: the message's stored recipients are deleted and one tblDestinatari
// row is written per person, in order, each with the table's next key. False at the first refused
// statement.
bool fnWriteRecipients(Connection &connection, qint32 message, const QList<qint32> &people);

// Inside the caller's transaction: the message's recipients are deleted (with the message).
bool fnDeleteRecipients(Connection &connection, qint32 message);

} // namespace mail
