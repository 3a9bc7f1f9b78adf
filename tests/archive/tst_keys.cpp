#include "ArchiveFixture.h"
#include "EngineArchive.h"

#include "archive/ArchiveHelpers.h"
#include "archive/FreeKeys.h"
#include "archive/SqlCipherConnection.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

// The next key of a table against the plain definition (the smallest positive number that is not a
// key), computed by brute force after every change, whoever writes, on both engines.
class TestKeys : public QObject
{
    Q_OBJECT

    // One archive per engine for the whole run, its diary emptied before each case.
    std::map<QString, std::unique_ptr<EngineArchive>> m_archives;
    EngineArchive *archiveFor(const QString &engine)
    {
        auto &a = m_archives[engine];
        if (!a)
            a = std::make_unique<EngineArchive>(engine, QStringLiteral("keys"));
        if (!a->ok())
            return a.get();
        Connection &c = a->db();
        if (!c.execute(QStringLiteral("DELETE FROM [tblDiario]"))
            || !c.execute(QStringLiteral("DELETE FROM [clinora_free_keys] WHERE [tbl] = 'tblDiario' AND [lo] >= 1")))
            qWarning("reset: %s", qPrintable(c.lastErrorText()));
        return a.get();
    }

    static const QString &table()
    {
        static const QString t = QStringLiteral("tblDiario");
        return t;
    }
    static qint64 plainNextKey(Connection &c)
    {
        return c.scalar(QStringLiteral("SELECT MIN([k]) FROM (SELECT 1 AS [k] UNION SELECT [IDDiario] + 1 FROM [tblDiario] "
                                       "WHERE [IDDiario] >= 0) AS [candidates] WHERE [k] NOT IN (SELECT [IDDiario] FROM [tblDiario])"))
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

    // Runs a script: "a..b" inserts the keys a to b one statement each, "a*b" inserts them (in that
    // order, a above b for a descending order) in one statement, "+k" inserts k, "-k" deletes k,
    // "-a..b" deletes the keys a to b in one statement, "k>m" changes the key k into m, "a..b>>n" adds
    // n to the keys a to b in one statement, "=n" expects n as the next key. After every step the next
    // key must be the plain one.
    static void run(Connection &writer, Connection &reader, const QString &script)
    {
        for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const auto from = [&](const QString &range) { return range.section(QLatin1String(".."), 0, 0).toLongLong(); };
            const auto to = [&](const QString &range) { return range.section(QLatin1String(".."), 1).toLongLong(); };
            if (step.contains(QLatin1String(">>"))) {
                const QString range = step.section(QLatin1String(">>"), 0, 0);
                QVERIFY2(writer.execute(QStringLiteral("UPDATE [tblDiario] SET [IDDiario] = [IDDiario] + ? WHERE [IDDiario] >= ? AND [IDDiario] <= ?"),
                                        {step.section(QLatin1String(">>"), 1).toLongLong(), from(range), to(range)}),
                         qPrintable(step + QLatin1Char(' ') + writer.lastErrorText()));
            } else if (step.startsWith(QLatin1Char('-')) && step.contains(QLatin1String(".."))) {
                const QString range = step.mid(1);
                QVERIFY(writer.execute(QStringLiteral("DELETE FROM [tblDiario] WHERE [IDDiario] >= ? AND [IDDiario] <= ?"), {from(range), to(range)}));
            } else if (step.contains(QLatin1String(".."))) {
                Transaction tx(writer);
                for (qint64 k = from(step); k <= to(step); ++k)
                    QVERIFY(insert(writer, k));
                QVERIFY(tx.commit());
            } else if (step.contains(QLatin1Char('*'))) {
                const qint64 a = step.section(QLatin1Char('*'), 0, 0).toLongLong(), b = step.section(QLatin1Char('*'), 1).toLongLong();
                QStringList rows;
                QVariantList keys;
                for (qint64 k = a; a <= b ? k <= b : k >= b; k += a <= b ? 1 : -1) {
                    rows << QStringLiteral("(?)");
                    keys << k;
                }
                QVERIFY2(writer.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario]) VALUES ") + rows.join(QLatin1String(", ")), keys),
                         qPrintable(step + QLatin1Char(' ') + writer.lastErrorText()));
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
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("script");
        const std::pair<const char *, const char *> scripts[] = {
            {"empty table", "=1"},
            {"keys 1..5", "1..5 =6"},
            {"delete 2", "1..5 -2 =2"},
            {"gap at the start", "3..5 =1 +1 =2 +2 =6"},
            {"first key deleted", "1..3 -1 =1"},
            {"gap in the middle", "1..2 4..5 =3"},
            {"gap at the end, after a jump", "1..3 +7 =4 +4 =5 +5 =6 +6 =8"},
            {"deleted keys re-used smallest first", "1..6 -5 -2 =2 +2 =5 +5 =7"},
            {"highest keys deleted", "1..5 -5 -4 =4 +9 =4 +4 =5 +5 =6 +6 =7 +7 =8 +8 =10"},
            {"keys below 1 never count", "+0 +-3 =1 +1 =2 -0 =2"},
            {"changed keys", "1..5 3>9 =3 +3 =6 9>6 =7 1>-1 =1"},
            {"everything deleted", "1..4 -1 -2 -3 -4 =1 +2 =1"},
            // Statements of many rows: each row sees the rows the statement wrote before it.
            {"many rows in one statement", "5*8 =1 1*3 =4 20*15 =4 +4 =9"},
            {"many rows deleted at once", "1*10 -3..6 =3 3*6 =11 -8..10 =8"},
            {"many keys changed at once", "1*5 1..5>>10 =1 1..3>>2 =1 +1 =2 14..15>>-10 =2"},
        };
        for (const QString &engine : EngineArchive::engines())
            for (const auto &[name, script] : scripts)
                QTest::addRow("%s: %s", qPrintable(engine), name) << engine << QString::fromLatin1(script);
    }
    void nextKey()
    {
        QFETCH(QString, engine);
        QFETCH(QString, script);
        EngineArchive *a = archiveFor(engine);
        QVERIFY2(a->ok(), qPrintable(a->errorText()));
        Connection &c = a->db();
        QVERIFY(kept(c)); // a new archive keeps its free keys from the start
        run(c, c, script);
    }

    // Random inserts, deletes and key changes, written by the program and by another workstation that
    // writes plain SQL: the archive keeps the free keys for both.
    void randomChangesFromTwoWriters_data() { EngineArchive::addEngineRows(); }
    void randomChangesFromTwoWriters()
    {
        QFETCH(QString, engine);
        EngineArchive *a = archiveFor(engine);
        QVERIFY2(a->ok(), qPrintable(a->errorText()));
        Connection &c = a->db();
        const ConnectionPtr other = a->connect();
        QVERIFY(other);
        QRandomGenerator random(20261218);
        QSet<qint64> keys;
        for (int i = 0; i < 600; ++i) {
            Connection &w = (i % 3 == 0) ? *other : c;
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
    void keptAgainAfterUpdate_data() { EngineArchive::addEngineRows(); }
    void keptAgainAfterUpdate()
    {
        QFETCH(QString, engine);
        EngineFixture fx(engine);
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
