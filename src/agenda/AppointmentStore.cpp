#include "agenda/AppointmentStore.h"

#include "agenda/AppointmentTime.h"
#include "archive/ArchiveHelpers.h"

namespace agenda::AppointmentStore {

QString daySource(qint32 collaborator, const QDate &date)
{
    return QStringLiteral("SELECT * FROM [tblAppuntamenti] WHERE [IDUtente] = ") + QString::number(collaborator)
           + QLatin1String(" AND [dtData] = ") + fnSqlDate(date) + QLatin1String(" ORDER BY [sOra]");
}

qint32 collision(Connection &connection, qint32 collaborator, const QDate &date, const QString &time, qint32 ownKey)
{
    // A collaborator's day holds a handful of rows: they are compared here in the stored form, which also
    // covers older rows written with a colon.
    ResultSet rows;
    if (!connection.query(QStringLiteral("SELECT [IDAppuntamento], [sOra] FROM [tblAppuntamenti] "
                                         "WHERE [IDUtente] = ? AND [dtData] = ?"),
                          rows, {collaborator, date}))
        return -1;
    const QString wanted = AppointmentTime::comparable(time);
    for (const auto &row : std::as_const(rows.rows)) {
        const qint32 key = row.value(0).toInt();
        if (key != ownKey && AppointmentTime::comparable(row.value(1).toString()) == wanted)
            return key;
    }
    return 0;
}

} // namespace agenda::AppointmentStore
