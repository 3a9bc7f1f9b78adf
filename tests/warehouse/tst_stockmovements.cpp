#include "pricelist/PriceListArchive.h"

#include "archive/testing/FaultyConnection.h"
#include "core/testing/FixedClock.h"
#include "warehouse/StockMovements.h"

#include <QProcess>

using namespace pricelisttest;
using warehouse::MoveResult;
using warehouse::Operation;

// Test data columns carry their values in a QVariant, which needs these types known to the
// meta-type system.
Q_DECLARE_METATYPE(warehouse::Operation)
Q_DECLARE_METATYPE(warehouse::MoveResult)

// Loads and unloads: the stock changed in the archive, the movement logged, both or neither.
class TestStockMovements : public QObject
{
    Q_OBJECT

    static const QStringList &tables()
    {
        // The two tables a movement writes; the snapshots compare both, so a half-done movement
        // shows up in either.
        static const QStringList t{QStringLiteral("tblVociDiListino"), QStringLiteral("tblMovimentiMagazzino")};
        return t;
    }

    // Gives the three stocks, or an empty vector when the item does not exist, which is what the
    // row "no such item" expects. An empty field reads as 0.
    static QVector<double> stockOf(Connection &c, int item)
    {
        ResultSet rs;
        c.query(QStringLiteral("SELECT [dScorta1], [dScorta2], [dScorta3] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = ?"), rs, {item});
        if (rs.rows.isEmpty())
            return {};
        return {rs.rows[0][0].toDouble(), rs.rows[0][1].toDouble(), rs.rows[0][2].toDouble()};
    }

    static bool seed(Connection &c)
    {
        // Item 1 holds 4, 3 and 0, item 2 is of class 1 and keeps no stock, and item 3 serves as
        // the neighbour that must stay untouched and as the item of the two-process test.
        return insertItem(c, {1, "GARZE", "8001", 2, "Garze sterili", 1.5, 4, 3, 0, 2})
            && insertItem(c, {2, "ABLAZ", "8002", 1, "Ablazione tartaro", 60})
            && insertItem(c, {3, "GUANTI", "8003", 2, "Guanti", 8, 0, 0, 7, 0});
    }

private slots:
    void moves_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("warehouse");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<MoveResult>("result");
        QTest::addColumn<QVector<double>>("stock");   // the item's three stocks afterwards
        QTest::addColumn<QString>("logged");          // "IN|OUT|text", empty when nothing is logged

        const QVector<double> before{4, 3, 0};
        QTest::newRow("unload beyond the stock: floor 0, all of it logged")
            << 1 << 2 << Operation::Unload << 5.0 << MoveResult::Done << QVector<double>{4, 0, 0} << "0|5|[Magazzino 2] Scarico n. 5";
        QTest::newRow("unload to exactly 0") << 1 << 1 << Operation::Unload << 4.0 << MoveResult::Done << QVector<double>{0, 3, 0}
                                            << "0|4|[Magazzino 1] Scarico n. 4";
        QTest::newRow("unload part") << 1 << 2 << Operation::Unload << 2.0 << MoveResult::Done << QVector<double>{4, 1, 0}
                                     << "0|2|[Magazzino 2] Scarico n. 2";
        QTest::newRow("load") << 1 << 1 << Operation::Load << 10.0 << MoveResult::Done << QVector<double>{14, 3, 0}
                              << "10|0|[Magazzino 1] Carico n. 10";
        QTest::newRow("load into an empty warehouse, a fraction")
            << 1 << 3 << Operation::Load << 2.5 << MoveResult::Done << QVector<double>{4, 3, 2.5} << "2.5|0|[Magazzino 3] Carico n. 2,5";
        QTest::newRow("quantity 0: logged, stock unchanged")
            << 1 << 1 << Operation::Unload << 0.0 << MoveResult::Done << before << "0|0|[Magazzino 1] Scarico n. 0";
        QTest::newRow("an item without stock") << 2 << 1 << Operation::Load << 3.0 << MoveResult::NoStock << QVector<double>{0, 0, 0} << "";
        QTest::newRow("no such item") << 9 << 1 << Operation::Load << 3.0 << MoveResult::NotFound << QVector<double>{} << "";
        QTest::newRow("warehouse 0") << 1 << 0 << Operation::Load << 3.0 << MoveResult::InvalidRequest << before << "";
        QTest::newRow("warehouse 4") << 1 << 4 << Operation::Unload << 3.0 << MoveResult::InvalidRequest << before << "";
        QTest::newRow("negative quantity") << 1 << 2 << Operation::Unload << -3.0 << MoveResult::InvalidRequest << before << "";
        QTest::newRow("not a number") << 1 << 2 << Operation::Load << qQNaN() << MoveResult::InvalidRequest << before << "";
    }
    void moves()
    {
        QFETCH(int, item);
        QFETCH(int, warehouse);
        QFETCH(Operation, operation);
        QFETCH(double, quantity);
        QFETCH(MoveResult, result);
        QFETCH(QVector<double>, stock);
        QFETCH(QString, logged);

        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QVERIFY(seed(c));
        core::FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
        const QVector<double> other = stockOf(c, 3);

        warehouse::StockMovements movements(c);
        warehouse::StockMove move{item, warehouse, operation, quantity,
                                  warehouse::movementDescription({}, warehouse, operation, quantity), {}, {}, {}};
        QCOMPARE(movements.apply(move), result);
        QCOMPARE(stockOf(c, item), stock);
        QCOMPARE(stockOf(c, 3), other);
        ResultSet log;
        QVERIFY(c.query(QStringLiteral("SELECT * FROM [tblMovimentiMagazzino]"), log));
        if (logged.isEmpty()) {
            QCOMPARE(log.rows.size(), 0);
            QCOMPARE(movements.lastMovementKey(), 0);
            return;
        }
        QCOMPARE(log.rows.size(), 1);
        QCOMPARE(log.value(0, QStringLiteral("IDMovimentoMagazzino")).toInt(), movements.lastMovementKey());
        QCOMPARE(log.value(0, QStringLiteral("IDVoceDiListino")).toInt(), item);
        QCOMPARE(log.value(0, QStringLiteral("iMagazzino")).toInt(), warehouse);
        QCOMPARE(log.value(0, QStringLiteral("dtData")).toDate(), QDate(2026, 5, 4));
        QCOMPARE(QStringList({log.value(0, QStringLiteral("dQuantitaIN")).toString(), log.value(0, QStringLiteral("dQuantitaOUT")).toString(),
                              log.value(0, QStringLiteral("sDescrizione")).toString()})
                     .join(QLatin1Char('|')),
                 logged);
    }

    // The stock moves from what is stored at the moment of the save, not from what a window read: a
    // change made meanwhile by another workstation is kept. The VAT rate and unit are written only
    // when given.
    void movesFromTheStoredStock()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QVERIFY(seed(c));
        warehouse::StockMovements movements(c);
        // Another workstation loads 6 into warehouse 2 after this one showed the item with 3.
        QVERIFY(c.execute(QStringLiteral("UPDATE [tblVociDiListino] SET [dScorta2] = 9, [IDAliquotaIVA] = 3 WHERE [IDVoceDiListino] = 1")));
        // 9 - 5 = 4. Starting from the 3 seen earlier, the result would have been floored at 0.
        QCOMPARE(movements.apply({1, 2, Operation::Unload, 5, QStringLiteral("x"), {}, {}, {}}), MoveResult::Done);
        QCOMPARE(stockOf(c, 1), (QVector<double>{4, 4, 0}));
        // The rate stored by the other workstation survives because this movement gives none.
        QCOMPARE(c.scalar(QStringLiteral("SELECT [IDAliquotaIVA] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 1")).toInt(), 3);
        QCOMPARE(c.scalar(QStringLiteral("SELECT [IDUnitaDiMisura] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 1")).toInt(), 1);

        // Here VAT rate 2 and unit 4 are given, so both are written along with the stock, which
        // goes from 4 to 5.
        QCOMPARE(movements.apply({1, 2, Operation::Load, 1, QStringLiteral("y"), {}, 2, 4}), MoveResult::Done);
        QCOMPARE(stockOf(c, 1), (QVector<double>{4, 5, 0}));
        QCOMPARE(c.scalar(QStringLiteral("SELECT [IDAliquotaIVA] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 1")).toInt(), 2);
        QCOMPARE(c.scalar(QStringLiteral("SELECT [IDUnitaDiMisura] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 1")).toInt(), 4);
        // An empty stock field counts as 0.
        QVERIFY(c.execute(QStringLiteral("UPDATE [tblVociDiListino] SET [dScorta3] = NULL WHERE [IDVoceDiListino] = 1")));
        QCOMPARE(movements.apply({1, 3, Operation::Load, 2, QStringLiteral("z"), {}, {}, {}}), MoveResult::Done);
        QCOMPARE(stockOf(c, 1), (QVector<double>{4, 5, 2}));
        // One row for each of the three movements applied above.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblMovimentiMagazzino]")).toInt(), 3);
    }

    // A movement broken at any of its statements leaves stock, log and keys as they were; inside a
    // caller's save it is one step that the caller's rollback undoes.
    void faultAtEveryStatement_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("load") << Operation::Load;
        QTest::newRow("unload") << Operation::Unload;
    }
    void faultAtEveryStatement()
    {
        QFETCH(Operation, operation);
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QVERIFY(seed(c));
        warehouse::StockMovements plain(c);
        // An earlier movement puts a row in the log, so the snapshots also show that existing rows
        // and keys survive a failure. It brings warehouse 1 from 4 to 5.
        QCOMPARE(plain.apply({1, 1, Operation::Load, 1, QStringLiteral("prima"), {}, {}, {}}), MoveResult::Done);

        FaultyConnection fc(archive::openArchive().connection);
        warehouse::StockMovements movements(fc);
        const warehouse::StockMove move{1, 2, operation, 2, QStringLiteral("[Magazzino 2] n. 2"), {}, 5, 5};
        const auto before = snapshot(c, tables());
        int count = 0;
        {
            // Inside a caller's save the movement is one step: the caller's rollback undoes it.
            Transaction caller(fc);
            // Counting starts after the caller's transaction has begun and the number is read
            // before it ends, so it covers the statements of apply() alone. The loop below relies
            // on a movement outside any transaction using the same number.
            fc.disarm();
            QCOMPARE(movements.apply(move), MoveResult::Done);
            count = fc.statementCount();
            // The change has to be visible while the transaction is open; otherwise the comparison
            // after the rollback would also pass for a movement that did nothing.
            QVERIFY(snapshot(c, tables()) != before);
        }
        // The block ended without a commit(), so the caller's transaction was rolled back on
        // leaving it.
        QVERIFY_SAME_ROWS(snapshot(c, tables()), before);
        QVERIFY(count >= 5); // level, read, update, key, insert, end of level
        // Each pass makes a different statement fail, from the one that opens the movement's level
        // to the one that ends it.
        for (int n = 1; n <= count; ++n) {
            fc.arm(n);
            QCOMPARE(movements.apply(move), MoveResult::Failed);
            // Without this check a failure for some other reason would pass for the planned one.
            QVERIFY(fc.fired());
            // A transaction left open would turn the next pass into a nested save and spoil its
            // result.
            QCOMPARE(fc.transactionDepth(), 0);
            QVERIFY_SAME_ROWS_AT(snapshot(c, tables()), before, QStringLiteral("statement %1").arg(n));
        }
        fc.disarm();
        // The same connection must still work after all those failures.
        QCOMPARE(movements.apply(move), MoveResult::Done);
        // Warehouse 1 has its 4 plus the 1 of the first movement. Warehouse 2 starts from 3 and
        // ends at 3 + 2 = 5 or 3 - 2 = 1.
        QCOMPARE(stockOf(c, 1), (QVector<double>{5, operation == Operation::Load ? 5.0 : 1.0, 0}));
        // The first movement and the last one; none of the failed attempts left a row.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblMovimentiMagazzino]")).toInt(), 2);
        QCOMPARE(c.scalar(QStringLiteral("SELECT [IDUnitaDiMisura] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 1")).toInt(), 5);
    }

    // A new item's initial stock: a load logged per warehouse holding stock, the stock left as stored.
    void initialStock_data()
    {
        QTest::addColumn<int>("classKey");
        QTest::addColumn<QVector<double>>("stock");
        QTest::addColumn<MoveResult>("result");
        QTest::addColumn<QStringList>("logged"); // warehouse|IN|OUT|text
        // Warehouse 1 holds 0 and gets no movement, so three stocks give two rows. The custom
        // texts replace the usual words for warehouse and load.
        QTest::newRow("two warehouses") << 2 << QVector<double>{0, 5, 2.5} << MoveResult::Done
                                        << QStringList{"2|5|0|[Deposito 2] Entrata n. 5", "3|2.5|0|[Deposito 3] Entrata n. 2,5"};
        QTest::newRow("no stock") << 2 << QVector<double>{0, 0, 0} << MoveResult::Done << QStringList{};
        // The class decides, not the figures: a stock of 3 is stored, yet nothing may be logged.
        QTest::newRow("a treatment") << 1 << QVector<double>{3, 0, 0} << MoveResult::NoStock << QStringList{};
    }
    void initialStock()
    {
        QFETCH(int, classKey);
        QFETCH(QVector<double>, stock);
        QFETCH(MoveResult, result);
        QFETCH(QStringList, logged);
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QVERIFY(insertItem(c, {8, "NEW", "", classKey, "Nuovo", 1, stock[0], stock[1], stock[2], 1}));
        warehouse::StockMovements movements(c);
        // In order, the words for warehouse, load and unload. The third never shows up here, since
        // an initial stock is logged as loads.
        const warehouse::MovementTexts texts{QStringLiteral("Deposito"), QStringLiteral("Entrata"), QStringLiteral("Uscita")};
        QCOMPARE(movements.logInitialStock(8, texts, QDate(2026, 1, 2)), result);
        // logInitialStock() only writes the log. Adding the quantities to the stock as well would
        // count them twice.
        QCOMPARE(stockOf(c, 8), stock);
        ResultSet log;
        // Sorted by the first column, the warehouse, to match the order of the expected rows.
        QVERIFY(c.query(QStringLiteral("SELECT [iMagazzino], [dQuantitaIN], [dQuantitaOUT], [sDescrizione], [dtData], [IDVoceDiListino] "
                                       "FROM [tblMovimentiMagazzino] ORDER BY 1"),
                        log));
        QStringList rows;
        for (const auto &r : std::as_const(log.rows)) {
            rows << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()}.join(QLatin1Char('|'));
            QCOMPARE(r[4].toDate(), QDate(2026, 1, 2));
            QCOMPARE(r[5].toInt(), 8);
        }
        QCOMPARE(rows, logged);
        QCOMPARE(movements.logInitialStock(99), MoveResult::NotFound);
    }

    // The save of a new item with its initial loads, broken at any statement, leaves nothing.
    void newItemSaveBrokenAtEveryStatement()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QVERIFY(seed(c));
        FaultyConnection fc(archive::openArchive().connection);
        warehouse::StockMovements movements(fc);
        // Any failing step ends the chain with false before the commit, and the transaction then
        // undoes the rest on going out of scope. isActive() covers a failure of the statement that
        // opens it.
        auto save = [&] {
            Transaction tx(fc);
            return tx.isActive() && insertItem(fc, {8, "NEW", "", 2, "Nuovo", 1, 4, 0, 6, 1})
                && movements.logInitialStock(8) == MoveResult::Done && tx.commit();
        };
        const auto before = snapshot(c, tables());
        int count = 0;
        {
            Transaction caller(fc); // counted inside a save that gives up, so nothing stays
            fc.disarm();
            // Inside the caller's transaction the commit in save() is not final, so its success
            // can be checked and its statements counted without keeping anything.
            QVERIFY(save());
            count = fc.statementCount();
        }
        QVERIFY_SAME_ROWS(snapshot(c, tables()), before);
        // The highest numbers fall on the commit, the last step of save(); a save that fails there
        // must leave nothing either.
        for (int n = 1; n <= count; ++n) {
            fc.arm(n);
            QVERIFY2(!save(), qPrintable(QStringLiteral("statement %1").arg(n)));
            QCOMPARE(fc.transactionDepth(), 0);
            QVERIFY_SAME_ROWS_AT(snapshot(c, tables()), before, QStringLiteral("statement %1").arg(n));
        }
        fc.disarm();
        QVERIFY(save());
        // 4 + 0 + 6 = 10, so the failed attempts added no loads.
        QCOMPARE(c.scalar(QStringLiteral("SELECT SUM([dQuantitaIN]) FROM [tblMovimentiMagazzino] WHERE [IDVoceDiListino] = 8")).toDouble(), 10.0);
        QCOMPARE(stockOf(c, 8), (QVector<double>{4, 0, 6}));
    }

    // Two workstations, two real processes, unload one item 500 times each at once: every unload is in
    // the log once, and the stock is the first stock less all of them.
    void twoProcessesUnloadAtOnce()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QVERIFY(seed(c));
        // Must be more than the two processes can take together. The helper unloads 1 to 3 at a
        // time, so at most 2 * 500 * 3 = 3000 goes; with a smaller stock the floor at 0 would
        // break the final sum.
        constexpr double first = 5000;
        constexpr int unloads = 500;
        QVERIFY(c.execute(QStringLiteral("UPDATE [tblVociDiListino] SET [dScorta2] = ? WHERE [IDVoceDiListino] = 3"), {first}));

        QProcess a, b;
        // The order is the one the helper reads: archive, password, item, warehouse and number of
        // unloads, followed by the random seed that each start adds.
        const QStringList common{AppSettings.DatabaseFile, AppSettings.archivePassword(), QStringLiteral("3"), QStringLiteral("2"),
                                 QString::number(unloads)};
        // Both are started before either is waited for, or they would run one after the other.
        // Different seeds give them different pauses and quantities.
        a.start(QStringLiteral(STOCK_HELPER), common + QStringList{QStringLiteral("11")});
        b.start(QStringLiteral(STOCK_HELPER), common + QStringList{QStringLiteral("22")});
        QVERIFY(a.waitForFinished(60000));
        QVERIFY(b.waitForFinished(60000));
        // The helper also exits with 0 when unloads were refused, so the lines themselves are
        // checked further down.
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        const QByteArray outA = a.readAllStandardOutput();
        // The first workstation's output comes first, so the lines below index 500 are its own;
        // the map below depends on that.
        const QStringList lines = QString::fromUtf8(outA + b.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2 * unloads);
        // They did run at once: each wrote movements between the other's.
        QCOMPARE(int(outA.count('\n')), unloads);
        // They did run at once: in key order, the movements pass from one workstation to the other
        // many times.
        QMap<int, bool> byKey; // movement key -> written by the first workstation
        for (int i = 0; i < lines.size(); ++i)
            byKey.insert(lines[i].section(QLatin1Char(' '), 1, 1).toInt(), i < unloads);
        // Counts the changes of workstation between neighbouring keys. Two runs one after the
        // other give exactly 1, as in a a b b, so only more than 1 proves that they overlapped.
        int turns = 0;
        for (auto it = byKey.cbegin(); std::next(it) != byKey.cend(); ++it)
            turns += it.value() != std::next(it).value();
        qInfo() << "turns between the workstations:" << turns;
        QVERIFY2(turns > 1, "the two workstations did not overlap");

        QHash<int, double> done; // movement key -> quantity, as the workstations were told
        double sum = 0;
        for (const QString &line : lines) {
            const QStringList f = line.split(QLatin1Char(' '));
            // A line beginning with "refused" means the helper gave up, for instance after 50
            // attempts on a busy archive.
            QVERIFY2(f[0] == QLatin1String("ok"), qPrintable(line));
            // The same key reported twice would mean that two movements had been given one key.
            QVERIFY2(!done.contains(f[1].toInt()), qPrintable(line));
            done.insert(f[1].toInt(), f[2].toDouble());
            sum += f[2].toDouble();
        }
        ResultSet log;
        QVERIFY(c.query(QStringLiteral("SELECT [IDMovimentoMagazzino], [dQuantitaOUT], [dQuantitaIN], [iMagazzino] FROM [tblMovimentiMagazzino] "
                                       "WHERE [IDVoceDiListino] = 3"), log));
        QCOMPARE(log.rows.size(), 2 * unloads);
        double logged = 0;
        // The log has as many rows as there are reported keys, and each row's key is among them,
        // so the two match one to one, here with equal quantities.
        for (const auto &r : std::as_const(log.rows)) {
            QVERIFY(done.contains(r[0].toInt()));
            QCOMPARE(r[1].toDouble(), done.value(r[0].toInt()));
            QCOMPARE(r[2].toDouble(), 0.0);
            QCOMPARE(r[3].toInt(), 2);
            logged += r[1].toDouble();
        }
        QCOMPARE(logged, sum);
        // An update lost between the processes would leave more than 5000 less the sum. Warehouses
        // 1 and 3 keep their 0 and 7.
        QCOMPARE(stockOf(c, 3), (QVector<double>{0, first - sum, 7}));
        // SQLite's own check of the database file, which answers "ok" when it finds no damage
        // after the two processes wrote to it.
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
};

// No widgets are used here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestStockMovements)
#include "tst_stockmovements.moc"
