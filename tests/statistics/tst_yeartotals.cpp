// A year's monthly totals of the cash book: the sums of each month checked against the movements the
// test wrote, rounding to whole units with halves to the even unit, the collaborator filter, the title,
// the month labels and the one aggregate query over a covering index.

#include "archive/ArchiveFixture.h"
#include "statistics/ChartKinds.h"
#include "statistics/YearTotals.h"

#include <QtTest>

#include <memory>

using statistics::YearTotals;

// Checks yearly sums against a small cash book that is written anew for each run of a test. QtTest
// calls init and cleanup around every data row, so init builds a fixture and fills it through
// add(), and no test sees rows left by another. The expected months are computed in the _data
// functions from the same formulas init uses, so a change to the seeded amounts must be made in
// both places. Sums are compared in cents, which are exact, and then in rounded units. The title,
// label and chart kind checks need no movements.
class tst_YearTotals : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_fixture.reset(); }

    void monthsOfAYear_data();
    void monthsOfAYear();
    void roundingHalfToEven_data();
    void roundingHalfToEven();
    void yearWithoutMovements();
    void oneQueryOverACoveringIndex_data();
    void oneQueryOverACoveringIndex();
    void titleAndMonthLabels();
    void chartKindsInListOrder();

private:
    // Debit and credit are variants so that a null QVariant can store a missing amount.
    // Collaborator 0 stands for a movement that belongs to nobody.
    void add(const QDate &date, const QVariant &debit, const QVariant &credit, int collaborator = 0)
    {
        QVERIFY(m_fixture->db().execute("INSERT INTO [tblMovimentiCassa] ([IDMovimentoCassa], [dtData], [sDescrizione], "
                                        "[IDTipoPagamento], [dDare], [dAvere], [IDUtente]) VALUES (?, ?, 'm', 1, ?, ?, ?)",
                                        {++m_key, date, debit, credit, collaborator}));
    }

    std::unique_ptr<ArchiveFixture> m_fixture;
    // Last key handed out; add() increments it first, so each new fixture gets keys from 1.
    int m_key = 0;
};

void tst_YearTotals::init()
{
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_key = 0;
    // 2025: one movement per month of collaborator 7 (credit 100 x month, debit 10 x month), plus
    // others of no collaborator; the years around it must not count.
    for (int m = 1; m <= 12; ++m) {
        // The first and the last day of each month both carry an amount, so a month range that is
        // one day short at either end changes a sum. The last-day row has a null debit, which must
        // count as zero.
        add(QDate(2025, m, 1), 10.0 * m, 100.0 * m, 7);
        add(QDate(2025, m, QDate(2025, m, 1).daysInMonth()), QVariant(), 0.25, 0); // the month's last day
    }
    // The two March amounts tell the order of rounding apart: summed first they give 101, while
    // rounding each one to even gives 100 + 0 = 100.
    add(QDate(2025, 3, 10), QVariant(), 100.5, 8);
    add(QDate(2025, 3, 11), QVariant(), 0.5, 8); // March credit of collaborator 8: 101
    add(QDate(2025, 4, 12), 2.5, QVariant(), 8);  // April debit of collaborator 8: 2.5 gives 2
    // These dates touch 2025 on both sides. A sum by month that ignored the year would put 100000
    // cents too many in December and January, also for collaborator 7.
    add(QDate(2024, 12, 31), 1000, 1000, 7);
    add(QDate(2026, 1, 1), 1000, 1000, 7);
    add(QDate(), 1000, 1000, 7); // no date: in no year
}

void tst_YearTotals::monthsOfAYear_data()
{
    QTest::addColumn<int>("collaborator");
    QTest::addColumn<QList<qint64>>("creditCents");
    QTest::addColumn<QList<qint64>>("debitCents");
    QList<qint64> allCredit, allDebit, sevenCredit, sevenDebit, eightCredit(12, 0), eightDebit(12, 0);
    for (int m = 1; m <= 12; ++m) {
        sevenCredit << 10000 * m;
        sevenDebit << 1000 * m;
        // March of all movements is 30000 + 25 + 10100 = 40125 cents.
        allCredit << 10000 * m + 25 + (m == 3 ? 10100 : 0);
        allDebit << 1000 * m + (m == 4 ? 250 : 0);
    }
    // The lists count from 0, so index 2 is March and index 3 below is April.
    eightCredit[2] = 10100;
    eightDebit[3] = 250;
    // As a filter, 0 means no filter: the expected sums include collaborators 7 and 8 too.
    QTest::newRow("every movement") << 0 << allCredit << allDebit;
    QTest::newRow("collaborator 7") << 7 << sevenCredit << sevenDebit;
    QTest::newRow("collaborator 8") << 8 << eightCredit << eightDebit;
    QTest::newRow("collaborator without movements") << 9 << QList<qint64>(12, 0) << QList<qint64>(12, 0);
}

void tst_YearTotals::monthsOfAYear()
{
    QFETCH(int, collaborator);
    QFETCH(QList<qint64>, creditCents);
    QFETCH(QList<qint64>, debitCents);
    bool ok = false;
    const YearTotals t = YearTotals::read(m_fixture->db(), 2025, collaborator, &ok);
    QVERIFY(ok);
    QCOMPARE(t.year(), 2025);
    for (int m = 1; m <= 12; ++m) {
        QCOMPARE(t.creditCents(m), creditCents[m - 1]);
        QCOMPARE(t.debitCents(m), debitCents[m - 1]);
        QCOMPARE(t.credit(m), YearTotals::roundHalfEven(creditCents[m - 1]));
    }
    // These literal figures hold for collaborator 8 alone, and check the rounding without relying
    // on roundHalfEven for the expected value.
    if (collaborator == 8) {
        QCOMPARE(t.credit(3), 101); // 100.5 + 0.5
        QCOMPARE(t.debit(4), 2);    // 2.5
    }
}

void tst_YearTotals::roundingHalfToEven_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<qint64>("units");
    // 2.50 and 3.50 belong together: rounding halves up would give 3 and 4, halves down 2 and 3.
    // Only an exact half looks at parity, hence 2.51 and 2.49. The negative rows mirror the
    // positive ones.
    QTest::newRow("2.50") << qint64(250) << qint64(2);
    QTest::newRow("3.50") << qint64(350) << qint64(4);
    QTest::newRow("101.00") << qint64(10100) << qint64(101);
    QTest::newRow("0.50") << qint64(50) << qint64(0);
    QTest::newRow("1.50") << qint64(150) << qint64(2);
    QTest::newRow("2.51") << qint64(251) << qint64(3);
    QTest::newRow("2.49") << qint64(249) << qint64(2);
    QTest::newRow("-2.50") << qint64(-250) << qint64(-2);
    QTest::newRow("-3.50") << qint64(-350) << qint64(-4);
    QTest::newRow("-2.51") << qint64(-251) << qint64(-3);
    QTest::newRow("0") << qint64(0) << qint64(0);
}

void tst_YearTotals::roundingHalfToEven()
{
    QFETCH(qint64, cents);
    QFETCH(qint64, units);
    QCOMPARE(YearTotals::roundHalfEven(cents), units);
    // Sums of binary amounts land on the cent: 1.15 + 1.35 is 2.50, which gives 2.
    QCOMPARE(YearTotals::toCents(1.15 + 1.35), qint64(250));
    // In binary 0.1 + 0.2 is slightly more than 0.3, so toCents has to go to the nearest cent.
    QCOMPARE(YearTotals::toCents(0.1 + 0.2), qint64(30));
}

void tst_YearTotals::yearWithoutMovements()
{
    bool ok = false;
    // An empty year is a successful read with zeros, not a failure.
    const YearTotals t = YearTotals::read(m_fixture->db(), 2019, 0, &ok);
    QVERIFY(ok);
    for (int m = 1; m <= 12; ++m) {
        QCOMPARE(t.credit(m), 0);
        QCOMPARE(t.debit(m), 0);
    }
    // Months outside 1 to 12 are expected to give 0.
    QCOMPARE(t.credit(0), 0);
    QCOMPARE(t.credit(13), 0);
}

void tst_YearTotals::oneQueryOverACoveringIndex_data()
{
    QTest::addColumn<int>("collaborator");
    QTest::newRow("every movement") << 0;
    QTest::newRow("one collaborator") << 7;
}

// The year's sums come from the index alone (date and amounts, or collaborator, date and amounts): no
// movement row is read into the program nor looked up in the table.
void tst_YearTotals::oneQueryOverACoveringIndex()
{
    QFETCH(int, collaborator);
    ResultSet plan;
    // SQLite describes the plan without running the statement. No values are bound, so sql() must
    // carry the year and the collaborator in its text.
    QVERIFY(m_fixture->db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + YearTotals::sql(2025, collaborator), plan));
    QString detail;
    for (const auto &row : plan.rows)
        detail += row.last().toString() + QLatin1Char('\n');
    // SQLite releases word a scan as "SCAN TABLE name" or "SCAN name", so both are refused. This
    // also rejects walking a whole covering index: the year has to be found by a search.
    QVERIFY2(detail.contains("COVERING INDEX") && !detail.contains("SCAN TABLE") && !detail.contains("SCAN tbl"),
             qPrintable(detail));
    if (collaborator != 0)
        QVERIFY2(detail.contains("IDUtente"), qPrintable(detail));
    ResultSet rs;
    QVERIFY(m_fixture->db().query(YearTotals::sql(2025, collaborator), rs));
    QCOMPARE(rs.rows.size(), 12); // twelve sums per side, one row per month
}

void tst_YearTotals::titleAndMonthLabels()
{
    QCOMPARE(statistics::chartTitle("Prospetto", 2025), QStringLiteral("Prospetto 2025"));
    QCOMPARE(statistics::chartTitle("Prospetto", 2025, "Collaboratore", "Bianchi Anna"),
             QStringLiteral("Prospetto 2025 - [Collaboratore : Bianchi Anna]"));
    QCOMPARE(statistics::monthLabels(QLocale(QLocale::Italian, QLocale::Italy)),
             (QStringList{"GEN", "FEB", "MAR", "APR", "MAG", "GIU", "LUG", "AGO", "SET", "OTT", "NOV", "DIC"}));
    QCOMPARE(statistics::monthLabels(QLocale(QLocale::English, QLocale::UnitedKingdom)).mid(0, 3),
             (QStringList{"JAN", "FEB", "MAR"}));
    // The umlaut must survive the upper casing as a single character.
    QCOMPARE(statistics::monthLabels(QLocale(QLocale::German, QLocale::Germany)).at(2), QStringLiteral("MÄR"));
}

void tst_YearTotals::chartKindsInListOrder()
{
    QStringList keys;
    QList<int> codes;
    for (const auto &e : statistics::chartKinds()) {
        keys << e.key;
        codes << e.code;
        QCOMPARE(e.is3D, e.key.contains("3D"));
    }
    QCOMPARE(keys, (QStringList{"Barre 3D", "Barre 2D", "Linee Nastro 3D", "Linee Nastro 2D", "Area 3D", "Area 2D",
                                "Incremento Scala 3D", "Incremento Scala 2D", "Combinazione 3D", "Combinazione 2D",
                                "Torte 2D", "Dispersione 2D XY"}));
    // A code equals its list position only up to 9; "Torte 2D" is at position 10 but has code 14.
    QCOMPARE(codes, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 16}));
    // Code 10 lies in the gap, so a lookup that took the code for a position would wrongly find
    // "Torte 2D".
    QVERIFY(!statistics::chartKindOfCode(10));
}

QTEST_MAIN(tst_YearTotals)
#include "tst_yeartotals.moc"
