/*
 * Keeps the link between stored messages and the people they go to, and turns those people into
 * addresses for sending. Names and addresses are read from the registry at each load, since a
 * recipient row holds only keys. Writing replaces a message's whole list by deleting first and
 * inserting after, so the caller's transaction has to cover both.
 */
#include "mail/MailStore.h"

#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"

namespace mail {

namespace {

// Columns are found by name, so each query passed here must select all four of them.
Recipient fromRow(const ResultSet &rows, int row)
{
    Recipient r;
    r.person = rows.value(row, QStringLiteral("IDAnagrafica")).toInt();
    r.surname = rows.value(row, QStringLiteral("sCognomeRS")).toString();
    r.name = rows.value(row, QStringLiteral("sNome")).toString();
    r.email = rows.value(row, QStringLiteral("sEMail")).toString();
    return r;
}

} // namespace

QString Recipient::text() const
{
    QString text = surname;
    if (!name.isEmpty())
        text += QLatin1Char(' ') + name;
    return text + QStringLiteral(" <") + email + QLatin1Char('>');
}

MailAddress Recipient::address() const
{
    // The address is trimmed for sending, while text() shows it as stored. Surname "Rossi" and
    // name "Anna" give "Rossi Anna"; without a name there is no trailing blank.
    return {name.isEmpty() ? surname : surname + QLatin1Char(' ') + name, email.trimmed()};
}

bool fnFindRecipient(Connection &connection, qint32 person, Recipient *recipient)
{
    // A null `recipient` only asks whether the person exists. On failure the caller's object is
    // left untouched.
    ResultSet rows;
    if (!connection.query(QStringLiteral("SELECT [IDAnagrafica], [sCognomeRS], [sNome], [sEMail] FROM [tblAnagrafiche] "
                                         "WHERE [IDAnagrafica] = ?"),
                          rows, {person})
        || rows.rows.isEmpty())
        return false;
    if (recipient)
        *recipient = fromRow(rows, 0);
    return true;
}

QList<Recipient> fnLoadRecipients(Connection &connection, qint32 message)
{
    QList<Recipient> list;
    ResultSet rows;
    // A message without a positive key has no stored rows, so the archive isn't asked. A failed
    // query gives the same empty list as a message without recipients.
    if (message <= 0
        || !connection.query(QStringLiteral("SELECT [tblAnagrafiche].[IDAnagrafica], [sCognomeRS], [sNome], [sEMail] "
                                            "FROM [tblDestinatari] INNER JOIN [tblAnagrafiche] "
                                            "ON [tblDestinatari].[IDAnagrafica] = [tblAnagrafiche].[IDAnagrafica] "
                                            "WHERE [tblDestinatari].[IDEMail] = ? ORDER BY [tblDestinatari].[IDDestinatario]"),
                             rows, {message}))
        return list;
    for (int r = 0; r < rows.rows.size(); ++r)
        list << fromRow(rows, r);
    return list;
}

bool fnWriteRecipients(Connection &connection, qint32 message, const QList<qint32> &people)
{
    // The old rows go first, so an empty `people` simply clears the list. A failure further down
    // leaves the rows half written until the caller rolls back.
    if (!fnDeleteRecipients(connection, message))
        return false;
    for (const qint32 person : people) {
        // Each row takes the smallest free key; written in list order, the keys keep that order.
        const qint32 key = fnNextKey(connection, QStringLiteral("tblDestinatari"));
        // The key is asked for anew on each turn, because the row just inserted has taken the
        // previous one.
        if (key <= 0)
            return false;
        if (!connection.execute(QStringLiteral("INSERT INTO [tblDestinatari] ([IDDestinatario], [IDEMail], [IDAnagrafica]) "
                                               "VALUES (?, ?, ?)"),
                                {key, message, person}))
            return false;
    }
    return true;
}

bool fnDeleteRecipients(Connection &connection, qint32 message)
{
    return connection.execute(QStringLiteral("DELETE FROM [tblDestinatari] WHERE [IDEMail] = ?"), {message});
}

} // namespace mail
