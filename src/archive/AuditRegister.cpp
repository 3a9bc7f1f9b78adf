#include "archive/AuditRegister.h"

#include <QHash>
#include <QSet>

namespace audit {

namespace {

QString table() { return QString::fromLatin1(schema::AuditTable); }

QStringList distinctTexts(Connection &c, const char *field)
{
    ResultSet rs;
    QStringList out;
    if (!c.query(QStringLiteral("SELECT DISTINCT [%1] FROM [%2] ORDER BY [%1]").arg(QLatin1String(field), table()), rs))
        return out;
    for (const auto &row : std::as_const(rs.rows))
        if (!row.value(0).toString().isEmpty())
            out << row.value(0).toString();
    return out;
}

QString personName(const QVariant &surname, const QVariant &name)
{
    const QString first = name.toString().trimmed();
    return first.isEmpty() ? surname.toString().trimmed() : surname.toString().trimmed() + QLatin1Char(' ') + first;
}

// The names of the persons `keys` as the registry holds them now.
bool personNames(Connection &c, const QSet<qint32> &keys, QHash<qint32, QString> &names)
{
    QList<qint32> list(keys.begin(), keys.end());
    constexpr int Chunk = 500;
    for (int at = 0; at < list.size(); at += Chunk) {
        QStringList numbers;
        for (int i = at; i < qMin(int(list.size()), at + Chunk); ++i)
            numbers << QString::number(list.at(i));
        ResultSet rs;
        if (!c.query(QStringLiteral("SELECT [IDAnagrafica], [sCognomeRS], [sNome] FROM [tblAnagrafiche] WHERE [IDAnagrafica] IN (%1)")
                         .arg(numbers.join(QLatin1Char(','))),
                     rs))
            return false;
        for (const auto &row : std::as_const(rs.rows))
            names.insert(row.value(0).toInt(), personName(row.value(1), row.value(2)));
    }
    return true;
}

} // namespace

bool readRegister(Connection &c, const RegisterFilter &filter, QList<RegisterEvent> &events)
{
    events.clear();
    QStringList where;
    QVariantList values;
    if (filter.from.isValid()) {
        where << QStringLiteral("[dtData] >= ?");
        values << filter.from;
    }
    if (filter.to.isValid()) {
        where << QStringLiteral("[dtData] <= ?");
        values << filter.to;
    }
    if (!filter.user.isEmpty()) {
        where << QStringLiteral("[sUtente] = ?");
        values << filter.user;
    }
    if (filter.person > 0) {
        where << QStringLiteral("[IDPaziente] = ?");
        values << filter.person;
    }
    if (!filter.table.isEmpty()) {
        where << QStringLiteral("[sTabella] = ?");
        values << filter.table;
    }
    if (!filter.action.isEmpty()) {
        where << QStringLiteral("[sAzione] = ?");
        values << filter.action;
    }
    QString sql = QStringLiteral("SELECT [IDRegistroAttivita], [dtData], [tmOra], [IDUtente], [sUtente], [sPostazione], [sFinestra], "
                                 "[sTabella], [lChiave], [IDPaziente], [sAzione], [sCampi] FROM [%1]")
                      .arg(table());
    if (!where.isEmpty())
        sql += QLatin1String(" WHERE ") + where.join(QLatin1String(" AND "));
    sql += QLatin1String(" ORDER BY [IDRegistroAttivita] DESC");
    if (filter.limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(filter.limit);
    ResultSet rs;
    if (!c.query(sql, rs, values))
        return false;
    QSet<qint32> persons;
    events.reserve(rs.rows.size());
    for (const auto &row : std::as_const(rs.rows)) {
        RegisterEvent e;
        e.id = row.value(0).toLongLong();
        e.date = row.value(1).toDate();
        e.time = row.value(2).toTime();
        e.userKey = row.value(3).toInt();
        e.user = row.value(4).toString();
        e.workstation = row.value(5).toString();
        e.window = row.value(6).toString();
        e.table = row.value(7).toString();
        e.key = row.value(8).toLongLong();
        e.person = row.value(9).toInt();
        e.action = row.value(10).toString();
        e.changes = decodeChanges(row.value(11).toString());
        if (e.person > 0)
            persons.insert(e.person);
        events.append(e);
    }
    QHash<qint32, QString> names;
    if (!personNames(c, persons, names))
        return false;
    for (RegisterEvent &e : events)
        e.personName = names.value(e.person);
    return true;
}

QStringList registerUsers(Connection &c)
{
    return distinctTexts(c, "sUtente");
}

QStringList registerTables(Connection &c)
{
    return distinctTexts(c, "sTabella");
}

QList<QPair<qint32, QString>> registerPersons(Connection &c)
{
    QList<QPair<qint32, QString>> out;
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT DISTINCT [IDPaziente] FROM [%1] WHERE [IDPaziente] > 0").arg(table()), rs))
        return out;
    QSet<qint32> keys;
    for (const auto &row : std::as_const(rs.rows))
        keys.insert(row.value(0).toInt());
    QHash<qint32, QString> names;
    if (!personNames(c, keys, names))
        return out;
    for (const qint32 key : std::as_const(keys))
        out.append({key, names.value(key, QStringLiteral("[%1]").arg(key))});
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
        const int byName = QString::localeAwareCompare(a.second, b.second);
        return byName != 0 ? byName < 0 : a.first < b.first;
    });
    return out;
}

} // namespace audit
