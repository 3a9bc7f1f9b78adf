// Cash movements written inside a caller's transaction, and the cash book's sums and listing computed
// by the archive for a period and a payment type.

#include "accounting/CashMovements.h"
#include "archive/ArchiveFixture.h"
#include "archive/SchemaUpdate.h"
#include "archive/testing/FaultyConnection.h"

#include <QtTest>

#include <memory>

using accounting::CashBookFilter;
using accounting::CashMovement;

// Qt Test runs the private slots as tests, calling init before and cleanup after each one, and for
// every data row separately. Each run therefore starts on its own fixture, and no test may count
// on rows another has written.
class tst_CashMovements : public QObject
{
    Q_OBJECT

private slots:
    // If the check in init fails, Qt skips the test function itself, so the tests use m_fixture
    // without testing it again.
    void init();
    void cleanup() { m_fixture.reset(); }

    void writtenAsGivenUnderTheSmallestFreeKey();
    void refusedWriteLeavesNothing();
    void totalsOfPeriodAndType_data();
    void totalsOfPeriodAndType();
    void listingByDateAndDescription();
    void queriesReadOneCoveringIndex_data();
    void queriesReadOneCoveringIndex();
    void olderArchiveGetsTheIndexes();

private:
    // Writes one movement in its own committed transaction and returns its key. A nullopt amount
    // leaves that side empty. A failure is logged as a warning and does not stop the test, so it
    // shows up in the checks that follow.
    qint32 add(const QDate &date, const QString &description, int type, std::optional<double> debit,
               std::optional<double> credit)
    {
        CashMovement m;
        m.date = date;
        m.description = description;
        m.paymentTypeKey = type;
        m.debit = debit;
        m.credit = credit;
        QString error;
        Transaction tx(m_fixture->db());
        if (!accounting::writeCashMovement(m_fixture->db(), m, &error) || !tx.commit())
            qWarning() << error;
        return m.key;
    }

    std::unique_ptr<ArchiveFixture> m_fixture;
};

void tst_CashMovements::init()
{
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
}

void tst_CashMovements::writtenAsGivenUnderTheSmallestFreeKey()
{
    Connection &db = m_fixture->db();
    // Keys 1 and 3 are taken, so the smallest free key is 2; numbering from the highest key would
    // give 4 and fail the comparison below.
    QVERIFY(db.execute("INSERT INTO [tblMovimentiCassa] ([IDMovimentoCassa], [sDescrizione]) VALUES (1, 'a'), (3, 'c')"));
    CashMovement m;
    m.date = QDate(2026, 3, 15);
    m.personKey = 7;
    m.description = QStringLiteral("Fattura n. 12 [15/03/2026]");
    m.paymentTypeKey = 2;
    m.credit = -10.5; // the sign is kept; the debit side is left empty
    m.notes = QStringLiteral("nota");
    m.documentKey = 12;
    m.userKey = 4;
    {
        // The block ends the transaction before the row is read back.
        Transaction tx(db);
        QVERIFY(accounting::writeCashMovement(db, m));
        QVERIFY(tx.commit());
    }
    QCOMPARE(m.key, 2);
    ResultSet rs;
    QVERIFY(db.query("SELECT [dtData], [IDAnagrafica], [sDescrizione], [IDTipoPagamento], [dDare], [dAvere], [sNote], "
                     "[IDDocumentoFiscale], [IDUtente] FROM [tblMovimentiCassa] WHERE [IDMovimentoCassa] = 2", rs));
    QCOMPARE(rs.rows.size(), 1);
    const QVector<QVariant> row = rs.rows.first();
    QCOMPARE(row[0].toDate(), QDate(2026, 3, 15));
    QCOMPARE(row[1].toInt(), 7);
    QCOMPARE(row[2].toString(), m.description);
    QCOMPARE(row[3].toInt(), 2);
    // The side that was not given must be stored as null and not as 0.
    QVERIFY(row[4].isNull());
    QCOMPARE(row[5].toDouble(), -10.5);
    QCOMPARE(row[6].toString(), QStringLiteral("nota"));
    QCOMPARE(row[7].toInt(), 12);
    QCOMPARE(row[8].toInt(), 4);
}

// Each statement of the write refused in turn: false with the engine's text, no key, no row, and the
// caller's transaction still able to roll back everything.
void tst_CashMovements::refusedWriteLeavesNothing()
{
    // The wrapper counts the statements passing through it and can make a chosen one fail, which
    // lets the loop below reach each step of the write.
    auto faulty = std::make_shared<FaultyConnection>(archive::openArchive().connection);
    CashMovement m;
    m.date = QDate(2026, 3, 15);
    m.description = QStringLiteral("prova");
    m.paymentTypeKey = 1;
    m.debit = 5;
    faulty->disarm();
    {
        // A trial run without a fault shows how many statements the write takes. It is rolled
        // back, so the final count of rows is still expected to be 0.
        Transaction tx(*faulty);
        QVERIFY(accounting::writeCashMovement(*faulty, m));
        tx.rollback();
    }
    const int count = faulty->statementCount();
    // At least one statement besides the opening one is required; otherwise the loop would not run
    // and the test would pass without checking anything.
    QVERIFY(count >= 2);
    for (int n = 2; n <= count; ++n) { // statement 1 opens the caller's transaction
        // Armed before the transaction is opened, so that its opening counts as statement 1 and
        // statement n falls inside the write.
        faulty->arm(n);
        Transaction tx(*faulty);
        QVERIFY(tx.isActive());
        QString error;
        QVERIFY2(!accounting::writeCashMovement(*faulty, m, &error), qPrintable(QString::number(n)));
        QVERIFY(faulty->fired());
        QVERIFY2(!error.isEmpty(), qPrintable(QString::number(n)));
        // The same movement is used in every round, and a key kept from a successful write would
        // show here as a value other than 0.
        QCOMPARE(m.key, 0);
    }
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblMovimentiCassa]").toInt(), 0);
}

// The rows are worked out from the movements added in the test below. Type 0 stands for every
// type, and the balance is credit minus debit.
void tst_CashMovements::totalsOfPeriodAndType_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("debit"); // null: no amount on that side
    QTest::addColumn<QVariant>("credit");
    QTest::addColumn<double>("balance");
    const QDate d1(2026, 3, 1), d31(2026, 3, 31);
    // Debit is 0.2 + 30 = 30.2, credit is 0.1 + 100.2 = 100.3, and the balance is 70.1.
    QTest::newRow("March, every type") << d1 << d31 << 0 << QVariant(30.2) << QVariant(100.3) << 70.1;
    QTest::newRow("March, cash") << d1 << d31 << 1 << QVariant(30.2) << QVariant(0.1) << -30.1;
    QTest::newRow("March, cheque") << d1 << d31 << 2 << QVariant() << QVariant(100.2) << 100.2;
    // Both ends of the period are included, so a period of one day finds the movement of that day.
    QTest::newRow("one day, both ends held") << QDate(2026, 3, 31) << d31 << 0 << QVariant(30.0) << QVariant() << -30.0;
    QTest::newRow("type without movements") << d1 << d31 << 3 << QVariant() << QVariant() << 0.0;
    QTest::newRow("empty period") << QDate(2026, 5, 1) << QDate(2026, 5, 31) << 0 << QVariant() << QVariant() << 0.0;
    // No date lies between the 31st and the 1st, so a reversed period gives empty totals and still
    // counts as a successful read.
    QTest::newRow("reversed period") << d31 << d1 << 0 << QVariant() << QVariant() << 0.0;
}

void tst_CashMovements::totalsOfPeriodAndType()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, type);
    QFETCH(QVariant, debit);
    QFETCH(QVariant, credit);
    QFETCH(double, balance);
    // The movements of 28 February and 1 April lie one day outside March, and their large amounts
    // would show clearly if a limit were wrong. The movement without a date must not appear in any
    // period.
    add(QDate(2026, 2, 28), "before", 1, 1000, 1000);
    add(QDate(2026, 3, 1), "first", 1, 0.2, 0.1);
    add(QDate(2026, 3, 15), "cheque", 2, std::nullopt, 100.2);
    add(QDate(2026, 3, 31), "last", 1, 30, std::nullopt);
    add(QDate(2026, 4, 1), "after", 2, 500, 500);
    add(QDate(), "no date", 1, 7, 7);
    bool ok = false;
    const auto totals = accounting::readCashBookTotals(m_fixture->db(), CashBookFilter{from, to, type}, &ok);
    QVERIFY(ok);
    // A side without amounts is told apart from a side that adds up to 0, so the flags are checked
    // as well as the sums.
    QCOMPARE(totals.hasDebit, !debit.isNull());
    QCOMPARE(totals.hasCredit, !credit.isNull());
    // Compared in whole cents, because sums of binary fractions such as 0.2 and 0.1 need not be
    // exact.
    QCOMPARE(qRound64(totals.debit * 100), qRound64(debit.toDouble() * 100));
    QCOMPARE(qRound64(totals.credit * 100), qRound64(credit.toDouble() * 100));
    QCOMPARE(totals.balance(), balance); // rounded to the cent, no binary rest
}

// Beta is added before Alfa on the same day, so the expected order proves the sort by description
// within a date, and Zeta first proves that the date comes before it. The movement of 3 March lies
// outside the period.
void tst_CashMovements::listingByDateAndDescription()
{
    add(QDate(2026, 3, 2), "Beta", 1, 1, std::nullopt);
    add(QDate(2026, 3, 1), "Zeta", 2, 2, std::nullopt);
    add(QDate(2026, 3, 2), "Alfa", 1, 3, std::nullopt);
    add(QDate(2026, 3, 3), "fuori", 1, 4, std::nullopt);
    bool ok = false;
    const auto all = accounting::readCashMovements(m_fixture->db(), {QDate(2026, 3, 1), QDate(2026, 3, 2), 0}, &ok);
    QVERIFY(ok);
    QStringList names;
    for (const CashMovement &m : all)
        names << m.description;
    QCOMPARE(names, (QStringList{"Zeta", "Alfa", "Beta"}));
    QVERIFY(!all.first().credit.has_value());
    QCOMPARE(*all.first().debit, 2.0);
    // Type 1 drops Zeta, which has type 2, and leaves Alfa and Beta.
    const auto cash = accounting::readCashMovements(m_fixture->db(), {QDate(2026, 3, 1), QDate(2026, 3, 2), 1});
    QCOMPARE(cash.size(), 2);
    // The window's record source holds the same rows in the same order.
    ResultSet rs;
    QVERIFY(m_fixture->db().query(accounting::cashBookListing({QDate(2026, 3, 1), QDate(2026, 3, 2), 0}), rs));
    QCOMPARE(rs.rows.size(), 3);
    QCOMPARE(rs.value(0, "sDescrizione").toString(), QStringLiteral("Zeta"));
    QCOMPARE(rs.value(2, "sDescrizione").toString(), QStringLiteral("Beta"));
}

// The sums read the narrow index of date, payment type and amounts, and the listing the index that holds
// every field in list order: never a row seek per movement nor a sort.
void tst_CashMovements::queriesReadOneCoveringIndex_data()
{
    // The cases cover a filter with a payment type and one without, since the two can lead the
    // engine to different indexes.
    QTest::addColumn<QString>("sql");
    const CashBookFilter typed{QDate(2026, 3, 1), QDate(2026, 3, 31), 2};
    const CashBookFilter all{QDate(2026, 1, 1), QDate(2026, 12, 31), 0};
    // The sums are spelled out here and just the condition comes from the accounting code; the
    // listings are taken whole from cashBookListing.
    QTest::newRow("totals of a type") << QStringLiteral("SELECT SUM([dDare]), SUM([dAvere]) FROM [tblMovimentiCassa]")
                                             + accounting::cashBookCondition(typed);
    QTest::newRow("listing of a year") << accounting::cashBookListing(all);
    QTest::newRow("listing of a type") << accounting::cashBookListing(typed);
}

// Asks SQLite for its plan instead of running the query. The last column of each plan row is the
// readable detail, and the rows are joined so that one check covers the whole plan.
void tst_CashMovements::queriesReadOneCoveringIndex()
{
    QFETCH(QString, sql);
    ResultSet plan;
    QVERIFY(m_fixture->db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, plan));
    QString detail;
    for (const auto &row : plan.rows)
        detail += row.last().toString() + QLatin1Char('\n');
    // COVERING INDEX means the fields come from the index without visiting the table, and TEMP
    // B-TREE would mean a separate sort. On failure the plan itself is printed.
    QVERIFY2(detail.contains("COVERING INDEX") && !detail.contains("TEMP B-TREE"), qPrintable(detail));
}

// An archive made before the indexes of the cash book existed gets them at the schema update.
void tst_CashMovements::olderArchiveGetsTheIndexes()
{
    Connection &db = m_fixture->db();
    const TableDef *table = db.tableDef(QStringLiteral("tblMovimentiCassa"));
    QVERIFY(table);
    // Guards the two loops: with an empty list of indexes they would check nothing and the test
    // would still pass.
    QVERIFY(table->indexes.size() >= 3);
    for (const IndexDef &index : table->indexes)
        QVERIFY(db.execute(QStringLiteral("DROP INDEX [%1]").arg(index.name)));
    // Added while the indexes are gone, so the last check shows that the schema update keeps
    // existing rows.
    add(QDate(2026, 3, 1), "kept", 1, 1, 2);
    QVERIFY(archive::updateSchema(db, schema::archiveTables()).ok);
    for (const IndexDef &index : table->indexes)
        QVERIFY2(db.indexExists(table->name, index.name), qPrintable(index.name));
    QCOMPARE(accounting::readCashMovements(db, {QDate(2026, 3, 1), QDate(2026, 3, 1), 0}).size(), 1);
}

// Supplies main for this test program. The moc file is included after it because a class with
// Q_OBJECT declared in a .cpp file needs its generated code in the same file.
QTEST_MAIN(tst_CashMovements)
#include "tst_cashmovements.moc"
