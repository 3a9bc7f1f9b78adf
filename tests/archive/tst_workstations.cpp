#include "EngineArchive.h"

#include "archive/ArchiveHelpers.h"
#include "archive/SqlDialect.h"
#include "archive/Transaction.h"

#include <QProcess>
#include <QTest>

// Two workstations, two real processes, save at once on one archive, a file or a server database: new
// rows, edits and deletes racing edits, each as a window saves. Every save reported as done is in the
// archive, every other one was reported refused, no update is lost and no key is taken twice.
class TestWorkstations : public QObject
{
    Q_OBJECT

    struct Row
    {
        qint64 key = 0;
        QHash<QString, QString> edits; // note read -> note written, of the accepted edits
        int acceptedEdits = 0;
        QString deletedAt; // the note read by the accepted delete; empty when not deleted
        bool deleted = false;
    };

private slots:
    void twoProcessesSaveAtOnce_data() { EngineArchive::addEngineRows(); }
    void twoProcessesSaveAtOnce()
    {
        QFETCH(QString, engine);
        EngineArchive shared(engine, QStringLiteral("workstations"));
        QVERIFY2(shared.ok(), qPrintable(shared.errorText()));
        Connection &c = shared.db();
        constexpr int seedRows = 100;
        constexpr int saves = 1000;
        QHash<QString, Row> rows; // by description, which tells each row apart for its whole life
        {
            Transaction tx(c);
            for (int k = 1; k <= seedRows; ++k) {
                const QString description = QStringLiteral("seed-%1").arg(k);
                QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario], [sDescrizione]) VALUES (?, ?)"), {k, description}));
                rows[description].key = k;
            }
            QVERIFY(tx.commit());
        }

        QProcess a, b;
        const QStringList common = shared.arguments();
        a.start(QStringLiteral(WORKSTATION_HELPER), common + QStringList{QStringLiteral("A"), QString::number(saves), QString::number(seedRows), QStringLiteral("11")});
        b.start(QStringLiteral(WORKSTATION_HELPER), common + QStringList{QStringLiteral("B"), QString::number(saves), QString::number(seedRows), QStringLiteral("22")});
        QVERIFY(a.waitForFinished(50000));
        QVERIFY(b.waitForFinished(50000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(a.readAllStandardOutput() + b.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() > saves);

        QHash<QString, int> outcomes;
        for (const QString &line : lines) {
            const QStringList f = line.split(QLatin1Char(' '));
            const QString outcome = f.last();
            ++outcomes[f[0] + QLatin1Char(' ') + outcome];
            QVERIFY2(QStringList({"ok", "Changed", "Deleted", "Busy"}).contains(outcome), qPrintable(line));
            if (f[0] == QLatin1String("NEW") && outcome == QLatin1String("ok")) {
                QVERIFY2(!rows.contains(f[2]), qPrintable(line));
                rows[f[2]].key = f[1].toLongLong();
            }
        }
        for (const QString &line : lines) {
            const QStringList f = line.split(QLatin1Char(' '));
            if (f.last() != QLatin1String("ok") || f[0] == QLatin1String("NEW"))
                continue;
            QVERIFY2(rows.contains(f[2]), qPrintable(line)); // a row read was one saved before
            if (f[0] == QLatin1String("EDIT")) {
                Row &row = rows[f[2]];
                // Two accepted edits of one row never start from the same stored note: no lost update.
                QVERIFY2(!row.edits.contains(f[3]), qPrintable(line));
                row.edits.insert(f[3], f[4]);
                ++row.acceptedEdits;
            } else {
                Row &row = rows[f[2]];
                QVERIFY2(!row.deleted, qPrintable(line));
                row.deleted = true;
                row.deletedAt = f[3];
            }
        }
        qInfo() << outcomes;
        // The workstations did race: some saves were refused for a row changed or removed meanwhile.
        QVERIFY(outcomes.value(QStringLiteral("EDIT Changed")) + outcomes.value(QStringLiteral("EDIT Deleted"))
                    + outcomes.value(QStringLiteral("DEL Changed")) > 0);

        ResultSet stored;
        QVERIFY(c.query(QStringLiteral("SELECT [IDDiario], [sDescrizione], [sNote] FROM [tblDiario]"), stored));
        QHash<QString, QPair<qint64, QString>> inArchive;
        for (const auto &r : std::as_const(stored.rows)) {
            const QString description = r.value(1).toString();
            QVERIFY2(rows.contains(description), qPrintable(description)); // nothing written that was refused
            inArchive.insert(description, {r.value(0).toLongLong(), r.value(2).isNull() ? QStringLiteral("-") : r.value(2).toString()});
        }
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            const Row &row = it.value();
            // The accepted edits of a row follow one another, each from the note the one before wrote.
            QString note = QStringLiteral("-");
            int chain = 0;
            while (row.edits.contains(note)) {
                note = row.edits.value(note);
                ++chain;
            }
            QVERIFY2(chain == row.acceptedEdits, qPrintable(it.key()));
            if (row.deleted) {
                QVERIFY2(!inArchive.contains(it.key()), qPrintable(it.key()));
                QCOMPARE(row.deletedAt, note);
            } else {
                QVERIFY2(inArchive.contains(it.key()), qPrintable(it.key()));
                QCOMPARE(inArchive.value(it.key()).first, row.key);
                QCOMPARE(inArchive.value(it.key()).second, note);
            }
        }
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(DISTINCT [IDDiario]) FROM [tblDiario]")).toInt(), int(stored.rows.size()));
        QCOMPARE(c.scalar(c.dialect().quickCheck()).toString(), QStringLiteral("ok"));
        QCOMPARE(qint64(fnNextKey(c, QStringLiteral("tblDiario"))),
                 c.scalar(QStringLiteral("SELECT MIN([k]) FROM (SELECT 1 AS [k] UNION SELECT [IDDiario] + 1 FROM [tblDiario]) AS [candidates] "
                                         "WHERE [k] NOT IN (SELECT [IDDiario] FROM [tblDiario])")).toLongLong());
    }
};

QTEST_GUILESS_MAIN(TestWorkstations)
#include "tst_workstations.moc"
