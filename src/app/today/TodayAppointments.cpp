#include "app/today/TodayAppointments.h"

#include "app/login/CurrentUser.h"

#include "archive/CompactRows.h"

#include <QHash>

namespace app {

bool readTodayAppointments(Connection &connection, const QDate &date, QVector<TodayPractitioner> &out)
{
    out.clear();
    // Read as the record sets read (compact rows, a value decoded when it is asked for): the panel of a
    // large practice lists thousands of rows at every change of the agenda.
    QVector<ColumnInfo> columns;
    CompactRows practitioners;
    if (!connection.queryRows(QStringLiteral("SELECT [IDAnagrafica], [sCognomeRS], [sNome] FROM [tblAnagrafiche] "
                                         "WHERE [IDCategoria] = 4 ORDER BY [IDAnagrafica]"),
                          columns, practitioners))
        return false;
    QHash<qint32, int> index; // practitioner key -> position in out
    out.reserve(practitioners.rowCount());
    index.reserve(practitioners.rowCount());
    for (int r = 0; r < practitioners.rowCount(); ++r) {
        TodayPractitioner p;
        p.key = practitioners.value(r, 0).toInt();
        p.name = displayName(practitioners.value(r, 1).toString(), practitioners.value(r, 2).toString());
        index.insert(p.key, int(out.size()));
        out << p;
    }
    if (out.isEmpty())
        return true;

    CompactRows appointments;
    if (!connection.queryRows(QStringLiteral("SELECT [a].[IDAppuntamento], [a].[IDUtente], [a].[sOra], [p].[sCognomeRS], "
                                         "[p].[sNome] FROM [tblAppuntamenti] AS [a] LEFT JOIN [tblAnagrafiche] AS [p] "
                                         "ON [p].[IDAnagrafica] = [a].[IDPaziente] WHERE [a].[dtData] = ? "
                                         "ORDER BY [a].[sOra], [a].[IDAppuntamento]"),
                          columns, appointments, {date})) {
        out.clear();
        return false;
    }
    for (int r = 0; r < appointments.rowCount(); ++r) {
        const auto it = index.constFind(appointments.value(r, 1).toInt());
        if (it == index.constEnd())
            continue; // a collaborator who is no longer one
        TodayAppointment a;
        a.key = appointments.value(r, 0).toInt();
        a.time = appointments.value(r, 2).toString();
        const QVariant surname = appointments.value(r, 3);
        a.patient = surname.isNull() ? QString() : displayName(surname.toString(), appointments.value(r, 4).toString());
        out[it.value()].appointments << a;
    }
    return true;
}

} // namespace app
