#include "recalls/ReminderStore.h"

#include "archive/Connection.h"
#include "recalls/RecallDates.h"

#include <QHash>

namespace recalls::ReminderStore {

namespace {
QString joined(const QVariant &a, const QVariant &b)
{
    return (a.toString().trimmed() + QLatin1Char(' ') + b.toString().trimmed()).trimmed();
}
} // namespace

bool appointmentsOf(Connection &connection, const QDate &day, QList<ReminderAppointment> &out)
{
    out.clear();
    ResultSet rows;
    if (!connection.query(QStringLiteral(
                              "SELECT [tblAppuntamenti].[IDAppuntamento], [tblAppuntamenti].[sOra], [tblAppuntamenti].[IDPaziente], "
                              "[tblAppuntamenti].[IDUtente], [tblAppuntamenti].[IDTipoRichiamo], [tblAppuntamenti].[bPromemoriaInviato], "
                              "[tblAppuntamenti].[dtPromemoria], [tblAppuntamenti].[tmPromemoria], [tblAppuntamenti].[sEsitoPromemoria], "
                              "[tblAnagrafiche].[sCognomeRS], [tblAnagrafiche].[sNome], [tblAnagrafiche].[sEMail], "
                              "[tblAnagrafiche].[bConsensoPromemoria] "
                              "FROM [tblAppuntamenti] INNER JOIN [tblAnagrafiche] ON [tblAnagrafiche].[IDAnagrafica] = [tblAppuntamenti].[IDPaziente] "
                              "WHERE [tblAppuntamenti].[dtData] = ? "
                              "ORDER BY [tblAppuntamenti].[sOra], [tblAppuntamenti].[IDAppuntamento]"),
                          rows, {day}))
        return false;
    ResultSet names;
    if (!connection.query(QStringLiteral("SELECT [IDAnagrafica], [sCognomeRS], [sNome] FROM [tblAnagrafiche] WHERE [IDCategoria] = 4"),
                          names))
        return false;
    QHash<qint32, QString> collaborators;
    for (const auto &row : std::as_const(names.rows))
        collaborators.insert(row.value(0).toInt(), joined(row.value(1), row.value(2)));
    ResultSet kinds;
    if (!connection.query(QStringLiteral("SELECT [IDTipoRichiamo], [sDescrizione] FROM [tblTipiRichiamo]"), kinds))
        return false;
    QHash<qint32, QString> kindNames;
    for (const auto &row : std::as_const(kinds.rows))
        kindNames.insert(row.value(0).toInt(), row.value(1).toString());

    for (const auto &row : std::as_const(rows.rows)) {
        ReminderAppointment a;
        a.key = row.value(0).toInt();
        a.date = day;
        a.time = row.value(1).toString().trimmed();
        a.patient = row.value(2).toInt();
        a.collaborator = row.value(3).toInt();
        a.collaboratorName = collaborators.value(a.collaborator);
        a.kind = row.value(4).toInt();
        a.kindName = kindNames.value(a.kind);
        a.sent = row.value(5).toBool();
        const QDate triedOn = RecallDates::fromStored(row.value(6));
        if (triedOn.isValid()) {
            const QVariant t = row.value(7);
            const QTime at = t.typeId() == QMetaType::QTime ? t.toTime() : QTime::fromString(t.toString(), QStringLiteral("HH:mm:ss"));
            a.tried = QDateTime(triedOn, at.isValid() ? at : QTime(0, 0));
        }
        a.result = row.value(8).toString();
        a.surname = row.value(9).toString().trimmed();
        a.name = row.value(10).toString().trimmed();
        a.email = row.value(11).toString().trimmed();
        a.consent = row.value(12).toBool();
        out << a;
    }
    return true;
}

PracticeDetails practice(Connection &connection)
{
    PracticeDetails p;
    ResultSet rows;
    if (!connection.query(QStringLiteral("SELECT [sCognomeRS], [sNome], [sIndirizzo], [sCap], [sCitta], [sTelefono], [sEMail] "
                                         "FROM [tblAzienda] ORDER BY [IDAzienda]"),
                          rows)
        || rows.rows.isEmpty())
        return p;
    const auto &row = rows.rows.first();
    p.name = joined(row.value(0), row.value(1));
    const QString town = joined(row.value(3), row.value(4));
    p.address = row.value(2).toString().trimmed();
    if (!town.isEmpty())
        p.address += (p.address.isEmpty() ? QString() : QStringLiteral(", ")) + town;
    p.phone = row.value(5).toString().trimmed();
    p.email = row.value(6).toString().trimmed();
    return p;
}

MessageTemplate messageTemplate(Connection &connection, qint32 key)
{
    ResultSet rows;
    if (!connection.query(QStringLiteral("SELECT [sOggetto], [sCorpo] FROM [tblModelliMessaggio] WHERE [IDModelloMessaggio] = ?"), rows,
                          {key})
        || rows.rows.isEmpty())
        return {};
    return {rows.rows.first().value(0).toString(), rows.rows.first().value(1).toString()};
}

bool recordSend(Connection &connection, qint32 key, bool sent, const QDateTime &when, const QString &result)
{
    // "sent" only ever turns on: a failed resend does not make a delivered reminder undelivered.
    if (sent)
        return connection.execute(QStringLiteral("UPDATE [tblAppuntamenti] SET [bPromemoriaInviato] = ?, [dtPromemoria] = ?, "
                                                 "[tmPromemoria] = ?, [sEsitoPromemoria] = ? WHERE [IDAppuntamento] = ?"),
                                  {true, when.date(), when.time(), result.left(255), key});
    return connection.execute(QStringLiteral("UPDATE [tblAppuntamenti] SET [dtPromemoria] = ?, [tmPromemoria] = ?, "
                                             "[sEsitoPromemoria] = ? WHERE [IDAppuntamento] = ?"),
                              {when.date(), when.time(), result.left(255), key});
}

} // namespace recalls::ReminderStore
