#include "agenda/AppointmentStore.h"

#include "agenda/AppointmentTime.h"
#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "archive/SqlDialect.h"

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

bool lockBookings(Connection &connection)
{
    const QString lock = connection.dialect().lockKeys(QString::fromLatin1(Table));
    return lock.isEmpty() || connection.execute(lock);
}

QVariant collaboratorOf(Connection &connection, qint32 key)
{
    return connection.scalar(QStringLiteral("SELECT [IDUtente] FROM [tblAppuntamenti] WHERE [IDAppuntamento] = ?"), {key});
}

QString patientOf(Connection &connection, qint32 key)
{
    ResultSet rows;
    if (key <= 0
        || !connection.query(QStringLiteral("SELECT [tblAnagrafiche].[sCognomeRS], [tblAnagrafiche].[sNome] FROM [tblAppuntamenti] "
                                            "INNER JOIN [tblAnagrafiche] ON [tblAnagrafiche].[IDAnagrafica] = [tblAppuntamenti].[IDPaziente] "
                                            "WHERE [tblAppuntamenti].[IDAppuntamento] = ?"),
                             rows, {key})
        || rows.rows.isEmpty())
        return {};
    const auto &row = rows.rows.first();
    return (row.value(0).toString().trimmed() + QLatin1Char(' ') + row.value(1).toString().trimmed()).trimmed();
}

QList<QDate> bookedDays(Connection &connection, qint32 collaborator, const QDate &from, const QDate &to)
{
    ResultSet rows;
    if (!connection.query(QStringLiteral("SELECT DISTINCT [dtData] FROM [tblAppuntamenti] "
                                         "WHERE [IDUtente] = ? AND [dtData] >= ? AND [dtData] <= ?"),
                          rows, {collaborator, from, to}))
        return {};
    QList<QDate> days;
    for (const auto &row : std::as_const(rows.rows)) {
        const QVariant v = row.value(0);
        const QDate day = v.typeId() == QMetaType::QDate ? v.toDate()
                          : v.typeId() == QMetaType::QDateTime ? v.toDateTime().date()
                                                                : QDate::fromString(v.toString().left(10), Qt::ISODate);
        if (day.isValid())
            days << day;
    }
    return days;
}

QList<QVariantHash> dayPrintRows(const DataSource &day, const QHash<qint32, QString> &patientNames)
{
    QList<QVariantHash> rows;
    rows.reserve(day.recordCount());
    const int keyCol = day.fieldIndex(QStringLiteral("IDAppuntamento"));
    const int dateCol = day.fieldIndex(QStringLiteral("dtData"));
    const int timeCol = day.fieldIndex(QStringLiteral("sOra"));
    const int patientCol = day.fieldIndex(QStringLiteral("IDPaziente"));
    const int notesCol = day.fieldIndex(QStringLiteral("sNote"));
    for (int row = 0; row < day.recordCount(); ++row)
        rows.append({{QStringLiteral("ID"), day.cell(row, keyCol)},
                     {QStringLiteral("Data"), day.cell(row, dateCol)},
                     {QStringLiteral("Ora"), day.cell(row, timeCol)},
                     {QStringLiteral("Paziente"), patientNames.value(day.cell(row, patientCol).toInt())},
                     {QStringLiteral("Note"), day.cell(row, notesCol)}});
    return rows;
}

} // namespace agenda::AppointmentStore
