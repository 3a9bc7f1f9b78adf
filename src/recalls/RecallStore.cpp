#include "recalls/RecallStore.h"

#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"
#include "recalls/RecallDates.h"

#include <QHash>

namespace recalls::RecallStore {

namespace {

using RecallDates::fromStored;

QVariant dateParam(const QDate &date) { return date.isValid() ? QVariant(date) : QVariant(); }

QString joined(const QVariant &surname, const QVariant &name)
{
    return (surname.toString().trimmed() + QLatin1Char(' ') + name.toString().trimmed()).trimmed();
}

QDate later(const QDate &a, const QDate &b)
{
    if (!a.isValid())
        return b;
    if (!b.isValid())
        return a;
    return qMax(a, b);
}

struct Visit
{
    QDate date;
    qint32 collaborator = 0;
};

} // namespace

QString kindsSource()
{
    return QStringLiteral("SELECT [IDTipoRichiamo], [sDescrizione] FROM [tblTipiRichiamo] ORDER BY [sDescrizione]");
}

QList<RecallKind> kinds(Connection &connection)
{
    ResultSet rows;
    QList<RecallKind> list;
    if (!connection.query(QStringLiteral("SELECT [IDTipoRichiamo], [sDescrizione], [lMesi], [IDClasse] FROM [tblTipiRichiamo] "
                                         "ORDER BY [sDescrizione]"),
                          rows))
        return list;
    for (const auto &row : std::as_const(rows.rows))
        list.append({row.value(0).toInt(), row.value(1).toString(), row.value(2).toInt(), row.value(3).toInt()});
    return list;
}

QList<RecallPlan> plansOf(Connection &connection, qint32 patient)
{
    ResultSet rows;
    QList<RecallPlan> list;
    if (!connection.query(QStringLiteral("SELECT [tblRichiami].[IDRichiamo], [tblRichiami].[IDTipoRichiamo], [tblRichiami].[IDUtente], "
                                         "[tblRichiami].[dtUltimoInserito], [tblRichiami].[dtUltimo], [tblRichiami].[dtProssimo], "
                                         "[tblRichiami].[dtContatto], [tblRichiami].[sNoteContatto], [tblTipiRichiamo].[sDescrizione] "
                                         "FROM [tblRichiami] LEFT JOIN [tblTipiRichiamo] "
                                         "ON [tblTipiRichiamo].[IDTipoRichiamo] = [tblRichiami].[IDTipoRichiamo] "
                                         "WHERE [tblRichiami].[IDPaziente] = ? ORDER BY [tblTipiRichiamo].[sDescrizione], [tblRichiami].[IDRichiamo]"),
                          rows, {patient}))
        return list;
    for (const auto &row : std::as_const(rows.rows)) {
        RecallPlan p;
        p.key = row.value(0).toInt();
        p.patient = patient;
        p.kind = row.value(1).toInt();
        p.collaborator = row.value(2).toInt();
        p.entered = fromStored(row.value(3));
        p.last = fromStored(row.value(4));
        p.next = fromStored(row.value(5));
        p.contacted = fromStored(row.value(6));
        p.contactNote = row.value(7).toString();
        p.kindName = row.value(8).toString();
        list << p;
    }
    return list;
}

bool refreshPatient(Connection &connection, qint32 patient, qint32 excludedAppointment)
{
    if (patient <= 0)
        return true;
    const QList<RecallKind> kindList = kinds(connection);
    if (connection.lastError() != ArchiveError::None)
        return false;
    QHash<qint32, RecallKind> kindOf;
    QHash<qint32, qint32> kindOfClass; // the first kind linked to a class
    for (const RecallKind &k : kindList) {
        kindOf.insert(k.key, k);
        if (k.itemClass > 0 && !kindOfClass.contains(k.itemClass))
            kindOfClass.insert(k.itemClass, k.key);
    }

    // The latest appointment of each kind (the later key on the same day).
    ResultSet rows;
    if (!connection.query(QStringLiteral("SELECT [IDTipoRichiamo], [dtData], [IDUtente] FROM [tblAppuntamenti] "
                                         "WHERE [IDPaziente] = ? AND [IDTipoRichiamo] > 0 AND [IDAppuntamento] <> ? "
                                         "ORDER BY [dtData], [IDAppuntamento]"),
                          rows, {patient, excludedAppointment}))
        return false;
    QHash<qint32, Visit> visits;
    for (const auto &row : std::as_const(rows.rows)) {
        const QDate date = fromStored(row.value(1));
        if (date.isValid())
            visits.insert(row.value(0).toInt(), {date, row.value(2).toInt()});
    }

    // The latest chart holding a treatment of a linked class.
    QHash<qint32, QDate> treated;
    if (!kindOfClass.isEmpty()) {
        if (!connection.query(QStringLiteral("SELECT [tblVociDiListino].[IDClasse], [tblCartelleCliniche].[dtData] FROM [tblPrestazioni] "
                                             "INNER JOIN [tblCartelleCliniche] ON [tblCartelleCliniche].[IDCartellaClinica] = [tblPrestazioni].[IDCartellaClinica] "
                                             "INNER JOIN [tblVociDiListino] ON [tblVociDiListino].[IDVoceDiListino] = [tblPrestazioni].[IDVoceDiListino] "
                                             "WHERE [tblPrestazioni].[IDPaziente] = ? AND [tblVociDiListino].[IDClasse] > 0"),
                              rows, {patient}))
            return false;
        for (const auto &row : std::as_const(rows.rows)) {
            const qint32 kind = kindOfClass.value(row.value(0).toInt());
            const QDate date = fromStored(row.value(1));
            if (kind > 0 && date.isValid())
                treated[kind] = later(treated.value(kind), date);
        }
    }

    const QList<RecallPlan> plans = plansOf(connection, patient);
    if (connection.lastError() != ArchiveError::None)
        return false;
    QHash<qint32, RecallPlan> planOf;
    for (const RecallPlan &p : plans)
        if (!planOf.contains(p.kind))
            planOf.insert(p.kind, p);

    QList<qint32> touched = planOf.keys();
    for (qint32 k : visits.keys())
        if (!touched.contains(k))
            touched << k;
    for (qint32 k : treated.keys())
        if (!touched.contains(k))
            touched << k;

    for (qint32 kind : std::as_const(touched)) {
        const bool hasPlan = planOf.contains(kind);
        const RecallPlan plan = planOf.value(kind);
        const Visit visit = visits.value(kind);
        const QDate last = later(later(plan.entered, visit.date), treated.value(kind));
        const QDate next = RecallDates::nextDue(last, kindOf.value(kind).months);
        const qint32 collaborator = visit.date.isValid() ? visit.collaborator : plan.collaborator;
        if (hasPlan) {
            if (plan.last == last && plan.next == next && plan.collaborator == collaborator)
                continue;
            if (!connection.execute(QStringLiteral("UPDATE [tblRichiami] SET [dtUltimo] = ?, [dtProssimo] = ?, [IDUtente] = ? "
                                                   "WHERE [IDRichiamo] = ?"),
                                    {dateParam(last), dateParam(next), collaborator, plan.key}))
                return false;
        } else {
            if (!last.isValid() || !kindOf.contains(kind))
                continue;
            const qint32 key = fnNextKey(connection, QStringLiteral("tblRichiami"));
            if (key <= 0)
                return false;
            if (!connection.execute(QStringLiteral("INSERT INTO [tblRichiami] ([IDRichiamo], [IDPaziente], [IDTipoRichiamo], [IDUtente], "
                                                   "[dtUltimo], [dtProssimo], [sNoteContatto]) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                    {key, patient, kind, collaborator, dateParam(last), dateParam(next), QString()}))
                return false;
        }
    }
    return true;
}

qint32 patientOfAppointment(Connection &connection, qint32 key)
{
    ResultSet rows;
    if (!connection.query(QStringLiteral("SELECT [IDPaziente] FROM [tblAppuntamenti] WHERE [IDAppuntamento] = ?"), rows, {key}))
        return -1;
    return rows.rows.isEmpty() ? 0 : rows.rows.first().value(0).toInt();
}

bool appointmentSaved(Connection &connection, qint32 key, qint32 previousPatient)
{
    const qint32 patient = patientOfAppointment(connection, key);
    if (patient < 0)
        return false;
    if (previousPatient > 0 && previousPatient != patient && !refreshPatient(connection, previousPatient))
        return false;
    return refreshPatient(connection, patient);
}

bool appointmentRemoved(Connection &connection, qint32 key)
{
    const qint32 patient = patientOfAppointment(connection, key);
    return patient >= 0 && refreshPatient(connection, patient, key);
}

bool enterLastDone(Connection &connection, qint32 patient, qint32 kind, const QDate &date)
{
    ResultSet rows;
    if (patient <= 0 || kind <= 0
        || !connection.query(QStringLiteral("SELECT [IDRichiamo] FROM [tblRichiami] WHERE [IDPaziente] = ? AND [IDTipoRichiamo] = ? "
                                            "ORDER BY [IDRichiamo]"),
                             rows, {patient, kind}))
        return false;
    if (rows.rows.isEmpty()) {
        const qint32 key = fnNextKey(connection, QStringLiteral("tblRichiami"));
        if (key <= 0
            || !connection.execute(QStringLiteral("INSERT INTO [tblRichiami] ([IDRichiamo], [IDPaziente], [IDTipoRichiamo], [IDUtente], "
                                                  "[dtUltimoInserito], [sNoteContatto]) VALUES (?, ?, ?, 0, ?, ?)"),
                                   {key, patient, kind, dateParam(date), QString()}))
            return false;
    } else if (!connection.execute(QStringLiteral("UPDATE [tblRichiami] SET [dtUltimoInserito] = ? WHERE [IDRichiamo] = ?"),
                                   {dateParam(date), rows.rows.first().value(0)})) {
        return false;
    }
    return refreshPatient(connection, patient);
}

bool markContacted(Connection &connection, qint32 plan, const QDate &day, const QString &note)
{
    return connection.execute(QStringLiteral("UPDATE [tblRichiami] SET [dtContatto] = ?, [sNoteContatto] = ? WHERE [IDRichiamo] = ?"),
                              {dateParam(day), note.left(255), plan});
}

QString dueListSql(const DueFilter &filter, QVariantList &params)
{
    QString sql = QStringLiteral(
        "SELECT [tblRichiami].[IDRichiamo], [tblRichiami].[IDPaziente], [tblRichiami].[IDTipoRichiamo], [tblRichiami].[IDUtente], "
        "[tblRichiami].[dtUltimo], [tblRichiami].[dtProssimo], [tblRichiami].[dtContatto], [tblRichiami].[sNoteContatto], "
        "[tblAnagrafiche].[sCognomeRS], [tblAnagrafiche].[sNome], [tblAnagrafiche].[sTelefono], [tblAnagrafiche].[sCellulare], "
        "[tblAnagrafiche].[sEMail], [tblAnagrafiche].[sIndirizzo], [tblAnagrafiche].[sCitta], [tblAnagrafiche].[sCap], "
        "[tblAnagrafiche].[sProvincia], [tblTipiRichiamo].[sDescrizione], "
        "(SELECT MAX([tblAppuntamenti].[dtData]) FROM [tblAppuntamenti] WHERE [tblAppuntamenti].[IDPaziente] = [tblRichiami].[IDPaziente] "
        "AND [tblAppuntamenti].[dtData] < ?) AS [nUltimaVisita], "
        "(SELECT MIN([tblAppuntamenti].[dtData]) FROM [tblAppuntamenti] WHERE [tblAppuntamenti].[IDPaziente] = [tblRichiami].[IDPaziente] "
        "AND [tblAppuntamenti].[dtData] >= ?) AS [nProssimoAppuntamento] "
        "FROM ([tblRichiami] INNER JOIN [tblAnagrafiche] ON [tblAnagrafiche].[IDAnagrafica] = [tblRichiami].[IDPaziente]) "
        "LEFT JOIN [tblTipiRichiamo] ON [tblTipiRichiamo].[IDTipoRichiamo] = [tblRichiami].[IDTipoRichiamo] "
        "WHERE [tblRichiami].[dtProssimo] <= ?");
    params = {filter.today, filter.today, filter.to};
    if (!filter.overdue && filter.from.isValid()) {
        sql += QStringLiteral(" AND [tblRichiami].[dtProssimo] >= ?");
        params << filter.from;
    }
    if (filter.kind > 0) {
        sql += QStringLiteral(" AND [tblRichiami].[IDTipoRichiamo] = ?");
        params << filter.kind;
    }
    if (filter.collaborator > 0) {
        sql += QStringLiteral(" AND [tblRichiami].[IDUtente] = ?");
        params << filter.collaborator;
    }
    sql += QStringLiteral(" ORDER BY [tblRichiami].[dtProssimo], [tblAnagrafiche].[sCognomeRS], [tblAnagrafiche].[sNome], "
                          "[tblRichiami].[IDRichiamo]");
    return sql;
}

bool dueList(Connection &connection, const DueFilter &filter, QList<DueRecall> &out)
{
    out.clear();
    QVariantList params;
    const QString sql = dueListSql(filter, params);
    ResultSet rows;
    if (!connection.query(sql, rows, params))
        return false;

    // The collaborators are few: their names are read once.
    ResultSet people;
    if (!connection.query(QStringLiteral("SELECT [IDAnagrafica], [sCognomeRS], [sNome] FROM [tblAnagrafiche] WHERE [IDCategoria] = 4"),
                          people))
        return false;
    QHash<qint32, QString> collaborators;
    for (const auto &row : std::as_const(people.rows))
        collaborators.insert(row.value(0).toInt(), joined(row.value(1), row.value(2)));

    out.reserve(rows.rows.size());
    for (const auto &row : std::as_const(rows.rows)) {
        DueRecall d;
        d.plan = row.value(0).toInt();
        d.patient = row.value(1).toInt();
        d.kind = row.value(2).toInt();
        d.collaborator = row.value(3).toInt();
        d.last = fromStored(row.value(4));
        d.next = fromStored(row.value(5));
        d.contacted = fromStored(row.value(6));
        d.contactNote = row.value(7).toString();
        d.patientName = joined(row.value(8), row.value(9));
        d.phone = row.value(10).toString();
        d.mobile = row.value(11).toString();
        d.email = row.value(12).toString().trimmed();
        d.address = row.value(13).toString();
        d.town = row.value(14).toString();
        d.postCode = row.value(15).toString();
        d.province = row.value(16).toString();
        d.kindName = row.value(17).toString();
        d.lastVisit = fromStored(row.value(18));
        d.nextAppointment = fromStored(row.value(19));
        d.collaboratorName = collaborators.value(d.collaborator);
        out << d;
    }
    return true;
}

} // namespace recalls::RecallStore
