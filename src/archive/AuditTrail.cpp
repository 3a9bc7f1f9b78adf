#include "archive/AuditTrail.h"

#include "archive/SqlDialect.h"
#include "archive/Transaction.h"
#include "base/AppSettings.h"
#include "base/Log.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTimer>

#include <optional>

namespace audit {

namespace {

constexpr int ReadInterval = 3600; // seconds: one read event per row and user within it
constexpr int ReadBatchDelay = 2000; // ms: the reads noted within it go in one transaction

Session &currentSession()
{
    static Session s;
    return s;
}

QString table() { return QString::fromLatin1(schema::AuditTable); }

QJsonValue toJson(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue::Null;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODate);
    default:
        return v.toString();
    }
}

// Nothing, as a new row's unwritten field reads: null, empty text, 0, no.
bool isEmptyValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return v.toString().isEmpty();
    case QMetaType::Bool:
        return !v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble() == 0;
    default:
        return false;
    }
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    return toJson(a) == toJson(b);
}

struct PendingRead
{
    ConnectionPtr connection;
    QString window;
    QString table;
    qint64 key = 0;
    qint32 person = 0;
    Session session;
    QDateTime at;
};

struct ReadState
{
    QList<PendingRead> pending;
    QHash<QString, QDateTime> recent; // table|key|user -> when last noted
    bool flushScheduled = false;
};

ReadState &reads()
{
    static ReadState s;
    return s;
}

QString readId(const QString &tableName, qint64 key, qint32 user)
{
    return tableName.toLower() + QLatin1Char('|') + QString::number(key) + QLatin1Char('|') + QString::number(user);
}

bool insertEvent(Connection &c, const Session &who, const QDateTime &at, const QString &window, const QString &tableName,
                 qint64 key, Action action, qint32 person, const QString &fields)
{
    if (const QString lock = c.dialect().lockAppend(table()); !lock.isEmpty() && !c.execute(lock))
        return false;
    const QVariant last = c.scalar(QStringLiteral("SELECT MAX([IDRegistroAttivita]) FROM [%1]").arg(table()));
    if (c.lastError() != ArchiveError::None)
        return false;
    const qint64 id = last.toLongLong() + 1;
    return c.execute(QStringLiteral("INSERT INTO [%1] ([IDRegistroAttivita], [dtData], [tmOra], [IDUtente], [sUtente], "
                                    "[sPostazione], [sFinestra], [sTabella], [lChiave], [IDPaziente], [sAzione], [sCampi]) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(table()),
                     {id, at.date(), QTime(at.time().hour(), at.time().minute(), at.time().second()), who.userKey,
                      who.userName.left(30),
                      (who.workstation.isEmpty() ? defaultWorkstationName() : who.workstation).left(64), window.left(40), tableName.left(40), key, person,
                      actionName(action), fields.isEmpty() ? QVariant() : QVariant(fields)});
}

void scheduleFlush()
{
    ReadState &s = reads();
    if (s.flushScheduled)
        return;
    s.flushScheduled = true;
    QTimer::singleShot(ReadBatchDelay, [] {
        reads().flushScheduled = false;
        flushReads();
    });
}

} // namespace

QString actionName(Action action)
{
    switch (action) {
    case Action::New:
        return QStringLiteral("Nuovo");
    case Action::Change:
        return QStringLiteral("Modifica");
    case Action::Delete:
        return QStringLiteral("Eliminazione");
    case Action::Read:
        return QStringLiteral("Lettura");
    }
    return {};
}

bool actionFromName(const QString &name, Action &action)
{
    for (Action a : {Action::New, Action::Change, Action::Delete, Action::Read}) {
        if (actionName(a).compare(name, Qt::CaseInsensitive) == 0) {
            action = a;
            return true;
        }
    }
    return false;
}

void setSession(const Session &session)
{
    currentSession() = session;
}

const Session &session()
{
    return currentSession();
}

QString defaultWorkstationName()
{
    const QString named = AppSettings.WorkstationName.trimmed();
    return named.isEmpty() ? QSysInfo::machineHostName() : named;
}

QString encodeChanges(const QList<FieldChange> &changes)
{
    QJsonArray list;
    for (const FieldChange &c : changes) {
        QJsonObject o;
        o.insert(QStringLiteral("campo"), c.field);
        o.insert(QStringLiteral("prima"), toJson(c.before));
        o.insert(QStringLiteral("dopo"), toJson(c.after));
        list.append(o);
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

QList<FieldChange> decodeChanges(const QString &stored)
{
    QList<FieldChange> changes;
    const QJsonArray list = QJsonDocument::fromJson(stored.toUtf8()).array();
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        changes.append({o.value(QLatin1String("campo")).toString(), o.value(QLatin1String("prima")).toVariant(),
                        o.value(QLatin1String("dopo")).toVariant()});
    }
    return changes;
}

QList<FieldChange> changesBetween(const QStringList &fields, const QVector<QVariant> &before, const QVector<QVariant> &after)
{
    QList<FieldChange> changes;
    for (int i = 0; i < fields.size(); ++i) {
        const QVariant b = before.value(i);
        const QVariant a = after.value(i);
        if (before.isEmpty()) {
            if (!isEmptyValue(a))
                changes.append({fields.at(i), QVariant(), a});
        } else if (after.isEmpty()) {
            if (!isEmptyValue(b))
                changes.append({fields.at(i), b, QVariant()});
        } else if (!sameValue(b, a)) {
            changes.append({fields.at(i), b, a});
        }
    }
    return changes;
}

bool isRecorded(const Connection &connection, const QString &tableName)
{
    return connection.schemaTables() == &schema::archiveTables()
           && tableName.compare(table(), Qt::CaseInsensitive) != 0
           && schema::findTable(schema::archiveTables(), tableName) != nullptr;
}

bool recordRow(Connection &c, const QString &window, const QString &tableName, qint64 key, Action action, qint32 person,
               const QList<FieldChange> &changes)
{
    // Inside the caller's transaction no level of its own is needed: a refusal undoes the caller's.
    std::optional<Transaction> tx;
    if (c.transactionDepth() == 0) {
        tx.emplace(c);
        if (!tx->isActive())
            return false;
    }
    if (!insertEvent(c, session(), QDateTime::currentDateTime(), window, tableName, key, action, person,
                     changes.isEmpty() ? QString() : encodeChanges(changes)))
        return false;
    return !tx || tx->commit();
}

qint32 personOfRow(Connection &c, const QString &tableName, qint64 key, const QStringList &fields, const QVector<QVariant> &values)
{
    const TableDef *def = schema::findTable(schema::archiveTables(), tableName);
    if (!def)
        return 0;
    if (def->name == QLatin1String("tblAnagrafiche"))
        return qint32(key);
    bool failed = false;
    const auto read = [&](const QString &sql, const QVariant &value) {
        const qint32 found = c.scalar(sql, {value}).toInt();
        failed = failed || c.lastError() != ArchiveError::None;
        return found;
    };
    // A field of the row: from the values given, or read from the stored row.
    const auto valueOf = [&](const char *name) -> qint32 {
        const FieldDef *field = def->field(QString::fromLatin1(name));
        if (!field)
            return 0;
        for (int j = 0; j < fields.size(); ++j)
            if (fields.at(j).compare(field->name, Qt::CaseInsensitive) == 0)
                return values.value(j).toInt();
        if (def->keyField.isEmpty())
            return 0;
        return read(QStringLiteral("SELECT [%1] FROM [%2] WHERE [%3] = ?").arg(field->name, def->name, def->keyField), key);
    };
    qint32 person = 0;
    for (const char *field : {"IDPaziente", "IDIntestatario", "IDAnagrafica"})
        if (person <= 0)
            person = valueOf(field);
    if (person <= 0)
        if (const qint32 chart = valueOf("IDCartellaClinica"); chart > 0)
            person = read(QStringLiteral("SELECT [IDPaziente] FROM [tblCartelleCliniche] WHERE [IDCartellaClinica] = ?"), chart);
    if (person <= 0)
        if (const qint32 document = valueOf("IDDocumentoFiscale"); document > 0)
            person = read(QStringLiteral("SELECT [IDIntestatario] FROM [tblDocumentiFiscali] WHERE [IDDocumentoFiscale] = ?"), document);
    return failed ? -1 : qMax(person, 0);
}

bool isReadRecorded(const QString &tableName)
{
    for (const char *t : {"tblCartelleCliniche", "tblPrescrizioniMediche", "tblLastre"})
        if (tableName.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void noteRead(const ConnectionPtr &connection, const QString &window, const QString &tableName, qint64 key, qint32 person)
{
    if (!connection || key <= 0 || !isRecorded(*connection, tableName))
        return;
    ReadState &s = reads();
    const QDateTime now = QDateTime::currentDateTime();
    const QString id = readId(tableName, key, session().userKey);
    const auto last = s.recent.constFind(id);
    if (last != s.recent.constEnd() && last->secsTo(now) < ReadInterval)
        return;
    s.recent.insert(id, now);
    s.pending.append({connection, window, tableName, key, person, session(), now});
    scheduleFlush();
}

bool flushReads()
{
    ReadState &s = reads();
    while (!s.pending.isEmpty()) {
        const ConnectionPtr connection = s.pending.first().connection;
        Connection &c = *connection;
        Transaction tx(c);
        if (!tx.isActive())
            return false;
        QList<PendingRead> rest;
        for (const PendingRead &r : std::as_const(s.pending)) {
            if (r.connection != connection) {
                rest.append(r);
                continue;
            }
            // Another run of the program (or another workstation of the same user) may have told of it.
            const QDateTime since = r.at.addSecs(-ReadInterval);
            const QVariant told = c.scalar(
                QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE [sTabella] = ? AND [lChiave] = ? AND [sAzione] = ? AND [IDUtente] = ? "
                               "AND ([dtData] > ? OR ([dtData] = ? AND [tmOra] >= ?))")
                    .arg(table()),
                {r.table, r.key, actionName(Action::Read), r.session.userKey, since.date(), since.date(),
                 QTime(since.time().hour(), since.time().minute(), since.time().second())});
            if (c.lastError() != ArchiveError::None)
                return false;
            if (told.toLongLong() > 0)
                continue;
            if (!insertEvent(c, r.session, r.at, r.window, r.table, r.key, Action::Read, r.person, QString()))
                return false;
        }
        if (!tx.commit()) {
            qCWarning(lcArchive).noquote() << "reads not recorded:" << tx.errorText();
            return false;
        }
        s.pending = rest;
    }
    return true;
}

int pendingReads()
{
    return int(reads().pending.size());
}

void forgetReads()
{
    reads().recent.clear();
    reads().pending.clear();
}

} // namespace audit
