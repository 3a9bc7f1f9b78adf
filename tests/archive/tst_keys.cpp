#include "ArchiveFixture.h"

#include "archive/ArchiveHelpers.h"
#include "archive/FreeKeys.h"
#include "archive/SqlCipherConnection.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

// The next key of a table against the plain definition (the smallest positive number that is not a
// key), computed by brute force after every change, whoever writes.
class TestKeys : public QObject
{
    Q_OBJECT

    static const QString &table()
    {
        static const QString t = QStringLiteral("tblDiario");
        return t;
    }
    static qint64 plainNextKey(Connection &c)
    {
        return c.scalar(QStringLiteral("SELECT MIN([k]) FROM (SELECT 1 AS [k] UNION SELECT [IDDiario] + 1 FROM [tblDiario] "
                                       "WHERE [IDDiario] >= 0) WHERE [k] NOT IN (SELECT [IDDiario] FROM [tblDiario])"))
            .toLongLong();
    }
    static bool kept(Connection &c)
    {
        return freekeys::next(c, *c.tableDef(table())) > 0;
    }
    static bool insert(Connection &c, qint64 key)
    {
        return c.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario]) VALUES (?)"), {key});
    }

    // Runs a script: "a..b" inserts the keys a to b, "+k" inserts k, "-k" deletes k, "k>m" changes the
    // key k into m, "=n" expects n as the next key. After every step the next key must be the plain one.
    static void run(Connection &writer, Connection &reader, const QString &script)
    {
        for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step.contains(QLatin1String(".."))) {
                Transaction tx(writer);
                for (qint64 k = step.section(QLatin1String(".."), 0, 0).toLongLong(); k <= step.section(QLatin1String(".."), 1).toLongLong(); ++k)
                    QVERIFY(insert(writer, k));
                QVERIFY(tx.commit());
            } else if (step.startsWith(QLatin1Char('+'))) {
                QVERIFY2(insert(writer, step.mid(1).toLongLong()), qPrintable(step));
            } else if (step.startsWith(QLatin1Char('-'))) {
                QVERIFY(writer.execute(QStringLiteral("DELETE FROM [tblDiario] WHERE [IDDiario] = ?"), {step.mid(1).toLongLong()}));
            } else if (step.contains(QLatin1Char('>'))) {
                QVERIFY(writer.execute(QStringLiteral("UPDATE [tblDiario] SET [IDDiario] = ? WHERE [IDDiario] = ?"),
                                       {step.section(QLatin1Char('>'), 1).toLongLong(), step.section(QLatin1Char('>'), 0, 0).toLongLong()}));
            } else if (step.startsWith(QLatin1Char('='))) {
                QCOMPARE(qint64(fnNextKey(reader, table())), step.mid(1).toLongLong());
                continue;
            }
            QCOMPARE(qint64(fnNextKey(reader, table())), plainNextKey(reader));
        }
    }

private slots:
    void nextKey_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("empty table") << "=1";
        QTest::newRow("keys 1..5") << "1..5 =6";
        QTest::newRow("delete 2") << "1..5 -2 =2";
        QTest::newRow("gap at the start") << "3..5 =1 +1 =2 +2 =6";
        QTest::newRow("first key deleted") << "1..3 -1 =1";
        QTest::newRow("gap in the middle") << "1..2 4..5 =3";
        QTest::newRow("gap at the end, after a jump") << "1..3 +7 =4 +4 =5 +5 =6 +6 =8";
        QTest::newRow("deleted keys re-used smallest first") << "1..6 -5 -2 =2 +2 =5 +5 =7";
        QTest::newRow("highest keys deleted") << "1..5 -5 -4 =4 +9 =4 +4 =5 +5 =6 +6 =7 +7 =8 +8 =10";
        QTest::newRow("keys below 1 never count") << "+0 +-3 =1 +1 =2 -0 =2";
        QTest::newRow("changed keys") << "1..5 3>9 =3 +3 =6 9>6 =7 1>-1 =1";
        QTest::newRow("everything deleted") << "1..4 -1 -2 -3 -4 =1 +2 =1";
    }
    void nextKey()
    {
        QFETCH(QString, script);
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QVERIFY(kept(c)); // a new archive keeps its free keys from the start
        run(c, c, script);
    }

    // Random inserts, deletes and key changes, written by the program and by another workstation that
    // writes plain SQL: the archive keeps the free keys for both.
    void randomChangesFromTwoWriters()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        SqlCipherConnection other;
        QVERIFY(other.open(AppSettings.DatabaseFile, AppSettings.archivePassword(), OpenMode::ReadWrite));
        QRandomGenerator random(20261218);
        QSet<qint64> keys;
        for (int i = 0; i < 600; ++i) {
            Connection &w = (i % 3 == 0) ? static_cast<Connection &>(other) : c;
            const qint64 k = random.bounded(1, 60);
            QString step;
            if (!keys.contains(k)) {
                step = QStringLiteral("+%1").arg(k);
                keys.insert(k);
            } else if (random.bounded(4) == 0) {
                const qint64 m = random.bounded(1, 80);
                if (keys.contains(m))
                    continue;
                step = QStringLiteral("%1>%2").arg(k).arg(m);
                keys.remove(k);
                keys.insert(m);
            } else {
                step = QStringLiteral("-%1").arg(k);
                keys.remove(k);
            }
            run(w, c, step);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("at step %1: %2").arg(i).arg(step)));
        }
    }

    // Another client of the engine, the real sqlcipher shell, writes the table: the archive keeps the free
    // keys for it as well, and the archive stays sound for it.
    void keptForTheEngineShell()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
            QSKIP("the sqlcipher shell is not installed");
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        run(c, c, QStringLiteral("1..10 =11"));
        QProcess shell;
        shell.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), AppSettings.DatabaseFile});
        QVERIFY(shell.waitForStarted(5000));
        shell.write(QStringLiteral("PRAGMA key = '%1';\n.load %2\n"
                                   "DELETE FROM tblDiario WHERE IDDiario IN (4, 6);\n"
                                   "INSERT INTO tblDiario (IDDiario) VALUES (15);\n"
                                   "UPDATE tblDiario SET IDDiario = 20 WHERE IDDiario = 2;\n"
                                   "PRAGMA integrity_check;\n")
                        .arg(AppSettings.archivePassword(), QStringLiteral(CLINORA_COLLATION_MODULE))
                        .toUtf8());
        shell.closeWriteChannel();
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError()).trimmed(), QStringLiteral("ok"));
        run(c, c, QStringLiteral("=2 +2 =4 +4 =6 +6 =11 11..14 =16"));
    }

    // An archive made before the free keys were kept, or a table made anew (its triggers go with the
    // old table): the next key is still right, computed from the table, and the schema update keeps
    // the free keys again, filled from the gaps already there.
    void keptAgainAfterUpdate()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        run(c, c, QStringLiteral("1..10 -3 -7 +20 =3"));
        QVERIFY(c.execute(QStringLiteral("ALTER TABLE [tblDiario] RENAME TO [tblDiario_old]")));
        QVERIFY(c.execute(c.dialect().createTable(*c.tableDef(table()))));
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblDiario] SELECT * FROM [tblDiario_old]")));
        QVERIFY(c.execute(QStringLiteral("DROP TABLE [tblDiario_old]")));
        QVERIFY(c.execute(QStringLiteral("DELETE FROM [tblDiario] WHERE [IDDiario] = 2")));
        QVERIFY(c.execute(QStringLiteral("DELETE FROM [clinora_free_keys] WHERE [tbl] = 'tblDiario' AND [lo] = 0")));
        QVERIFY(!kept(c));
        QCOMPARE(fnNextKey(c, table()), 2);
        fnUpdateSchema();
        QVERIFY(kept(c));
        run(c, c, QStringLiteral("=2 +2 =3 +3 =7 +7 =11 11..19 =21 -1 =1"));
        // The keys' table is the archive's own: never one of the practice's tables.
        QVERIFY(c.tableExists(freekeys::tableName()));
        QVERIFY(!c.tableNames().contains(freekeys::tableName(), Qt::CaseInsensitive));
        QVERIFY(c.tableNames().contains(table()));
    }
};

QTEST_GUILESS_MAIN(TestKeys)
#include "tst_keys.moc"
