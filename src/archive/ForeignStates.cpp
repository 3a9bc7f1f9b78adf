/*
 * Reads a built-in JSON list of states and writes it as rows of tblComuni. addIfMissing() opens a
 * transaction, decides from two row counts whether to go on, and hands over to importAll(), which
 * inserts what list() returns. Failures come back as -1, with a text through the optional
 * errorText pointer.
 */
#include "archive/ForeignStates.h"

#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"
#include "archive/Transaction.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The resource lives in a static library: it is registered before its first read.
static void initForeignStatesResource()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside
    // foreignstates. Without the call the linker may drop the static library's resource, and the
    // open in list() would fail.
    Q_INIT_RESOURCE(foreign_states);
}

namespace foreignstates {

namespace {

const QString Table = QStringLiteral("tblComuni");

void setError(QString *errorText, const QString &text)
{
    // An empty engine text is replaced by a general message, so a caller that passed a pointer
    // gets something to show.
    if (errorText)
        *errorText = text.isEmpty() ? QStringLiteral("Scrittura degli stati esteri non riuscita.") : text;
}

} // namespace

QString regionCode()
{
    return QStringLiteral("EE");
}

QList<ForeignState> list()
{
    // Built on the first call and kept until the program ends; a failed read is kept too, as an
    // empty list, and is not retried.
    static const QList<ForeignState> states = [] {
        initForeignStatesResource();
        QList<ForeignState> out;
        QFile f(QStringLiteral(":/archive/stati_esteri.json"));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        const QJsonArray rows = QJsonDocument::fromJson(f.readAll()).array();
        out.reserve(rows.size());
        for (const QJsonValue &v : rows) {
            const QJsonObject o = v.toObject();
            ForeignState s{o.value(QLatin1String("nome")).toString().trimmed(),
                           o.value(QLatin1String("codiceCatastale")).toString().trimmed()};
            if (!s.name.isEmpty() && !s.code.isEmpty())
                out << s;
        }
        return out;
    }();
    return states;
}

int importAll(Connection &c, QString *errorText)
{
    const QList<ForeignState> states = list();
    if (states.isEmpty()) {
        setError(errorText, QStringLiteral("Elenco degli stati esteri non leggibile."));
        return -1;
    }
    const QString insert = QStringLiteral("INSERT INTO [tblComuni] ([IDComune], [sComune], [sProvincia], [sRegione], "
                                          "[sCodiceCatastale]) VALUES (?, ?, ?, ?, ?)");
    for (const ForeignState &s : states) {
        const qint32 key = fnNextKey(c, Table);
        // A failure here leaves the rows inserted so far in place; undoing them is up to the
        // transaction around the call.
        if (key <= 0 || !c.execute(insert, {key, s.name, regionCode(), regionCode(), s.code})) {
            setError(errorText, c.lastErrorText());
            return -1;
        }
    }
    return int(states.size());
}

int addIfMissing(Connection &c, QString *errorText)
{
    Transaction tx(c);
    if (!tx.isActive()) {
        setError(errorText, c.lastErrorText());
        return -1;
    }
    // A look-up that fails is not taken for "none": nothing is added.
    const QVariant foreign = c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblComuni] WHERE [sRegione] = ?"), {regionCode()});
    if (c.lastError() != ArchiveError::None) {
        setError(errorText, c.lastErrorText());
        return -1;
    }
    // A single row of the region is enough to stop: a partial list is not completed, and a second
    // call adds nothing.
    if (foreign.toLongLong() > 0)
        return 0;
    const QVariant all = c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblComuni]"));
    if (c.lastError() != ArchiveError::None) {
        setError(errorText, c.lastErrorText());
        return -1;
    }
    if (all.toLongLong() == 0)
        return 0;
    const int added = importAll(c, errorText);
    if (added < 0)
        return -1;
    if (!tx.commit()) {
        setError(errorText, c.lastErrorText());
        return -1;
    }
    return added;
}

} // namespace foreignstates
