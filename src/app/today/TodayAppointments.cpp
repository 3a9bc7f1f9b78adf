/*
 * Joins practitioners and appointments in memory: the first query fills out and an index from key
 * to position, the second brings the day's rows already sorted, and each row with a known
 * practitioner is appended to that one, so the lists keep the query's order.
 */
#include "app/today/TodayAppointments.h"

#include "app/login/CurrentUser.h"

#include <QHash>

namespace app {

bool readTodayAppointments(Connection &connection, const QDate &date, QVector<TodayPractitioner> &out)
{
    out.clear();
    ResultSet practitioners;
    if (!connection.query(QStringLiteral("SELECT [IDAnagrafica], [sCognomeRS], [sNome] FROM [tblAnagrafiche] "
                                         "WHERE [IDCategoria] = 4"),
                          practitioners))
        return false;
    QHash<qint32, int> index; // practitioner key -> position in out
    out.reserve(practitioners.rows.size());
    for (const auto &row : std::as_const(practitioners.rows)) {
        TodayPractitioner p;
        p.key = row.value(0).toInt();
        p.name = displayName(row.value(1).toString(), row.value(2).toString());
        // A position stays right while out grows, where a pointer to an element might not.
        index.insert(p.key, int(out.size()));
        out << p;
    }
    if (out.isEmpty())
        return true;

    ResultSet appointments;
    if (!connection.query(QStringLiteral("SELECT [a].[IDAppuntamento], [a].[IDUtente], [a].[sOra], [p].[sCognomeRS], "
                                         "[p].[sNome] FROM [tblAppuntamenti] AS [a] LEFT JOIN [tblAnagrafiche] AS [p] "
                                         "ON [p].[IDAnagrafica] = [a].[IDPaziente] WHERE [a].[dtData] = ? "
                                         "ORDER BY [a].[sOra], [a].[IDAppuntamento]"),
                          appointments, {date})) {
        // Practitioners without their appointments would look like an empty day, so the half-read
        // result is dropped.
        out.clear();
        return false;
    }
    for (const auto &row : std::as_const(appointments.rows)) {
        const auto it = index.constFind(row.value(1).toInt());
        if (it == index.constEnd())
            continue; // a collaborator who is no longer one
        TodayAppointment a;
        a.key = row.value(0).toInt();
        a.time = row.value(2).toString();
        // The LEFT JOIN keeps an appointment whose patient row is gone; its surname then comes
        // back null.
        a.patient = row.value(3).isNull() ? QString() : displayName(row.value(3).toString(), row.value(4).toString());
        out[it.value()].appointments << a;
    }
    return true;
}

} // namespace app
