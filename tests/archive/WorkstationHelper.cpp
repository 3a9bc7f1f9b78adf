// One workstation of the two-workstation test: saves as a window saves (a transaction, the key taken
// inside it, the row written through a record set) and prints one line per save:
//
//     NEW <key> <description> <outcome>
//     EDIT <key> <description> <note read> <note written> <outcome>
//     DEL <key> <description> <note read> <outcome>
//
// <outcome> is ok, Changed, Deleted, Duplicate, Busy or Failed; notes are "-" when empty.
//
//     tst_workstation_helper <engine> <file|database> <password> <host> <port> <user> <name> <saves>
//                            <seed rows> <random seed>

#include "EngineArguments.h"

#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

const char *outcomeOf(const DataSource &ds, Connection &c)
{
    switch (ds.lastWriteError()) {
    case DataSource::WriteError::None:
        return "ok";
    case DataSource::WriteError::Changed:
        return "Changed";
    case DataSource::WriteError::Deleted:
        return "Deleted";
    case DataSource::WriteError::Duplicate:
        return "Duplicate";
    default:
        return c.lastError() == ArchiveError::Busy ? "Busy" : "Failed";
    }
}

QString orDash(const QVariant &v)
{
    return v.isNull() || v.toString().isEmpty() ? QStringLiteral("-") : v.toString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    if (a.size() < 10)
        return 2;
    const archive::ConnectionSettings s = enginearguments::settings(a);
    archive::configure(s, archive::ConnectionSettings::forFile(QString(), QString()));
    const QString name = a[6];
    const int saves = a[7].toInt();
    const int seedRows = a[8].toInt();
    QRandomGenerator random(a[9].toUInt());
    const archive::OpenResult r = archive::openArchive();
    if (!r.connection) {
        std::fprintf(stderr, "open: %s\n", qPrintable(r.errorText));
        return 1;
    }
    Connection &c = *r.connection;

    // One save, retried from the start while the engine reports the archive busy (a bounded number of
    // times). `step` writes inside the transaction and answers false when the save was refused; the
    // outcome names the reason.
    auto save = [&c](DataSource &ds, const std::function<bool()> &step) -> QString {
        for (int attempt = 0;; ++attempt) {
            Transaction tx(c);
            if (!tx.isActive()) {
                if (c.lastError() == ArchiveError::Busy && attempt < 20)
                    continue;
                return QString::fromLatin1(c.lastError() == ArchiveError::Busy ? "Busy" : "Failed");
            }
            if (!step())
                return QString::fromLatin1(outcomeOf(ds, c));
            if (!tx.commit())
                return QString::fromLatin1(c.lastError() == ArchiveError::Busy ? "Busy" : "Failed");
            return QStringLiteral("ok");
        }
    };

    for (int i = 0; i < saves; ++i) {
        const int kind = random.bounded(100);
        QString line;
        if (kind < 45) {
            // A new row: its key is taken inside the save's transaction.
            const QString description = QStringLiteral("%1-%2").arg(name).arg(i);
            DataSource ds;
            ds.setConnection(r.connection);
            ds.setRecordSource(QStringLiteral("SELECT * FROM [tblDiario] WHERE [IDDiario] = 0"));
            qint32 key = 0;
            const QString outcome = save(ds, [&] {
                if (!ds.refresh())
                    return false;
                key = fnNextKey(c, QStringLiteral("tblDiario"));
                if (key <= 0)
                    return false;
                ds.addNew();
                ds.setValue(QStringLiteral("IDDiario"), key);
                ds.setValue(QStringLiteral("sDescrizione"), description);
                return ds.update();
            });
            line = QStringLiteral("NEW %1 %2 %3").arg(key).arg(description, outcome);
        } else {
            // An edit or a delete of a row that the other workstation may be changing too: read, a pause
            // while the user types, then the save.
            const int key = 1 + random.bounded(qMin(seedRows, 30)); // a few rows, so that saves race
            DataSource ds;
            ds.setConnection(r.connection);
            ds.setRecordSource(QStringLiteral("SELECT * FROM [tblDiario] WHERE [IDDiario] = %1").arg(key));
            if (!ds.refresh() || ds.recordCount() == 0)
                continue; // gone: nothing shown, nothing to save
            const QString description = orDash(ds.value(QStringLiteral("sDescrizione")));
            const QString read = orDash(ds.value(QStringLiteral("sNote")));
            QThread::usleep(random.bounded(3000));
            if (kind < 85) {
                const QString written = QStringLiteral("%1:%2").arg(name).arg(i);
                const QString outcome = save(ds, [&] {
                    ds.edit();
                    ds.setValue(QStringLiteral("sNote"), written);
                    return ds.update();
                });
                line = QStringLiteral("EDIT %1 %2 %3 %4 %5").arg(key).arg(description, read, written, outcome);
            } else {
                const QString outcome = save(ds, [&] { return ds.deleteCurrent(); });
                line = QStringLiteral("DEL %1 %2 %3 %4").arg(key).arg(description, read, outcome);
            }
        }
        std::printf("%s\n", qPrintable(line));
    }
    std::fflush(stdout);
    return 0;
}
