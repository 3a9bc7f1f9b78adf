#include "EngineArchive.h"

#include "archive/ArchiveHelpers.h"
#include "archive/ChangeWatcher.h"
#include "archive/SchemaUpdate.h"
#include "archive/SqlDialect.h"
#include "archive/testing/FaultyConnection.h"
#include "archive/TextOrder.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

// The archive's behaviour on both engines from one table of cases: the embedded file and a database of
// a throwaway PostgreSQL cluster. Every case runs on each engine and expects the same answer.
class TestEngines : public QObject
{
    Q_OBJECT

    // People whose names differ only by letter case or accents, a null surname, dates, yes/no.
    static bool addPeople(Connection &c)
    {
        struct Person
        {
            int key;
            // QVariant rather than QString and QDate so that an empty {} can stand for a database
            // null: person 8 has no surname, and persons 5 and 8 have no birth date.
            QVariant surname, name, born;
            bool abroad;
            QVariant note;
        };
        // The expected answers in statementForms are worked out from these rows by hand, so a
        // changed name or date means going through that table again. The keys run from 1 to 8
        // without a gap because keysAndTransactions expects 9 as the next free one.
        const QList<Person> people = {
            {1, QStringLiteral("Rossi"), QStringLiteral("Mario"), QDate(1980, 5, 12), false, {}},
            {2, QStringLiteral("rossi"), QStringLiteral("anna"), QDate(1975, 1, 3), true, QStringLiteral("x")},
            {3, QStringLiteral("Rossì"), QStringLiteral("Luca"), QDate(1980, 12, 31), false, {}},
            {4, QStringLiteral("Èrcole"), QStringLiteral("Bruno"), QDate(2001, 7, 7), false, QStringLiteral("nota")},
            {5, QStringLiteral("Ercole"), QStringLiteral("carla"), {}, true, {}},
            {6, QStringLiteral("Zanetti"), QStringLiteral("O'Brien"), QDate(1999, 2, 28), false, {}},
            {7, QStringLiteral("ábaco"), QStringLiteral("Dario"), QDate(1980, 1, 1), false, {}},
            {8, {}, QStringLiteral("Senza"), {}, false, {}},
        };
        // One transaction for all rows: a refused insert returns before the commit, so a test
        // never goes on with half of the people.
        Transaction tx(c);
        for (const Person &p : people)
            if (!c.execute(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sCognomeRS], [sNome], [dtDataDiNascita], "
                                          "[bNascitaEstero], [sNote]) VALUES (?, ?, ?, ?, ?, ?)"),
                           {p.key, p.surname, p.name, p.born, p.abroad, p.note}))
                return false;
        return tx.commit();
    }

    // Folds a result into one string so that a single QCOMPARE covers values, order and row count.
    // A failed query comes back as "error: ..." and so shows the engine's message in the mismatch.
    // A null reads "null", which keeps it apart from an empty text, but no rows at all and one row
    // with an empty text both give "".
    static QString firstColumn(Connection &c, const QString &sql, const QVariantList &params = {})
    {
        ResultSet rs;
        if (!c.query(sql, rs, params))
            return QStringLiteral("error: ") + c.lastErrorText();
        QStringList values;
        for (const auto &row : std::as_const(rs.rows))
            values << (row.value(0).isNull() ? QStringLiteral("null") : row.value(0).toString());
        return values.join(QLatin1Char(','));
    }

    static QString rows(Connection &c, const QString &table, const QString &key)
    {
        // The key fills both %1 places and the table %2, so "tblDiario" and "IDDiario" give SELECT
        // [IDDiario] FROM [tblDiario] ORDER BY [IDDiario]. The fixed order is what lets callers
        // compare with a literal list.
        return firstColumn(c, QStringLiteral("SELECT [%1] FROM [%2] ORDER BY [%1]").arg(key, table));
    }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, so a missing server is reported
        // once with its own error instead of through a row of misleading failures.
        QVERIFY2(PgCluster::instance().isRunning(), qPrintable(PgCluster::instance().errorText()));
    }

    void cleanupTestCase() { archive::closeAll(); }

    void statementForms_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QString>("expected");
        const QString people = QStringLiteral("SELECT [IDAnagrafica] FROM [tblAnagrafiche] WHERE ");
        const QString byKey = QStringLiteral(" ORDER BY [IDAnagrafica]");
        struct Case
        {
            const char *name;
            QString sql;
            QVariantList params;
            QString expected;
        };
        const QList<Case> cases = {
            {"like prefix", people + "[sCognomeRS] LIKE 'ros*'" + byKey, {}, "1,2,3"},
            {"like whole text keeps accents", people + "[sCognomeRS] LIKE 'ROSSI'" + byKey, {}, "1,2"},
            {"like range on base letters", people + "[sCognomeRS] LIKE '[a-e]*'" + byKey, {}, "4,5,7"},
            {"like negated range", people + "[sCognomeRS] LIKE '[!a-r]*'" + byKey, {}, "6"},
            {"like suffix", people + "[sCognomeRS] LIKE '*i'" + byKey, {}, "1,2,6"},
            {"like one character", people + "[sCognomeRS] LIKE '?rcole'" + byKey, {}, "4,5"},
            {"like with a quote", people + "[sNome] LIKE 'o''b*'" + byKey, {}, "6"},
            {"like digit", people + "[sNome] LIKE '#*'" + byKey, {}, ""},
            {"date literal", people + "[dtDataDiNascita] = #05/12/1980#" + byKey, {}, "1"},
            {"date range", people + "[dtDataDiNascita] >= #1/1/1980# AND [dtDataDiNascita] < #1/1/1981#" + byKey, {}, "1,3,7"},
            {"year", people + "YEAR([dtDataDiNascita]) = 1980" + byKey, {}, "1,3,7"},
            {"year in arithmetic", people + "YEAR([dtDataDiNascita]) + 1 = 2000" + byKey, {}, "6"},
            {"true", people + "[bNascitaEstero] = True" + byKey, {}, "2,5"},
            {"not yes/no", people + "NOT [bNascitaEstero]" + byKey, {}, "1,3,4,6,7,8"},
            {"yes/no as a number", people + "[bNascitaEstero] = 1" + byKey, {}, "2,5"},
            {"yes/no bound", people + "[bNascitaEstero] = ?" + byKey, {true}, "2,5"},
            {"equal without case", people + "[sCognomeRS] = 'ROSSI'" + byKey, {}, "1,2"},
            {"equal bound, accents count", people + "[sCognomeRS] = ?" + byKey, {QStringLiteral("èRCOLE")}, "4"},
            {"double-quoted literal", people + "[sCognomeRS] = \"ercole\"" + byKey, {}, "5"},
            {"not equal", people + "[sCognomeRS] <> 'rossi'" + byKey, {}, "3,4,5,6,7"},
            {"less than", people + "[sCognomeRS] < 'E'" + byKey, {}, "7"},
            {"greater or equal", people + "[sCognomeRS] >= 'rossi'" + byKey, {}, "1,2,3,6"},
            {"order without case and accents", "SELECT [IDAnagrafica] FROM [tblAnagrafiche] ORDER BY [sCognomeRS], [IDAnagrafica]", {}, "8,7,5,4,1,2,3,6"},
            {"order descending", "SELECT [IDAnagrafica] FROM [tblAnagrafiche] ORDER BY [sCognomeRS] DESC, [IDAnagrafica]", {}, "6,3,1,2,4,5,7,8"},
            {"order by two names", "SELECT [IDAnagrafica] FROM [tblAnagrafiche] WHERE [sCognomeRS] LIKE 'r*' ORDER BY [sCognomeRS], [sNome]", {}, "2,1,3"},
            {"concatenation reads null as empty", "SELECT [sCognomeRS] & ' ' & [sNote] AS [X] FROM [tblAnagrafiche] WHERE [IDAnagrafica] IN (1, 2, 8)" + byKey, {}, "Rossi ,rossi x, "},
            {"concatenation of a number", "SELECT [IDAnagrafica] & '/' & [sNome] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 6", {}, "6/O'Brien"},
            {"count and group", "SELECT COUNT(*) FROM [tblAnagrafiche] WHERE [bNascitaEstero] = False", {}, "6"},
            {"bound number", people + "[IDAnagrafica] > ? AND [IDAnagrafica] <= ?" + byKey, {5, qint64(7)}, "6,7"},
            {"bound date", people + "[dtDataDiNascita] < ?" + byKey, {QDate(1980, 1, 2)}, "2,7"},
            {"null test", people + "[sCognomeRS] IS NULL", {}, "8"},
            {"join on text", "SELECT a.[IDAnagrafica] FROM [tblAnagrafiche] AS a INNER JOIN [tblAnagrafiche] AS b ON a.[sCognomeRS] = b.[sCognomeRS] "
                             "WHERE b.[IDAnagrafica] = 2 ORDER BY a.[IDAnagrafica]", {}, "1,2"},
            {"unquoted names", "SELECT IDAnagrafica FROM tblAnagrafiche WHERE IDAnagrafica = 4", {}, "4"},
            {"ucase", "SELECT UCASE([sNome]) FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 5", {}, "CARLA"},
        };
        for (const QString &engine : EngineArchive::engines())
            for (const Case &c : cases)
                QTest::addRow("%s: %s", qPrintable(engine), c.name) << engine << c.sql << c.params << c.expected;
    }

    void statementForms()
    {
        QFETCH(QString, engine);
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(QString, expected);
        // Qt Test calls this function anew for each data row, so only a static survives between
        // them. Sharing is sound as long as the statements in the table just read: a case that
        // changed a row would alter the answers of those after it.
        static QHash<QString, std::shared_ptr<EngineArchive>> archives; // one per engine for the whole table
        auto &a = archives[engine];
        if (!a) {
            // The archive is stored in the hash only once it is open and filled. QVERIFY2 returns
            // from the function on failure, so a broken setup is not kept and the next row tries
            // again.
            auto made = std::make_shared<EngineArchive>(engine, QStringLiteral("forms"));
            QVERIFY2(made->ok(), qPrintable(made->errorText()));
            QVERIFY2(addPeople(made->db()), qPrintable(made->db().lastErrorText()));
            a = made;
        }
        QCOMPARE(firstColumn(a->db(), sql, params), expected);
    }

    // Values come back typed alike, under the names the statement wrote.
    void valuesAndNames_data() { EngineArchive::addEngineRows(); }
    void valuesAndNames()
    {
        QFETCH(QString, engine);
        EngineArchive a(engine, QStringLiteral("values"));
        QVERIFY2(a.ok(), qPrintable(a.errorText()));
        QVERIFY(addPeople(a.db()));
        ResultSet rs;
        QVERIFY(a.db().query(QStringLiteral("SELECT [IDAnagrafica], [sNome], [dtDataDiNascita], [bNascitaEstero], [sNote], "
                                            "COUNT(*) AS [Quanti] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 2 "
                                            "GROUP BY [IDAnagrafica], [sNome], [dtDataDiNascita], [bNascitaEstero], [sNote]"),
                             rs));
        QCOMPARE(rs.rows.size(), 1);
        QStringList names;
        for (const ColumnInfo &c : std::as_const(rs.columns))
            names << c.name;
        QCOMPARE(names, QStringList({"IDAnagrafica", "sNome", "dtDataDiNascita", "bNascitaEstero", "sNote", "Quanti"}));
        const auto &row = rs.rows.first();
        QCOMPARE(row[0].typeId(), QMetaType::Int);
        QCOMPARE(row[0].toInt(), 2);
        QCOMPARE(row[1], QVariant(QStringLiteral("anna")));
        QCOMPARE(row[2], QVariant(QDate(1975, 1, 3)));
        QCOMPARE(row[3], QVariant(true));
        QCOMPARE(row[4], QVariant(QStringLiteral("x")));
        QCOMPARE(row[5].toInt(), 1);
        QCOMPARE(a.db().columnNames(QStringLiteral("tblCategorie")), QStringList({"IDCategoria", "sDescrizione"}));
        QVERIFY(a.db().tableNames().contains(QStringLiteral("tblAnagrafiche")));
        QVERIFY(a.db().indexExists(QStringLiteral("tblAnagrafiche"), QStringLiteral("PrimaryKey")));
        QCOMPARE(a.db().quickCheck(), QStringLiteral("ok"));
        // The schema update of an archive already up to date finds every table, column and index.
        const archive::SchemaUpdateResult update = archive::updateSchema(a.db(), schema::archiveTables());
        QVERIFY2(update.ok, qPrintable(update.errorText));
        QCOMPARE(update.tablesCreated + update.columnsAdded + update.indexesCreated, QStringList());
        // The rows of a fresh archive are the same on both engines.
        QCOMPARE(rows(a.db(), QStringLiteral("tblCategorie"), QStringLiteral("IDCategoria")).isEmpty(), false);
        QCOMPARE(firstColumn(a.db(), QStringLiteral("SELECT [sUsername] FROM [tblAzienda]")), QStringLiteral("DEMO"));
    }

    // The order of a list is the embedded comparison's, whatever the letters.
    void orderMatchesTextOrder_data() { valuesAndNames_data(); }
    void orderMatchesTextOrder()
    {
        QFETCH(QString, engine);
        EngineArchive a(engine, QStringLiteral("order"));
        QVERIFY2(a.ok(), qPrintable(a.errorText()));
        // Pairs that differ in case, accent, space, hyphen or apostrophe, letters that do not
        // break down into a base letter and an accent, and digits: places where a server collation
        // could easily differ from textorder::compare.
        const QStringList names = {"de Luca", "De Luca", "Deluca", "D'Amico", "dè", "De", "Ñandú", "nandu", "Öhler", "ohler", "Oz",
                                   "Ærø", "aero", "Ça", "ça", "Caz", "Łukasz", "lukas", "Šimek", "simek", "ß", "ss", "Zz", "a b",
                                   "ab", "a-b", "10", "9", "ÿ", "Y", "Ŀ", "l"};
        {
            Transaction tx(a.db());
            // Keys from 1000 up mark these rows, so the queries below can leave out the categories
            // a fresh archive already holds. They also record the position in the list, which
            // settles ties.
            for (int i = 0; i < names.size(); ++i)
                QVERIFY(a.db().execute(QStringLiteral("INSERT INTO [tblCategorie] ([IDCategoria], [sDescrizione]) VALUES (?, ?)"),
                                       {1000 + i, names[i]}));
            QVERIFY(tx.commit());
        }
        QStringList expected = names;
        // The sort must be stable: names that compare equal keep their list order, just as the
        // query orders them by IDCategoria. If "de Luca" and "De Luca" compare equal, key 1000
        // comes before 1001 on both sides; a plain std::sort could swap them and fail the test for
        // nothing.
        std::stable_sort(expected.begin(), expected.end(), [](const QString &x, const QString &y) { return textorder::compare(x, y) < 0; });
        ResultSet rs;
        QVERIFY(a.db().query(QStringLiteral("SELECT [sDescrizione] FROM [tblCategorie] WHERE [IDCategoria] >= 1000 "
                                            "ORDER BY [sDescrizione], [IDCategoria]"),
                             rs));
        QStringList got;
        for (const auto &row : std::as_const(rs.rows))
            got << row.value(0).toString();
        QCOMPARE(got, expected);
        // Equality as the comparison's: every name finds exactly the names it compares equal to.
        for (const QString &n : names) {
            // Adds one for each name that compares equal, the name itself included, so the count
            // expected from the database is at least 1.
            int equal = 0;
            for (const QString &m : names)
                equal += textorder::compare(n, m) == 0;
            QCOMPARE(a.db().scalar(QStringLiteral("SELECT COUNT(*) FROM [tblCategorie] WHERE [sDescrizione] = ? AND [IDCategoria] >= 1000"), {n}).toInt(),
                     equal);
        }
    }

    // Keys: the smallest free one, a repeated key refused as a duplicate without spoiling the
    // transaction, savepoints and rollbacks.
    void keysAndTransactions_data() { valuesAndNames_data(); }
    void keysAndTransactions()
    {
        QFETCH(QString, engine);
        EngineArchive a(engine, QStringLiteral("keys"));
        QVERIFY2(a.ok(), qPrintable(a.errorText()));
        Connection &c = a.db();
        QVERIFY(addPeople(c));
        // Keys 1 to 8 are taken, so 9 is next. Once person 3 is deleted the gap comes first, and
        // the next call gives 3.
        QCOMPARE(fnNextKey(c, QStringLiteral("tblAnagrafiche")), 9);
        QVERIFY(c.execute(QStringLiteral("DELETE FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 3")));
        QCOMPARE(c.changedRows(), 1);
        QCOMPARE(fnNextKey(c, QStringLiteral("tblAnagrafiche")), 3);
        const QString insert = QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sCognomeRS]) VALUES (?, ?)");
        {
            Transaction tx(c);
            QVERIFY(tx.isActive());
            QVERIFY(c.execute(insert, {3, QStringLiteral("Terzo")}));
            // PostgreSQL by itself refuses all further statements in a transaction after an error,
            // until a rollback. The calls that follow therefore check that a refused statement
            // costs only itself on the server too.
            QVERIFY(!c.execute(insert, {1, QStringLiteral("Doppio")}));
            QCOMPARE(c.lastError(), ArchiveError::Duplicate);
            // The transaction goes on after the refused statement.
            QCOMPARE(fnNextKey(c, QStringLiteral("tblAnagrafiche")), 9);
            {
                // A transaction opened inside another can be undone alone: key 9 goes away while
                // the earlier insert of key 3 stays.
                Transaction inner(c);
                QVERIFY(c.execute(insert, {9, QStringLiteral("Nono")}));
                inner.rollback();
            }
            {
                Transaction inner(c);
                QVERIFY(c.execute(insert, {10, QStringLiteral("Decimo")}));
                QVERIFY(inner.commit());
            }
            // The same check with an error of another kind, an unknown column: the outer commit
            // has to succeed after it.
            QVERIFY(!c.execute(QStringLiteral("SELECT [nonexistent] FROM [tblAnagrafiche]")));
            QVERIFY(tx.commit());
        }
        // Key 3 is back from the outer transaction, 9 was rolled back inside it and 10 was kept,
        // hence the gap between 8 and 10.
        QCOMPARE(rows(c, QStringLiteral("tblAnagrafiche"), QStringLiteral("IDAnagrafica")), QStringLiteral("1,2,3,4,5,6,7,8,10"));
        {
            Transaction tx(c);
            QVERIFY(c.execute(insert, {11, QStringLiteral("Undici")}));
            tx.rollback();
        }
        QCOMPARE(rows(c, QStringLiteral("tblAnagrafiche"), QStringLiteral("IDAnagrafica")), QStringLiteral("1,2,3,4,5,6,7,8,10"));
        // Another workstation sees only what was committed.
        ConnectionPtr other = a.connect();
        QVERIFY(other);
        {
            Transaction tx(c);
            QVERIFY(c.execute(insert, {12, QStringLiteral("Dodici")}));
            QCOMPARE(other->scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 12")).toInt(), 0);
            QVERIFY(tx.commit());
        }
        QCOMPARE(other->scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 12")).toInt(), 1);
        // One statement per call.
        QVERIFY(!c.execute(QStringLiteral("DELETE FROM [tblAnagrafiche]; DELETE FROM [tblCategorie]")));
        // The unchanged list shows that the call was refused as a whole: not even the first DELETE
        // took effect.
        QCOMPARE(rows(c, QStringLiteral("tblAnagrafiche"), QStringLiteral("IDAnagrafica")), QStringLiteral("1,2,3,4,5,6,7,8,10,12"));
    }

    // Two workstations, two processes, take keys for new rows at once: no key twice, no save lost.
    void twoProcessesTakeKeys_data() { valuesAndNames_data(); }
    void twoProcessesTakeKeys()
    {
        QFETCH(QString, engine);
        EngineArchive a(engine, QStringLiteral("race"));
        QVERIFY2(a.ok(), qPrintable(a.errorText()));
        constexpr int saves = 150;
        QProcess p1, p2;
        // start() returns without waiting for the process to end, so both helpers run at the same
        // time and compete for the same keys. The letter tells their rows apart.
        p1.start(QStringLiteral(ENGINE_KEY_HELPER), a.arguments() + QStringList{QStringLiteral("A"), QString::number(saves)});
        p2.start(QStringLiteral(ENGINE_KEY_HELPER), a.arguments() + QStringList{QStringLiteral("B"), QString::number(saves)});
        QVERIFY(p1.waitForFinished(60000));
        QVERIFY(p2.waitForFinished(60000));
        QCOMPARE(p1.exitCode(), 0);
        QCOMPARE(p2.exitCode(), 0);
        // Both outputs are read after the processes have ended, so their lines cannot mix. The
        // first has to end with a line break, or its last line would run into the first line of
        // the second.
        const QStringList lines = QString::fromUtf8(p1.readAllStandardOutput() + p2.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QSet<int> keys;
        for (const QString &line : lines) {
            QVERIFY2(!line.startsWith(QLatin1String("FAILED")), qPrintable(line));
            // A line holds the key, a space and the saved text, which may itself contain spaces:
            // "12 A 5" would give key 12 and the text "A 5".
            const int key = line.section(QLatin1Char(' '), 0, 0).toInt();
            QVERIFY2(!keys.contains(key), qPrintable(line));
            keys.insert(key);
            // The stored text must be the one its process reported. A save written over by the
            // other process would keep its key but show the wrong text.
            QCOMPARE(a.db().scalar(QStringLiteral("SELECT [sDescrizione] FROM [tblDiario] WHERE [IDDiario] = ?"), {key}).toString(),
                     line.section(QLatin1Char(' '), 1));
        }
        // With 150 saves in each process there must be 300 different keys, and the row count below
        // rules out rows that no process reported.
        QCOMPARE(keys.size(), 2 * saves);
        QCOMPARE(a.db().scalar(QStringLiteral("SELECT COUNT(*) FROM [tblDiario]")).toInt(), 2 * saves);
    }

    // A save over three tables broken at each of its statements leaves the archive as it was.
    void multiTableSaveBrokenAtEveryStatement_data() { valuesAndNames_data(); }
    void multiTableSaveBrokenAtEveryStatement()
    {
        QFETCH(QString, engine);
        EngineArchive a(engine, QStringLiteral("faults"));
        QVERIFY2(a.ok(), qPrintable(a.errorText()));
        QVERIFY(addPeople(a.db()));
        // Wraps the connection that a.db() also works on. The save goes through the wrapper, so
        // its statements are counted and can be made to fail, while the checks use a.db() directly
        // and stay clear of both.
        FaultyConnection fc(a.shared());
        fc.setSchema(&schema::archiveTables());
        // Returns early without a rollback of its own: when tx goes out of scope uncommitted it
        // has to undo the work, which the loop below checks.
        auto save = [&fc] {
            Transaction tx(fc);
            if (!tx.isActive())
                return false;
            // The key lookup is a statement too and may be the one that breaks. It then gives no
            // positive key, and the save must stop before inserting anything.
            const qint32 person = fnNextKey(fc, QStringLiteral("tblAnagrafiche"));
            if (person <= 0
                || !fc.execute(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sCognomeRS]) VALUES (?, ?)"), {person, QStringLiteral("Nuovo")}))
                return false;
            const qint32 note = fnNextKey(fc, QStringLiteral("tblDiario"));
            if (note <= 0
                || !fc.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario], [IDPaziente], [sDescrizione]) VALUES (?, ?, ?)"),
                               {note, person, QStringLiteral("prima visita")}))
                return false;
            if (!fc.execute(QStringLiteral("UPDATE [tblAnagrafiche] SET [sNote] = ? WHERE [IDAnagrafica] = 1"), {QStringLiteral("vista")}))
                return false;
            return tx.commit();
        };
        // Reads both tables into one string. The & operator turns a null into an empty text, so
        // rows with null notes do not vanish from the comparison.
        auto snapshot = [&a] {
            return firstColumn(a.db(), QStringLiteral("SELECT [IDAnagrafica] & ':' & [sCognomeRS] & ':' & [sNote] FROM [tblAnagrafiche] ORDER BY [IDAnagrafica]"))
                   + QLatin1Char('|')
                   + firstColumn(a.db(), QStringLiteral("SELECT [IDDiario] & ':' & [IDPaziente] & ':' & [sDescrizione] FROM [tblDiario] ORDER BY [IDDiario]"));
        };
        const QString before = snapshot();
        fc.disarm();
        {
            // Counted on a copy of the work: the good save, then undone by hand.
            Transaction outer(a.db());
            QVERIFY2(save(), qPrintable(fc.lastErrorText() + PgCluster::instance().logTail(5)));
            // The commit within save() is not final while the outer transaction is open, so this
            // rollback removes the whole save and the loop starts from the same state as before.
            outer.rollback();
        }
        const int count = fc.statementCount();
        // Guards the loop below: with a count near zero it would run few rounds or none and the
        // test would pass without having broken anything.
        QVERIFY(count >= 6);
        QCOMPARE(snapshot(), before);
        // Statements are numbered from 1, so the rounds go from the first statement of the save to
        // its last. Each round relies on the previous one having left no trace.
        for (int n = 1; n <= count; ++n) {
            fc.arm(n);
            QVERIFY2(!save(), qPrintable(QString::number(n)));
            // Tells a save that failed through the planned fault from one that failed for some
            // other reason.
            QVERIFY(fc.fired());
            // A transaction left open would make the next round's save a nested one and hide what
            // was really committed.
            QVERIFY(!a.db().inTransaction());
            QCOMPARE(snapshot(), before);
        }
        fc.disarm();
        // After all the broken rounds the same connection must still be able to save. The changed
        // snapshot also shows that the comparison does notice a save.
        QVERIFY(save());
        QVERIFY(snapshot() != before);
    }

    // One save at a time on the archive: while a workstation's save is open, another's waits and is
    // then refused as busy; what the first read to check a row cannot change under it.
    void oneSaveAtATime_data() { valuesAndNames_data(); }
    void oneSaveAtATime()
    {
        QFETCH(QString, engine);
        EngineArchive a(engine, QStringLiteral("writers"));
        QVERIFY2(a.ok(), qPrintable(a.errorText()));
        ConnectionPtr other = a.connect();
        QVERIFY(other);
        Transaction first(a.db());
        QVERIFY(first.isActive());
        QVERIFY(a.db().execute(QStringLiteral("UPDATE [tblAzienda] SET [sNome] = 'prima' WHERE [IDAzienda] = 1")));
        QElapsedTimer waited;
        waited.start();
        {
            // This blocks until the engine gives up: the first transaction belongs to the same
            // thread and cannot commit meanwhile, so the outcome does not depend on timing.
            Transaction second(*other);
            QVERIFY(!second.isActive());
            QCOMPARE(other->lastError(), ArchiveError::Busy);
        }
        // An immediate refusal would also give Busy. The lower bound shows that the second
        // workstation really waited first.
        QVERIFY(waited.elapsed() >= 4000);
        QVERIFY(first.commit());
        // The refusal must not leave the connection unusable: the same one now starts a
        // transaction and reads what the first committed.
        Transaction second(*other);
        QVERIFY(second.isActive());
        QCOMPARE(other->scalar(QStringLiteral("SELECT [sNome] FROM [tblAzienda] WHERE [IDAzienda] = 1")).toString(), QStringLiteral("prima"));
        QVERIFY(second.commit());
    }

    // A window learns of what another workstation committed, not of its own saves nor of work not yet
    // committed.
    void changesOfOtherWorkstations_data() { valuesAndNames_data(); }
    void changesOfOtherWorkstations()
    {
        QFETCH(QString, engine);
        EngineArchive a(engine, QStringLiteral("changes"));
        QVERIFY2(a.ok(), qPrintable(a.errorText()));
        ConnectionPtr other = a.connect();
        QVERIFY(other);
        // The watcher listens for the connection behind a.db(), which makes that one the window's
        // own and other the foreign workstation. create() hands over a plain pointer, and the
        // unique_ptr takes ownership.
        std::unique_ptr<archive::ChangeWatcher> watcher(archive::ChangeWatcher::create(a.shared(), 50));
        QVERIFY(watcher);
        QSignalSpy changed(watcher.get(), &archive::ChangeWatcher::changed);
        watcher->start();
        const QString insert = QStringLiteral("INSERT INTO [tblDiario] ([IDDiario], [sDescrizione]) VALUES (?, ?)");
        QVERIFY(a.db().execute(insert, {1, QStringLiteral("mia")}));
        // qWait keeps the event loop running, so an unwanted signal would have its chance to
        // arrive. A plain sleep could hide it.
        QTest::qWait(300);
        QCOMPARE(changed.count(), 0);
        {
            Transaction tx(*other);
            QVERIFY(other->execute(insert, {2, QStringLiteral("altrui")}));
            QTest::qWait(300);
            QCOMPARE(changed.count(), 0);
            QVERIFY(tx.commit());
        }
        // Returns as soon as the count is 1 and fails after a second. The spy's count is never
        // reset, so the next check expects 2.
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 1000);
        // Runs outside a Transaction, so the statement commits by itself and has to be noticed
        // just the same.
        QVERIFY(other->execute(QStringLiteral("DELETE FROM [tblDiario] WHERE [IDDiario] = 2")));
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 1000);
        watcher->stop();
    }

    // Searches by the start of a name and lists ordered by a text read the text index on the server.
    void serverIndexesServeTextSearches()
    {
        EngineArchive a(QString::fromLatin1(archive::ConnectionSettings::PostgreSql), QStringLiteral("plans"));
        QVERIFY2(a.ok(), qPrintable(a.errorText()));
        Connection &c = a.db();
        // On a nearly empty table the planner would prefer to read it whole. With this off, it
        // does so only when no index fits, so the plan shows whether an index can serve the
        // statement. The setting lasts for this session.
        QVERIFY(c.execute(QStringLiteral("SET enable_seqscan = off")));
        const QStringList statements = {
            QStringLiteral("SELECT [IDAnagrafica] FROM [tblAnagrafiche] WHERE [sCognomeRS] LIKE 'ros*'"),
            QStringLiteral("SELECT [IDAnagrafica] FROM [tblAnagrafiche] WHERE [sCognomeRS] = ?"),
            QStringLiteral("SELECT [IDAnagrafica] FROM [tblAnagrafiche] ORDER BY [sCognomeRS], [sNome]"),
        };
        for (const QString &sql : statements) {
            ResultSet plan;
            // EXPLAIN returns the plan without running the statement. A statement with a
            // placeholder still needs its value bound, the others must get none.
            QVERIFY2(c.query(QStringLiteral("EXPLAIN ") + sql, plan, sql.contains(QLatin1Char('?')) ? QVariantList{QStringLiteral("Rossi")} : QVariantList{}),
                     qPrintable(c.lastErrorText()));
            QStringList lines;
            for (const auto &row : std::as_const(plan.rows))
                lines << row.value(0).toString();
            const QString text = lines.join(QLatin1Char('\n'));
            // "Index" also matches index-only and bitmap index scans. "Sort" must be absent
            // because an index can be used for reading while the rows are still sorted afterwards;
            // here the ORDER BY has to come from the index itself.
            QVERIFY2(text.contains(QLatin1String("Index")) && !text.contains(QLatin1String("Sort")), qPrintable(sql + QLatin1Char('\n') + text));
        }
    }

    void oddTexts_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byUpdate");       // else a new row
        QTest::addColumn<bool>("refusedOnServer"); // else kept whole there too
        // Letters no compression folds into an index row.
        QRandomGenerator letters(42);
        QString longText(100000, Qt::Uninitialized);
        for (QChar &c : longText)
            c = QChar(u'a' + letters.bounded(26));
        const QString withNul = QStringLiteral("Rossi") + QChar(0) + QStringLiteral("coda dopo il NUL");
        for (const QString &engine : EngineArchive::engines()) {
            QTest::addRow("%s: NUL in a new row", qPrintable(engine)) << engine << "sCognomeRS" << withNul << false << true;
            QTest::addRow("%s: NUL by an update", qPrintable(engine)) << engine << "sNote" << withNul << true << true;
            QTest::addRow("%s: 100,000 characters in an indexed field", qPrintable(engine)) << engine << "sCognomeRS" << longText << false << true;
            QTest::addRow("%s: 100,000 characters by an update", qPrintable(engine)) << engine << "sCognomeRS" << longText << true << true;
            QTest::addRow("%s: 100,000 characters in a field without index", qPrintable(engine)) << engine << "sNote" << longText << false << false;
        }
    }

    // A text with a NUL character, or one too long for the server's index, is either stored whole or
    // refused naming its field with nothing written; never cut and reported saved. The file keeps both.
    void oddTexts()
    {
        QFETCH(QString, engine);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, byUpdate);
        QFETCH(bool, refusedOnServer);
        EngineArchive a(engine, QStringLiteral("odd"));
        QVERIFY2(a.ok(), qPrintable(a.errorText()));
        Connection &c = a.db();
        QVERIFY(addPeople(c));
        const QString before = firstColumn(c, QStringLiteral("SELECT [%1] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 1").arg(field));
        bool saved;
        {
            Transaction tx(c);
            saved = byUpdate ? c.execute(QStringLiteral("UPDATE [tblAnagrafiche] SET [sNome] = ?, [%1] = ? WHERE [IDAnagrafica] = ?").arg(field),
                                         {QStringLiteral("Nuovo"), text, 1})
                             : c.execute(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sNome], [%1]) VALUES (?, ?, ?)").arg(field),
                                         {50, QStringLiteral("Nuovo"), text});
            const QString error = c.lastErrorText();
            saved = saved && tx.commit();
            if (!saved)
                QVERIFY2(error.contains(QStringLiteral("il campo ") + field), qPrintable(error));
        }
        const bool server = engine == QLatin1String(archive::ConnectionSettings::PostgreSql);
        QCOMPARE(saved, !(server && refusedOnServer));
        const int key = byUpdate ? 1 : 50;
        ResultSet rs;
        QVERIFY(c.query(QStringLiteral("SELECT [%1], [sNome] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = ?").arg(field), rs, {key}));
        if (saved) {
            QCOMPARE(rs.rows.size(), 1);
            QCOMPARE(rs.rows[0][0].toString(), text);
        } else if (byUpdate) {
            QCOMPARE(rs.rows[0][0].isNull() ? QStringLiteral("null") : rs.rows[0][0].toString(), before);
            QCOMPARE(rs.rows[0][1].toString(), QStringLiteral("Mario"));
        } else {
            QCOMPARE(rs.rows.size(), 0);
        }
    }

    // A server that cannot be reached, or a database that holds tables, is refused with a clear message.
    void serverRefusals()
    {
        // Here the server answers but holds no database of this name. Changing the port further
        // down covers the other case, where nothing answers at all.
        archive::ConnectionSettings nowhere = PgCluster::instance().settings(QStringLiteral("clinora_missing"));
        ConnectionPtr c = archive::createConnection(nowhere);
        QVERIFY(c);
        QVERIFY(!c->open(nowhere, OpenMode::ReadWrite));
        QVERIFY2(c->lastErrorText().contains(nowhere.location()), qPrintable(c->lastErrorText()));
        nowhere.port = 1; // nothing listens there
        const archive::OpenResult r = archive::open(nowhere);
        QVERIFY(!r.connection);
        // The message has to name the host, port and database it tried, so that a wrong setting
        // can be recognised from the text alone.
        QVERIFY2(r.errorText.contains(QStringLiteral("127.0.0.1:1/clinora_missing")), qPrintable(r.errorText));

        EngineArchive a(QString::fromLatin1(archive::ConnectionSettings::PostgreSql), QStringLiteral("full"));
        QVERIFY2(a.ok(), qPrintable(a.errorText()));
        archive::NewArchive spec;
        spec.userName = QStringLiteral("altro");
        spec.userPassword = QStringLiteral("x");
        QString error;
        // The database already holds the archive built just above, so creating another in it has
        // to fail.
        QVERIFY(!archive::createServerArchive(a.settings(), spec, &error));
        // Italian for "is not empty". The check depends on the wording, so a reworded message has
        // to be changed here as well.
        QVERIFY2(error.contains(QStringLiteral("non è vuoto")), qPrintable(error));
        // DEMO is the user a fresh EngineArchive starts with, as valuesAndNames checks. Finding it
        // instead of "altro" shows that the refused creation left the existing archive alone.
        QCOMPARE(firstColumn(a.db(), QStringLiteral("SELECT [sUsername] FROM [tblAzienda]")), QStringLiteral("DEMO"));
    }

    // The server ends the connection (a restart, the administrator, a network cut): the next statement
    // connects again. A read in flight runs again; a write outside a transaction is not repeated (it may
    // have been done) and is reported; a transaction that lost its connection is rolled back whole. The
    // watchers are told of a change, what other workstations committed meanwhile having gone unheard.
    void lostConnection()
    {
        EngineArchive a(QString::fromLatin1(archive::ConnectionSettings::PostgreSql), QStringLiteral("lost"));
        QVERIFY2(a.ok(), qPrintable(a.errorText()));
        Connection &c = a.db();
        QVERIFY(addPeople(c));
        ConnectionPtr admin = a.connect();
        QVERIFY(admin);
        auto cut = [&] {
            const int pid = c.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
            QVERIFY(pid > 0);
            QVERIFY(admin->scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}).toBool());
            for (int i = 0; i < 200 && admin->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {pid}).toInt() > 0; ++i)
                QThread::msleep(10);
        };
        const QString count = QStringLiteral("SELECT COUNT(*) FROM [tblAnagrafiche]");
        const QString insert = QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sCognomeRS]) VALUES (?, ?)");
        const int people = c.scalar(count).toInt();
        const qint64 heard = c.scalar(c.dialect().changeCounter()).toLongLong();

        cut();
        QCOMPARE(c.scalar(count).toInt(), people); // the same prepared statement, on a new connection
        QCOMPARE(c.lastError(), ArchiveError::None);
        QVERIFY(c.scalar(c.dialect().changeCounter()).toLongLong() > heard);
        // Listening again: another workstation's commit is heard on the new connection.
        const qint64 afterReconnect = c.scalar(c.dialect().changeCounter()).toLongLong();
        QVERIFY(admin->execute(insert, {100, QStringLiteral("Altra postazione")}));
        QTRY_VERIFY_WITH_TIMEOUT(c.scalar(c.dialect().changeCounter()).toLongLong() > afterReconnect, 1000);

        cut();
        QVERIFY(!c.execute(insert, {101, QStringLiteral("Persa")}));
        QCOMPARE(c.lastError(), ArchiveError::FileMissing);
        QVERIFY(c.execute(insert, {102, QStringLiteral("Dopo")}));

        {
            Transaction tx(c);
            QVERIFY(tx.isActive());
            QVERIFY(c.execute(insert, {103, QStringLiteral("Nella transazione")}));
            cut();
            QVERIFY(!c.execute(insert, {104, QStringLiteral("Nella transazione")}));
            QVERIFY(!tx.commit());
        }
        QVERIFY(!c.inTransaction());

        // A workstation that only watches for changes connects again too, and hears the others again.
        const qint64 beforeCut = c.scalar(c.dialect().changeCounter()).toLongLong();
        cut();
        QTRY_VERIFY_WITH_TIMEOUT(c.scalar(c.dialect().changeCounter()).toLongLong() > beforeCut, 5000);
        const qint64 watching = c.scalar(c.dialect().changeCounter()).toLongLong();
        QVERIFY(admin->execute(insert, {106, QStringLiteral("Vista da chi guarda")}));
        QTRY_VERIFY_WITH_TIMEOUT(c.scalar(c.dialect().changeCounter()).toLongLong() > watching, 1000);
        {
            Transaction tx(c);
            QVERIFY(tx.isActive());
            QVERIFY(c.execute(insert, {105, QStringLiteral("Nuova transazione")}));
            QVERIFY(tx.commit());
        }
        QCOMPARE(rows(c, QStringLiteral("tblAnagrafiche"), QStringLiteral("IDAnagrafica")).split(QLatin1Char(',')).mid(people),
                 QStringList({QStringLiteral("100"), QStringLiteral("102"), QStringLiteral("105"), QStringLiteral("106")}));
    }
};

// Gives the tests an application object with an event loop but no windows; signals and qWait need
// that loop. The moc file is included because a Q_OBJECT class defined in a .cpp has no header
// from which its generated code could be built separately.
QTEST_GUILESS_MAIN(TestEngines)
#include "tst_engines.moc"
