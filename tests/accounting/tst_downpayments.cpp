#include "accounting/AccountTotals.h"
#include "accounting/DownPaymentCheck.h"
#include "accounting/PersonDownPayments.h"
#include "archive/ArchiveFixture.h"
#include "archive/ArchiveSnapshot.h"
#include "archive/testing/FaultyConnection.h"

#include <QLocale>
#include <QtTest>

#include <memory>

namespace {

// Every down payment stored, for before/after comparisons.
archivetest::TableRows downPaymentRows(Connection &c)
{
    return archivetest::archiveRows(c, {QStringLiteral("tblAcconti"), QStringLiteral("tblMovimentiCassa")});
}

// An invoiced row gets fiscal document 40, an open one 0; acknowledgedBy goes to IDPerAcconto,
// where 0 means none. The day, key % 28 + 1, stays within 1 to 28 and so is valid in March: key 2
// gives 3 March, key 28 gives 1 March. A failing QVERIFY leaves only this helper; the calling test
// runs on but is still reported as failed.
void addDownPayment(Connection &c, int key, int person, double amount, bool invoiced, int acknowledgedBy = 0)
{
    QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblAcconti] ([IDAcconto], [IDAnagrafica], [dtData], [IDTipoPagamento], "
                                     "[dImporto], [sDescrizione], [bFatturato], [IDDocumentoFiscale], [IDPerAcconto]) "
                                     "VALUES (?, ?, ?, 1, ?, 'Acconto', ?, ?, ?)"),
                      {key, person, QDate(2026, 3, key % 28 + 1), amount, invoiced, invoiced ? 40 : 0, acknowledgedBy}));
}

// The invoiced flag decides whether the treatment counts in the person's totals.
void addTreatment(Connection &c, int key, int patient, double total, bool invoiced)
{
    QVERIFY(c.execute(QStringLiteral("INSERT INTO [tblPrestazioni] ([IDPrestazione], [IDPaziente], [dTotale], [bFatturato]) "
                                     "VALUES (?, ?, ?, ?)"),
                      {key, patient, total, invoiced}));
}

// The payment type and the note are fixed, and the row key follows from the key: 7 gives ITM01-7.
// Key 0 stands for a down payment not stored yet.
DownPaymentValues entry(qint32 key, QDate date, double amount, const QString &description)
{
    DownPaymentValues d;
    d.key = key;
    d.date = date;
    d.paymentTypeKey = 2;
    d.amount = amount;
    d.description = description;
    d.notes = QStringLiteral("nota");
    d.rowKey = QStringLiteral("ITM01-%1").arg(key);
    return d;
}

} // namespace

class tst_DownPayments : public QObject
{
    Q_OBJECT

private slots:
    // Amounts are read and shown with a decimal comma and a dot for thousands, so the locale is
    // set before any test runs.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void checks_data();
    void checks();
    void acceptedInputFillsTheRecord();
    void cellsInBothForms();
    void totalsOfOnePerson();
    void settledToTheCent_data();
    void settledToTheCent();
    void rewriteKeepsInvoicedAndAcknowledgement();
    void rewriteBrokenAtEveryStatement();
    void oneChangedDownPaymentIsOneRow();
    void receiptInTheCashBook();
};

// An empty message means accepted. The rows with several wrong fields fix the order of the checks:
// payment type, amount, description, date, with the first failure alone reported.
void tst_DownPayments::checks_data()
{
    QTest::addColumn<int>("paymentType");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");

    const QString ok = QStringLiteral("18/12/2026");
    const QString d = QStringLiteral("Acconto per prestazioni...");
    QTest::newRow("accepted") << 1 << "150,00" << d << ok << "" << "";
    QTest::newRow("empty amount counts 0") << 1 << "  " << d << ok << "" << "";
    // All four fields are wrong here, yet the payment type is the one named.
    QTest::newRow("no payment type comes first") << 0 << "abc" << "" << "" << "Campo Omesso" << "Tipo Pagamento";
    QTest::newRow("amount not a number") << 3 << "12a" << d << ok << "Formato Dati" << "Importo";
    QTest::newRow("amount before description") << 3 << "x" << "" << "" << "Formato Dati" << "Importo";
    QTest::newRow("blank description") << 1 << "10" << "   " << ok << "Campo Omesso" << "Descrizione";
    QTest::newRow("description before date") << 1 << "10" << "" << "" << "Campo Omesso" << "Descrizione";
    // A blank date counts as omitted, while text that gives no date is a format error.
    QTest::newRow("empty date") << 1 << "10" << d << " " << "Campo Omesso" << "Data";
    QTest::newRow("day that does not exist") << 1 << "10" << d << "31/04/2026" << "Formato Dati" << "Data";
    QTest::newRow("not a date") << 1 << "10" << d << "domani" << "Formato Dati" << "Data";
}

void tst_DownPayments::checks()
{
    QFETCH(int, paymentType);
    QFETCH(QString, amount);
    QFETCH(QString, description);
    QFETCH(QString, date);
    QFETCH(QString, message);
    QFETCH(QString, field);
    accounting::DownPaymentInput in;
    in.paymentTypeKey = paymentType;
    in.amount = amount;
    in.description = description;
    in.date = date;
    const accounting::DownPaymentCheck check = accounting::checkDownPayment(in);
    QCOMPARE(check.messageKey, message);
    QCOMPARE(check.fieldKey, field);
    // ok() must agree with the message key, since callers may look at either.
    QCOMPARE(check.ok(), message.isEmpty());
}

void tst_DownPayments::acceptedInputFillsTheRecord()
{
    accounting::DownPaymentInput in;
    in.id = QStringLiteral(" 12 ");
    // Day before month, and single digits are accepted: this is 5 March, not 3 May.
    in.date = QStringLiteral(" 5/3/2026 ");
    in.paymentTypeKey = 4;
    // The dot groups thousands and the comma starts the decimals, giving 1234.5.
    in.amount = QStringLiteral(" 1.234,50 ");
    in.description = QStringLiteral("  Acconto impianto ");
    in.notes = QStringLiteral(" seconda rata  ");
    in.rowKey = QStringLiteral("ITM01-12");
    const accounting::DownPaymentCheck check = accounting::checkDownPayment(in);
    QVERIFY(check.ok());
    DownPaymentValues expected;
    expected.key = 12;
    expected.date = QDate(2026, 3, 5);
    expected.paymentTypeKey = 4;
    expected.amount = 1234.5;
    expected.description = QStringLiteral("Acconto impianto");
    expected.notes = QStringLiteral("seconda rata");
    expected.rowKey = QStringLiteral("ITM01-12");
    QCOMPARE(check.values, expected);

    // A new one: no code, no amount, no row key.
    in.id.clear();
    in.amount.clear();
    in.rowKey.clear();
    // Date, payment type and description are still those set above, so the input remains
    // acceptable with the three fields empty.
    const DownPaymentValues fresh = accounting::checkDownPayment(in).values;
    QCOMPARE(fresh.key, 0);
    QCOMPARE(fresh.amount, 0.0);
    QVERIFY(fresh.rowKey.isEmpty());
}

void tst_DownPayments::cellsInBothForms()
{
    const DownPaymentValues d = entry(7, QDate(2026, 12, 18), 37.5, QStringLiteral("Acconto"));
    QCOMPARE(d.cells().size(), DownPaymentValues::CellCount);
    // Round trip with the cells as the record itself writes them.
    QCOMPARE(DownPaymentValues::fromCells(d.cells()), d);
    // As a list shows them.
    const DownPaymentValues shown = DownPaymentValues::fromCells(
        {QStringLiteral("7"), QStringLiteral("18/12/2026"), QStringLiteral("2"), QStringLiteral("37,5"),
         QStringLiteral("Acconto"), QStringLiteral("nota"), QStringLiteral("ITM01-7")});
    QCOMPARE(shown, d);
    // A row with too few cells, and a text where the key belongs, gives the default record instead
    // of reading past the end.
    const DownPaymentValues few = DownPaymentValues::fromCells({QStringLiteral("x")});
    QCOMPARE(few, DownPaymentValues());
}

void tst_DownPayments::totalsOfOnePerson()
{
    ArchiveFixture fx;
    QVERIFY(fx.ok());
    Connection &c = fx.db();
    addTreatment(c, 1, 7, 100, false);
    addTreatment(c, 2, 7, 50.5, false);
    addTreatment(c, 3, 7, 999, true); // invoiced
    addTreatment(c, 4, 8, 70, false); // another patient
    addDownPayment(c, 1, 7, 30, false);
    addDownPayment(c, 2, 7, 20.25, false, 5); // acknowledged, still open
    addDownPayment(c, 3, 7, 500, true);       // deducted
    addDownPayment(c, 4, 8, 70, false);

    // Open rows of person 7 only: treatments 100 + 50.5 = 150.5, down payments 30 + 20.25 = 50.25,
    // balance 100.25. The acknowledged 20.25 counts, because acknowledging does not invoice it.
    const accounting::AccountTotals t = accounting::readAccountTotals(c, 7);
    QCOMPARE(t.treatments, 150.5);
    QCOMPARE(t.downPayments, 50.25);
    QCOMPARE(t.balanceText(), QStringLiteral("100,25"));
    QVERIFY(!t.settled());
    QCOMPARE(t.treatmentsText(), QStringLiteral("150,50"));

    // Nothing stored: missing sums count 0, and a balance of zero is settled.
    const accounting::AccountTotals none = accounting::readAccountTotals(c, 99);
    QCOMPARE(none.treatmentsText(), QStringLiteral("0,00"));
    QCOMPARE(none.downPaymentsText(), QStringLiteral("0,00"));
    QCOMPARE(none.balanceText(), QStringLiteral("0,00"));
    QVERIFY(none.settled());
    // Person 8 paid all in advance.
    QVERIFY(accounting::readAccountTotals(c, 8).settled());

    // A sum that cannot be read counts 0; the other is read.
    FaultyConnection fc(archive::openArchive().connection);
    // The first statement is the sum of the treatments, so that one fails and the sum of the down
    // payments comes through.
    fc.arm(1);
    const accounting::AccountTotals broken = accounting::readAccountTotals(fc, 7);
    QCOMPARE(broken.treatments, 0.0);
    QCOMPARE(broken.downPayments, 50.25);
}

void tst_DownPayments::settledToTheCent_data()
{
    QTest::addColumn<double>("treatments");
    QTest::addColumn<double>("downPayments");
    QTest::addColumn<bool>("settled");
    // One cent is still due, the smallest amount that must keep the account unsettled.
    QTest::newRow("something to collect") << 100.0 << 99.99 << false;
    QTest::newRow("exactly zero") << 80.0 << 80.0 << true;
    QTest::newRow("paid more") << 10.0 << 25.0 << true;
    // 0.1 + 0.2 - 0.3 is not zero in binary, but shows 0,00.
    QTest::newRow("zero with a binary rest") << 0.1 + 0.2 << 0.3 << true;
    // 0.004 is less than half a cent and shows as 0,00, so it has to count as settled too.
    QTest::newRow("half a cent below") << 0.004 << 0.0 << true;
}

void tst_DownPayments::settledToTheCent()
{
    QFETCH(double, treatments);
    QFETCH(double, downPayments);
    QFETCH(bool, settled);
    const accounting::AccountTotals t{treatments, downPayments};
    QCOMPARE(t.settled(), settled);
    // The person who paid 25 against 10 is settled with a balance of -15, which does not show as
    // zero; the limit keeps that row out of the text check.
    if (settled && t.balance() > -0.005)
        QCOMPARE(t.balanceText(), QStringLiteral("0,00"));
}

void tst_DownPayments::rewriteKeepsInvoicedAndAcknowledgement()
{
    ArchiveFixture fx;
    QVERIFY(fx.ok());
    Connection &c = fx.db();
    addDownPayment(c, 1, 7, 30, false);
    addDownPayment(c, 2, 7, 20, false, 5); // acknowledged by down-payment document 5
    addDownPayment(c, 3, 7, 500, true);
    addDownPayment(c, 4, 8, 70, false);

    QList<DownPaymentValues> open = accounting::readPersonDownPayments(c, 7, false);
    QCOMPARE(open.size(), 2);
    QCOMPARE(open.at(1).key, 2);
    QCOMPARE(open.at(1).amount, 20.0);
    QCOMPARE(accounting::readPersonDownPayments(c, 7, true).size(), 1);

    // The list as the window keeps it: the first removed, the acknowledged one changed, a new one added.
    QList<DownPaymentValues> list{open.at(1), entry(0, QDate(2026, 12, 18), 45.5, QStringLiteral("Nuovo"))};
    list[0].amount = 25;
    QVERIFY(accounting::rewriteOpenDownPayments(c, 7, list));
    const QList<DownPaymentValues> after = accounting::readPersonDownPayments(c, 7, false);
    QCOMPARE(after.size(), 2);
    QCOMPARE(after.at(0).amount, 25.0);
    QCOMPARE(after.at(1).description, QStringLiteral("Nuovo"));
    QCOMPARE(after.at(1).date, QDate(2026, 12, 18));
    QCOMPARE(after.at(1).paymentTypeKey, 2);
    QCOMPARE(after.at(1).notes, QStringLiteral("nota"));
    // A listed down payment keeps its key (2, with its acknowledgement), the new one takes the freed 1; no
    // fiscal document.
    QCOMPARE(after.at(0).key, 2);
    QCOMPARE(after.at(1).key, 1);
    QCOMPARE(c.scalar(QStringLiteral("SELECT [IDPerAcconto] FROM [tblAcconti] WHERE [IDAcconto] = ?"), {after.at(0).key}).toInt(), 5);
    QCOMPARE(c.scalar(QStringLiteral("SELECT [IDPerAcconto] FROM [tblAcconti] WHERE [IDAcconto] = ?"), {after.at(1).key}).toInt(), 0);
    QCOMPARE(c.scalar(QStringLiteral("SELECT SUM([IDDocumentoFiscale]) FROM [tblAcconti] WHERE [IDAnagrafica] = 7 AND [bFatturato] = False")).toInt(), 0);
    // The invoiced one and the other person's are untouched.
    QCOMPARE(c.scalar(QStringLiteral("SELECT [dImporto] FROM [tblAcconti] WHERE [IDAcconto] = 3 AND [bFatturato] = True")).toDouble(), 500.0);
    QCOMPARE(c.scalar(QStringLiteral("SELECT [IDAnagrafica] FROM [tblAcconti] WHERE [IDAcconto] = 4")).toInt(), 8);

    // Saved again from the list as reread: the acknowledgement stays with its down payment.
    QVERIFY(accounting::rewriteOpenDownPayments(c, 7, {after.at(1), after.at(0)}));
    const QList<DownPaymentValues> again = accounting::readPersonDownPayments(c, 7, false);
    QCOMPARE(again.size(), 2);
    QCOMPARE(c.scalar(QStringLiteral("SELECT [IDPerAcconto] FROM [tblAcconti] WHERE [dImporto] = 25")).toInt(), 5);
    QCOMPARE(c.scalar(QStringLiteral("SELECT [IDPerAcconto] FROM [tblAcconti] WHERE [dImporto] = 45.5")).toInt(), 0);

    // An emptied list deletes the open ones only.
    QVERIFY(accounting::rewriteOpenDownPayments(c, 7, {}));
    QCOMPARE(accounting::readPersonDownPayments(c, 7, false).size(), 0);
    QCOMPARE(accounting::readPersonDownPayments(c, 7, true).size(), 1);
}

// The person's list as the window keeps it (a child-row copy): a save that changes one down payment
// writes that row alone (and, when it has one, its receipt's movement), through ten saves; the others
// keep their keys, the acknowledgement of a down-payment document and their movements.
void tst_DownPayments::oneChangedDownPaymentIsOneRow()
{
    ArchiveFixture fx;
    QVERIFY(fx.ok());
    addDownPayment(fx.db(), 1, 7, 30, false);
    addDownPayment(fx.db(), 2, 7, 20, false, 5);
    addDownPayment(fx.db(), 3, 7, 500, true);
    addDownPayment(fx.db(), 4, 7, 10, false);
    auto faulty = std::make_shared<FaultyConnection>(archive::openArchive().connection);
    const auto others = [&] {
        return archivetest::tableRows(fx.db(), QStringLiteral("tblAcconti")).mid(1); // all but down payment 1
    };
    const auto before = others();
    for (int save = 1; save <= 10; ++save) {
        forms::ChildRows<DownPaymentValues> rows(accounting::downPaymentColumns());
        rows.load(accounting::readPersonDownPayments(*faulty, 7, false));
        QCOMPARE(rows.size(), 3);
        DownPaymentValues changed = rows.at(0);
        QCOMPARE(changed.key, 1);
        changed.amount = 30 + save;
        QVERIFY(rows.replace(changed.rowKey, changed));
        faulty->disarm();
        QVERIFY(accounting::writeOpenDownPayments(*faulty, 7, rows.changes()));
        // The transaction, the movements' look-up, the one UPDATE, the commit (no movement to correct).
        QCOMPARE(faulty->statementCount(), 4);
        QCOMPARE(fx.db().scalar(QStringLiteral("SELECT [dImporto] FROM [tblAcconti] WHERE [IDAcconto] = 1")).toDouble(), 30.0 + save);
    }
    QCOMPARE(others(), before);
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT [IDPerAcconto] FROM [tblAcconti] WHERE [IDAcconto] = 2")).toInt(), 5);
}

// The rewrite must be all or nothing: whichever statement fails, the old down payments have to be
// back and the connection free for the next save.
void tst_DownPayments::rewriteBrokenAtEveryStatement()
{
    ArchiveFixture fx;
    QVERIFY(fx.ok());
    addDownPayment(fx.db(), 1, 7, 30, false);
    addDownPayment(fx.db(), 2, 7, 20, false, 5);
    addDownPayment(fx.db(), 3, 7, 500, true);
    auto faulty = std::make_shared<FaultyConnection>(archive::openArchive().connection);
    FaultyConnection &fc = *faulty;
    // One open down payment changed, two added and the one with key 1 left out, so the save has
    // rows to remove, to replace and to insert.
    const QList<DownPaymentValues> list{entry(2, QDate(2026, 5, 1), 25, QStringLiteral("Cambiato")),
                                        entry(0, QDate(2026, 6, 1), 40, QStringLiteral("Nuovo")),
                                        entry(0, QDate(2026, 7, 1), 15, QStringLiteral("Altro"))};
    // Read through inner(), here and in the loop, so that taking a snapshot does not run into the
    // armed fault.
    const auto before = downPaymentRows(fc.inner());

    // Count the statements of a good save inside an outer transaction that is then rolled back.
    int statements = 0;
    {
        // Never committed, so leaving the block undoes the trial save; the comparison after it
        // proves this, and the loop starts from the same rows.
        Transaction outer(fc);
        fc.disarm();
        QVERIFY(accounting::rewriteOpenDownPayments(fc, 7, list));
        // Taken right after the save, as it becomes the upper limit for arm(n) below.
        statements = fc.statementCount();
    }
    QVERIFY_SAME_ROWS(downPaymentRows(fc.inner()), before);
    // Guards the loop: with a count of 0 it would not run at all and the test would pass without
    // breaking anything.
    QVERIFY(statements >= 7);

    for (int n = 1; n <= statements; ++n) {
        fc.arm(n);
        QVERIFY2(!accounting::rewriteOpenDownPayments(fc, 7, list), qPrintable(QStringLiteral("statement %1").arg(n)));
        // Proves that the save failed because of the planted fault and not for another reason.
        QVERIFY(fc.fired());
        // A transaction left open would make the next round run inside it and hide what was really
        // stored.
        QVERIFY(!fc.inTransaction());
        QVERIFY_SAME_ROWS_AT(downPaymentRows(fc.inner()), before, QStringLiteral("statement %1").arg(n));
    }
    fc.disarm();
    QVERIFY(accounting::rewriteOpenDownPayments(fc, 7, list));
    // After all the failures the same connection still saves: the three entries of the list
    // replace the two open rows.
    QCOMPARE(accounting::readPersonDownPayments(fc, 7, false).size(), 3);
}

// A down payment reaches the cash book when it is recorded: new, changed and removed on the person, its
// one movement follows it; one recorded before the movements were written (an older archive) gets none.
void tst_DownPayments::receiptInTheCashBook()
{
    ArchiveFixture fx;
    QVERIFY(fx.ok());
    Connection &c = fx.db();
    addDownPayment(c, 1, 7, 30, false); // an older one, no movement
    const auto movements = [&c] {
        ResultSet rs;
        c.query(QStringLiteral("SELECT [IDMovimentoCassa], [dtData], [IDAnagrafica], [sDescrizione], [IDTipoPagamento], [dDare], "
                               "[dAvere] FROM [tblMovimentiCassa] ORDER BY [IDMovimentoCassa]"),
                rs);
        QStringList out;
        for (const auto &row : std::as_const(rs.rows))
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7").arg(row.value(0).toInt()).arg(row.value(1).toDate().toString(Qt::ISODate))
                       .arg(row.value(2).toInt()).arg(row.value(3).toString()).arg(row.value(4).toInt())
                       .arg(row.value(5).isNull() ? QStringLiteral("-") : QString::number(row.value(5).toDouble()))
                       .arg(row.value(6).isNull() ? QStringLiteral("-") : QString::number(row.value(6).toDouble()));
        return out;
    };
    const auto linked = [&c](int key) {
        return c.scalar(QStringLiteral("SELECT [IDMovimentoCassa] FROM [tblAcconti] WHERE [IDAcconto] = ?"), {key}).toInt();
    };

    // New: 200,00 by card (payment type 4) on the day it is received.
    QList<DownPaymentValues> list = accounting::readPersonDownPayments(c, 7, false);
    DownPaymentValues card = entry(0, QDate(2026, 12, 18), 200, QStringLiteral("Acconto per prestazioni..."));
    card.paymentTypeKey = 4;
    list << card;
    QDate day;
    QVERIFY(accounting::rewriteOpenDownPayments(c, 7, list, &day));
    QCOMPARE(day, QDate(2026, 12, 18));
    QCOMPARE(movements(), QStringList{QStringLiteral("1|2026-12-18|7|Acconto n. 2|4|-|200")});
    QCOMPARE(linked(2), 1);
    QCOMPARE(linked(1), 0); // the older one: nothing rewritten, nothing added

    // Changed: the same movement follows the amount, the day and the payment type.
    list = accounting::readPersonDownPayments(c, 7, false);
    QCOMPARE(list.size(), 2);
    list[1].amount = 250;
    list[1].paymentTypeKey = 3;
    list[1].date = QDate(2026, 12, 19);
    day = QDate();
    QVERIFY(accounting::rewriteOpenDownPayments(c, 7, list, &day));
    QVERIFY(!day.isValid());
    QCOMPARE(movements(), QStringList{QStringLiteral("1|2026-12-19|7|Acconto n. 2|3|-|250")});
    QCOMPARE(linked(2), 1);

    // Saved again unchanged: nothing more.
    QVERIFY(accounting::rewriteOpenDownPayments(c, 7, accounting::readPersonDownPayments(c, 7, false)));
    QCOMPARE(movements().size(), 1);

    // Removed: its movement goes with it; the older one stays without any.
    QVERIFY(accounting::rewriteOpenDownPayments(c, 7, {accounting::readPersonDownPayments(c, 7, false).at(0)}));
    QVERIFY(movements().isEmpty());
    QCOMPARE(accounting::readPersonDownPayments(c, 7, false).size(), 1);
}

// No widgets are used here, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(tst_DownPayments)
#include "tst_downpayments.moc"
