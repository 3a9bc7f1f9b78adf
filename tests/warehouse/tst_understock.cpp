#include "pricelist/PriceListArchive.h"

#include "archive/DataSource.h"
#include "warehouse/UnderStock.h"

using namespace pricelisttest;

// The under-stock list: items that keep stock whose total over the three warehouses is below their
// minimum, with the shortfall.
class TestUnderStock : public QObject
{
    Q_OBJECT

private slots:
    void listsTheItemsBelowTheirMinimum()
    {
        ArchiveFixture fx;
        QVERIFY(fx.ok());
        Connection &c = fx.db();
        // key, codes, class, description, price, stocks 1..3, minimum
        const QList<Item> items{
            {1, "A", "", 2, "one short", 0, 1, 0, 0, 2},
            {2, "B", "", 2, "exactly the minimum", 0, 1, 1, 0, 2},
            {3, "C", "", 2, "above", 0, 5, 0, 0, 2},
            {4, "D", "", 1, "a treatment keeps no stock", 0, 0, 0, 0, 5},
            {5, "E", "", 2, "short over three warehouses", 0, 1, 1, 1, 4.5},
            {6, "F", "", 2, "no minimum", 0, 0, 0, 0, 0},
            {7, "G", "", 3, "empty stock fields", 0, 0, 0, 0, 2},
        };
        for (const Item &item : items)
            QVERIFY(insertItem(c, item));
        QVERIFY(c.execute(QStringLiteral("UPDATE [tblVociDiListino] SET [dScorta1] = NULL, [dScorta2] = NULL, [dScorta3] = NULL "
                                         "WHERE [IDVoceDiListino] = 7")));

        const QList<QPair<int, double>> expected{{1, -1}, {5, -1.5}, {7, -2}};
        ResultSet rs;
        QVERIFY(c.query(warehouse::fnUnderStockSource(), rs));
        QList<QPair<int, double>> listed;
        for (int r = 0; r < rs.rows.size(); ++r)
            listed << qMakePair(rs.value(r, QStringLiteral("IDVoceDiListino")).toInt(), rs.value(r, QStringLiteral("dSituazione")).toDouble());
        QCOMPARE(listed, expected);
        QCOMPARE(rs.value(0, QStringLiteral("sCodiceInterno")).toString(), QStringLiteral("A")); // every field of the item

        // The list's window shows it through a record set.
        DataSource ds;
        ds.setConnection(archive::openArchive().connection);
        ds.setRecordSource(warehouse::fnUnderStockSource());
        QVERIFY(ds.refresh());
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.value(QStringLiteral("dSituazione")).toDouble(), -1.0);

        // Nothing short: an empty list.
        QVERIFY(c.execute(QStringLiteral("UPDATE [tblVociDiListino] SET [dMinima] = 0")));
        QVERIFY(c.query(warehouse::fnUnderStockSource(), rs));
        QCOMPARE(rs.rows.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestUnderStock)
#include "tst_understock.moc"
