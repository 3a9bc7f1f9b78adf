#include "PriceListArchive.h"

#include "archive/testing/FaultyConnection.h"
#include "pricelist/MacroStore.h"

using namespace pricelisttest;
using pricelist::Macro;
using pricelist::MacroStore;

// Macros and their lines in the archive, and the drop of a macro's lines into an owner.
class TestMacros : public QObject
{
    Q_OBJECT

    // A window that takes lines, as a document or a chart does: appends a line without a row key with a
    // key of its own, and refuses after `capacity` lines.
    struct Owner : LineReceiver
    {
        QVector<LineValues> list;
        int capacity = 1000;
        bool fnAddItem(const LineValues &line) override
        {
            if (!line.rowKey.isEmpty() || list.size() >= capacity)
                return false;
            list << line;
            list.last().rowKey = QStringLiteral("ITM01|%1|%2").arg(line.itemKey).arg(list.size());
            return true;
        }
    };

    static const QStringList &tables()
    {
        static const QStringList t{QStringLiteral("tblMacro"), QStringLiteral("tblVociAssociate")};
        return t;
    }
    static LineValues line(qint32 item, const QString &description, double price, double quantity, const QString &notes = {})
    {
        return {item, item ? QStringLiteral("C%1").arg(item) : QString(), description, price, quantity, price * quantity,
                item ? QStringLiteral("800%1").arg(item) : QString(), 2, 3, notes, {}};
    }
    static QVector<LineValues> threeLines()
    {
        return {line(1, QStringLiteral("Visita"), 50, 1, QStringLiteral("prima visita")), line(0, QStringLiteral("Riparazione"), 20, 2),
                line(3, QStringLiteral("Garze"), 1.5, 4)};
    }
    static QList<int> lineKeys(Connection &c, int macro)
    {
        ResultSet rs;
        c.query(QStringLiteral("SELECT [IDVoceAssociata] FROM [tblVociAssociate] WHERE [IDMacro] = ? ORDER BY 1"), rs, {macro});
        QList<int> keys;
        for (const auto &r : std::as_const(rs.rows))
            keys << r[0].toInt();
        return keys;
    }

private slots:
    // A macro saved with its lines reads back as saved; a new save replaces the lines whole, with keys
    // taken at the save, and leaves the other macros' lines alone.
    void saveReplacesTheLines()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        MacroStore store(c);
        const qint32 other = store.save({0, "ALT", "", "Altra", ""}, {line(9, QStringLiteral("Fresa"), 7, 1)});
        QCOMPARE(other, 1);
        const qint32 key = store.save({0, "IMP", "8009", "Impianto", "note"}, threeLines());
        QCOMPARE(key, 2);
        QCOMPARE(store.lines(key), threeLines());
        QCOMPARE(store.find(key)->description, QStringLiteral("Impianto"));
        QCOMPARE(lineKeys(c, key), (QList<int>{2, 3, 4}));

        // Edited: a line removed, the rest in a new order, a line added; the macro's texts changed.
        QVector<LineValues> edited{threeLines()[2], threeLines()[0], line(5, QStringLiteral("Cemento"), 12, 1, QStringLiteral("nuovo"))};
        QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblVociAssociate] ([IDVoceAssociata], [IDMacro]) VALUES (5, 1)")));
        QCOMPARE(store.save({key, "IMP2", "8009", "Impianto singolo", ""}, edited), key);
        QCOMPARE(store.lines(key), edited);
        QCOMPARE(lineKeys(c, key), (QList<int>{2, 3, 4}));
        QCOMPARE(store.find(key)->internalCode, QStringLiteral("IMP2"));
        QCOMPARE(store.lines(other).size(), 2);

        // All lines removed: none stored.
        QCOMPARE(store.save(*store.find(key), {}), key);
        QVERIFY(store.lines(key).isEmpty());
        QCOMPARE(store.lines(other).size(), 2);

        // A macro another workstation deleted meanwhile: refused, and no orphan lines written.
        QVERIFY(c.execute(QStringLiteral("DELETE FROM [tblMacro] WHERE [IDMacro] = ?"), {key}));
        QCOMPARE(store.save({key, "IMP", "", "Impianto", ""}, threeLines()), 0);
        QVERIFY(lineKeys(c, key).isEmpty());

        QVERIFY(store.remove(other));
        QVERIFY(!store.find(other));
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblVociAssociate]")).toInt(), 0);
    }

    // A save or a delete broken at any of its statements leaves macros, lines and keys as they were.
    void faultAtEveryStatement_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("new macro") << "new";
        QTest::newRow("changed macro") << "edit";
        QTest::newRow("delete") << "delete";
    }
    void faultAtEveryStatement()
    {
        QFETCH(QString, operation);
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        QCOMPARE(MacroStore(c).save({0, "IMP", "", "Impianto", ""}, threeLines()), 1);
        QCOMPARE(MacroStore(c).save({0, "ALT", "", "Altra", ""}, {line(9, QStringLiteral("Fresa"), 7, 1)}), 2);

        FaultyConnection fc(archive::openArchive().connection);
        MacroStore store(fc);
        const QVector<LineValues> edited{threeLines()[1], line(5, QStringLiteral("Cemento"), 12, 1), threeLines()[0], threeLines()[2]};
        auto act = [&] {
            if (operation == QLatin1String("new"))
                return store.save({0, "NEW", "", "Nuova", ""}, edited) != 0;
            if (operation == QLatin1String("edit"))
                return store.save({1, "IMP", "", "Impianto modificato", ""}, edited) != 0;
            return store.remove(1);
        };
        const auto before = snapshot(c, tables());
        int count = 0;
        {
            Transaction caller(fc); // counted inside a save that gives up, so nothing stays
            fc.disarm();
            QVERIFY(act());
            count = fc.statementCount();
        }
        QVERIFY_SAME_ROWS(snapshot(c, tables()), before);
        QVERIFY(count >= 4);
        for (int n = 1; n <= count; ++n) {
            fc.arm(n);
            QVERIFY2(!act(), qPrintable(QStringLiteral("statement %1").arg(n)));
            QVERIFY(fc.fired());
            QCOMPARE(fc.transactionDepth(), 0);
            QVERIFY_SAME_ROWS_AT(snapshot(c, tables()), before, QStringLiteral("statement %1").arg(n));
        }
        fc.disarm();
        QVERIFY(act());
        QVERIFY(snapshot(c, tables()) != before);
    }

    void repeatCount_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("times");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("3") << " 3 " << 3;
        QTest::newRow("a fraction") << "2,5" << 2;
        QTest::newRow("negative") << "-2" << 0;
        QTest::newRow("not a number") << "tre" << 0;
    }
    void repeatCount()
    {
        QFETCH(QString, quantity);
        QFETCH(int, times);
        QCOMPARE(pricelist::fnRepeatCount(quantity), times);
    }

    // A stored macro of three lines dropped three times: nine new lines, each line three times in a row,
    // with the macro line's item, price, quantity and notes. An owner that refuses stops the drop.
    void dropIntoAnOwner()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        MacroStore store(fx.db());
        const qint32 key = store.save({0, "IMP", "", "Impianto", ""}, threeLines());
        const QVector<LineValues> lines = store.lines(key);

        Owner owner;
        QCOMPARE(pricelist::fnDropLines(lines, pricelist::fnRepeatCount(QStringLiteral("3")), owner), 9);
        QCOMPARE(owner.list.size(), 9);
        for (int i = 0; i < 9; ++i) {
            LineValues got = owner.list[i];
            QVERIFY(got.rowKey.endsWith(QStringLiteral("|%1").arg(i + 1)));
            got.rowKey.clear();
            QCOMPARE(got, threeLines()[i / 3]);
        }
        Owner none;
        QCOMPARE(pricelist::fnDropLines(lines, pricelist::fnRepeatCount(QString()), none), 0);
        QCOMPARE(pricelist::fnDropLines({}, 3, none), 0);
        QVERIFY(none.list.isEmpty());
        Owner small;
        small.capacity = 4;
        QCOMPARE(pricelist::fnDropLines(lines, 2, small), 4);
        QCOMPARE(small.list.size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestMacros)
#include "tst_macros.moc"
