// The fiscal documents without their window: totals to the cent, the address block, numbering, and the
// save with everything it writes — treatments, stock, stock movements, cash book, down payments — each
// broken at every statement, and down payments a deleted document leaves behind.

#include "accounting/documents/CreditNote.h"
#include "accounting/documents/DocumentNumbering.h"
#include "accounting/documents/DocumentRows.h"
#include "accounting/documents/DocumentSave.h"
#include "accounting/documents/DocumentTotals.h"
#include "archive/ArchiveFixture.h"
#include "archive/ArchiveSnapshot.h"
#include "archive/testing/FaultyConnection.h"
#include "base/IniFile.h"
#include "core/NotificationHub.h"
#include "core/testing/FixedClock.h"

#include <QSignalSpy>
#include <QtTest>

using namespace accounting;

namespace {

using Rows = QList<QVariantList>;

// These are the tables that archiveRows() copies before and after a save. A "nothing written"
// check covers only what is listed here, so a table that a save starts to write has to be added
// too.
const QStringList Tables{"tblDocumentiFiscali", "tblRighe",          "tblAcconti",           "tblPrestazioni",
                         "tblVociDiListino",    "tblMovimentiCassa", "tblMovimentiMagazzino"};

// Builds a draft line by hand, without reading the archive. Item 0 makes a free line with an empty
// internal code, and a non-zero treatment ties the line to the treatment that the save is to mark
// as invoiced.
DocumentLine line(qint32 item, double price, double quantity, qint32 vatKey, qint32 treatment = 0)
{
    DocumentLine l;
    l.values.itemKey = item;
    l.values.internalCode = item ? QStringLiteral("C%1").arg(item) : QString();
    l.values.description = QStringLiteral("Voce %1").arg(item);
    l.values.price = price;
    l.values.quantity = quantity;
    // A plain product of doubles with no rounding here: 12.2 times 5 stands for 61,00, and the
    // expected amounts in the tests are worked out from that.
    l.values.total = price * quantity;
    l.values.vatKey = vatKey;
    l.linkedTreatment = treatment;
    return l;
}

// Key 0 stands for a down payment that is not yet in tblAcconti, which the save has to insert.
// Down payments with a real key come from the read functions instead.
DownPaymentValues downPayment(qint32 key, double amount, const QString &description = QStringLiteral("Acconto"))
{
    DownPaymentValues d;
    d.key = key;
    d.date = QDate(2026, 11, 2);
    d.paymentTypeKey = 1;
    d.amount = amount;
    d.description = description;
    return d;
}

} // namespace

class tst_DocumentSave : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts are in Italian form, such as 18030,01 with a decimal comma, so the locale
    // is set here and not taken from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void init();
    void cleanup();

    void netOfVat_data();
    void netOfVat();
    void totals_data();
    void totals();
    void thousandLinesToTheCent();
    void addressBlock_data();
    void addressBlock();
    void proposedNumbers();
    void invoiceFromTreatmentsFinalised();
    void stockAndCashByType_data();
    void stockAndCashByType();
    void saveAgainMarksNothingFurther();
    void downPaymentDocument();
    void duplicateNumberRefused();
    void deletedDocumentsDownPaymentsKept();
    void billedElsewhereMeanwhile_data();
    void billedElsewhereMeanwhile();
    void faultAtEveryStatement_data();
    void faultAtEveryStatement();
    void creditNoteGivesStockAndMoneyBack();
    void creditNoteRefusals();
    void downPaymentReceiptsThroughTheDocument();
    void collaboratorOnTheMovement();

private:
    // Usable only between init() and cleanup(), since the fixture pointer is null outside them.
    Connection &db() { return m_fixture->db(); }
    // The same path goes to DocumentSave and to the checks, so a counter read back in a test is
    // the one the save wrote.
    QString ini() const { return AppSettings.IniFile; }
    QVariant value(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params); }
    Rows tableRows(const QString &table);
    QHash<QString, Rows> archiveRows();
    DocumentDraft invoice();

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<core::FixedClock> m_clock;
};

void tst_DocumentSave::init()
{
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_clock = std::make_unique<core::FixedClock>(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
    Connection &c = db();
    QVERIFY(c.execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome], [sIndirizzo], "
                      "[sCap], [sCitta], [sProvincia], [sCodiceFiscale]) VALUES "
                      "(1, 1, 'Rossi', 'Mario', 'Via Po 1', '00100', 'Roma', 'RM', 'RSSMRA80A01H501U'), "
                      "(2, 2, 'Dental Supply', '', '', '', '', '', '')"));
    // Item 10 with stock (class 2), item 11 a treatment of the class without stock, item 12 with stock 2.
    QVERIFY(c.execute("INSERT INTO [tblVociDiListino] ([IDVoceDiListino], [IDClasse], [sCodiceInterno], [sDescrizione], "
                      "[dPrezzo], [dScorta1], [IDAliquotaIVA]) VALUES "
                      "(10, 2, 'MAT', 'Materiale', 12.2, 20, 1), (11, 1, 'IGI', 'Igiene', 80, 0, 5), "
                      "(12, 2, 'IMP', 'Impianto', 100, 2, 1)"));
    QVERIFY(c.execute("INSERT INTO [tblPrestazioni] ([IDPrestazione], [IDCartellaClinica], [IDVoceDiListino], [IDPaziente], "
                      "[sDescrizione], [dPrezzo], [dQuantita], [dTotale], [IDAliquotaIVA], [bFatturato]) VALUES "
                      "(1, 1, 11, 1, 'Igiene', 80, 1, 80, 5, False), (2, 1, 12, 1, 'Impianto', 100, 3, 300, 1, False), "
                      "(3, 1, 11, 1, 'Igiene vecchia', 80, 1, 80, 5, True)"));
    QVERIFY(c.execute("INSERT INTO [tblAcconti] ([IDAcconto], [IDAnagrafica], [dtData], [IDTipoPagamento], [dImporto], "
                      "[sDescrizione], [IDDocumentoFiscale], [bFatturato], [IDPerAcconto]) VALUES "
                      "(1, 1, '2026-11-02', 1, 50, 'Acconto per prestazioni...', 0, False, 0), "
                      "(2, 1, '2026-10-01', 1, 99, 'Fatturato', 0, True, 0)"));
}

// Takes things down in the reverse of the order in which init() built them: the clock first, then
// the archive.
void tst_DocumentSave::cleanup()
{
    m_clock.reset();
    m_fixture.reset();
}

Rows tst_DocumentSave::tableRows(const QString &table)
{
    return archivetest::tableRows(db(), table);
}

// Rows are keyed by table name, so two snapshots can be compared as a whole or one table at a
// time.
QHash<QString, Rows> tst_DocumentSave::archiveRows()
{
    return archivetest::archiveRows(db(), Tables);
}

// A type-1 invoice for Rossi from his two open treatments, his open down payment of 50, stamp duty 2.
DocumentDraft tst_DocumentSave::invoice()
{
    DocumentDraft d;
    d.type = 1;
    d.typeName = QStringLiteral("Fattura");
    d.number = 1;
    d.date = QDate(2026, 12, 18);
    d.holder = 1;
    d.paymentType = 1;
    // Amounts on the draft itself are in cents: 200 is a stamp duty of 2,00.
    d.stampDuty = 200;
    d.final = true;
    // The archive is read when the draft is built, not when it is saved. Two drafts built before a
    // save list the same treatments, while one built after an invoice has been saved finds them
    // gone, and several tests rely on this order.
    d.lines = readOpenTreatments(db(), 1);
    // With false, down payments already acknowledged by a "per Acconto" document are offered as
    // well; with true they are left out. downPaymentDocument() checks both.
    d.downPayments = readOpenDownPayments(db(), 1, false);
    return d;
}

void tst_DocumentSave::netOfVat_data()
{
    // Gross and net are whole cents and the rate is a percentage, so 12200 at 22 is 122,00 divided
    // by 1,22.
    QTest::addColumn<qint64>("gross");
    QTest::addColumn<double>("rate");
    QTest::addColumn<qint64>("net");
    QTest::newRow("122 at 22%") << qint64(12200) << 22.0 << qint64(10000);
    // 10001 / 1,22 is 8197,54 cents, which rounds to 8198.
    QTest::newRow("100,01 at 22%") << qint64(10001) << 22.0 << qint64(8198);
    QTest::newRow("half cent to even (down)") << qint64(5) << 100.0 << qint64(2);   // 2,5 cents
    QTest::newRow("half cent to even (up)") << qint64(7) << 100.0 << qint64(4);     // 3,5 cents
    QTest::newRow("12,5% rate") << qint64(11250) << 12.5 << qint64(10000);
    QTest::newRow("0% rate") << qint64(1234) << 0.0 << qint64(1234);
    // Mirrors the positive case: -8197,54 goes to the nearest cent, -8198, so a credit cancels the
    // matching charge exactly.
    QTest::newRow("negative line") << qint64(-10001) << 22.0 << qint64(-8198);
    // At -100 % the divisor 1 + rate / 100 would be zero, so the gross amount is expected back
    // unchanged.
    QTest::newRow("rate -100 leaves it") << qint64(500) << -100.0 << qint64(500);
}

void tst_DocumentSave::netOfVat()
{
    QFETCH(qint64, gross);
    QFETCH(double, rate);
    QFETCH(qint64, net);
    // The namespace is needed because the test method of the same name hides the function inside
    // this class.
    QCOMPARE(accounting::netOfVat(gross, rate), net);
}

void tst_DocumentSave::totals_data()
{
    QTest::addColumn<QList<qint64>>("lineTotals");
    QTest::addColumn<QList<int>>("vatKeys");
    QTest::addColumn<QList<qint64>>("downPayments");
    QTest::addColumn<qint64>("discount");
    QTest::addColumn<qint64>("stamp");
    QTest::addColumn<bool>("forDownPayments");
    // First row traced: 12200 at 22 % nets 10000, and 10000 with the unknown key 9 counts as all
    // net, so lines are 20000 and VAT 2200. Due is 22200 - 5000 - 200 + 181 = 17181.
    QTest::addColumn<QList<qint64>>("expected"); // lines, VAT, down payments, discount, due
    // Rates: key 1 is 22 %, key 5 is 0 %; key 9 is not in the archive.
    QTest::newRow("lines, down payment, discount, stamp")
        << QList<qint64>{12200, 10000} << QList<int>{1, 9} << QList<qint64>{5000} << qint64(200) << qint64(181) << false
        << QList<qint64>{20000, 2200, 5000, 200, 17181};
    // VAT is the gross less the rounded net, 10001 - 8198 = 1803, not a rounding of its own, so
    // net and VAT add up to the gross again.
    QTest::newRow("100,01 at 22%") << QList<qint64>{10001} << QList<int>{1} << QList<qint64>{} << qint64(0) << qint64(0)
                                   << false << QList<qint64>{8198, 1803, 0, 0, 10001};
    QTest::newRow("no VAT key: all net") << QList<qint64>{5000} << QList<int>{0} << QList<qint64>{} << qint64(0)
                                         << qint64(0) << false << QList<qint64>{5000, 0, 0, 0, 5000};
    // The amount due is not held at zero: 4000 - 5000 gives -1000.
    QTest::newRow("down payments above the lines") << QList<qint64>{4000} << QList<int>{5} << QList<qint64>{5000}
                                                   << qint64(0) << qint64(0) << false
                                                   << QList<qint64>{4000, 0, 5000, 0, -1000};
    // The down payments take the place of the lines: 10000 + 5000 = 15000 with no VAT. They are
    // reported as 0 under deductions, because they are what is being billed, and only the stamp is
    // added: 15200.
    QTest::newRow("per Acconto: lines and discount ignored")
        << QList<qint64>{12200} << QList<int>{1} << QList<qint64>{10000, 5000} << qint64(300) << qint64(200) << true
        << QList<qint64>{15000, 0, 0, 0, 15200};
}

void tst_DocumentSave::totals()
{
    QFETCH(QList<qint64>, lineTotals);
    QFETCH(QList<int>, vatKeys);
    QFETCH(QList<qint64>, downPayments);
    QFETCH(qint64, discount);
    QFETCH(qint64, stamp);
    QFETCH(bool, forDownPayments);
    QFETCH(QList<qint64>, expected);
    QList<TotalsLine> lines;
    for (int i = 0; i < lineTotals.size(); ++i)
        lines << TotalsLine{lineTotals[i], vatKeys[i]};
    const auto t = DocumentTotals::compute(lines, downPayments, discount, stamp, forDownPayments, readVatRates(db()));
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // between its own arguments.
    QCOMPARE((QList<qint64>{t.lines, t.vat, t.downPayments, t.discount, t.due}), expected);
    QCOMPARE(t.stampDuty, stamp);
}

void tst_DocumentSave::thousandLinesToTheCent()
{
    // 1,000 lines of 100,01 at 22 %: each nets 81,98, so 81.980,00 net and 18.030,00 VAT exactly; summing
    // the doubles would drift.
    DocumentDraft d;
    // Rounding is per line, and the numbers show it: 1000 times 8198 is 8198000 cents, whereas
    // netting the whole sum of 10001000 once would give 8197541, which is 459 cents less.
    for (int i = 0; i < 1000; ++i)
        d.lines << line(0, 100.01, 1, 1);
    const DocumentTotals t = DocumentSave::totalsOf(d, readVatRates(db()));
    QCOMPARE(t.lines, Cents(8198000));
    QCOMPARE(t.vat, Cents(1803000));
    QCOMPARE(t.due, Cents(10001000));
    // Whole amounts are written without decimals and without a thousands separator. The extra cent
    // in the next check brings out the decimal comma.
    QCOMPARE(centsText(t.lines), QStringLiteral("81980"));
    QCOMPARE(centsText(t.vat + 1), QStringLiteral("18030,01"));
    // In doubles 0.1 + 0.2 comes to slightly more than 0.3, so the conversion has to round to the
    // nearest cent.
    QCOMPARE(toCents(0.1 + 0.2), Cents(30));
}

void tst_DocumentSave::addressBlock_data()
{
    QTest::addColumn<QStringList>("parts"); // address, postcode, city, province, VAT number, tax code
    QTest::addColumn<QString>("block");
    // The full form has three rows joined by CR LF: street, then postcode, city and province, then
    // the two tax identifiers with a dash between them.
    QTest::newRow("all") << QStringList{"Via Po 1", "00100", "Roma", "RM", "01234567890", "RSSMRA80A01H501U"}
                         << "Via Po 1\r\n00100 Roma (RM)\r\n01234567890 - RSSMRA80A01H501U";
    // Missing parts take their separators with them: no space before the city, no empty
    // parentheses and no trailing line break.
    QTest::newRow("no postcode") << QStringList{"Via Po 1", "", "Roma", "", "", ""} << "Via Po 1\r\nRoma";
    QTest::newRow("province alone") << QStringList{"", "", "", "RM", "", "RSSMRA80A01H501U"} << "(RM)\r\nRSSMRA80A01H501U";
    QTest::newRow("VAT number alone") << QStringList{"", "", "", "", "01234567890", ""} << "01234567890";
    // With nothing to show the block is empty, not a run of line breaks.
    QTest::newRow("nothing") << QStringList{"", "", "", "", "", ""} << "";
}

void tst_DocumentSave::addressBlock()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, block);
    QCOMPARE(accounting::addressBlock(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]), block);
}

void tst_DocumentSave::proposedNumbers()
{
    using namespace numbering;
    // No counter, nothing stored: 1.
    QCOMPARE(numbering::proposedNumber(db(), 1, "Fattura", 2026, ini()), 1);
    // Another workstation stored number 7 this year: 8 even though this counter says 3.
    setCounter("Fattura", 3, ini());
    // Only number 7 shares both type and year with the proposal. Number 40 is from another year
    // and 90 is of another type; counting either would give 41 or 91 instead of 8.
    QVERIFY(db().execute("INSERT INTO [tblDocumentiFiscali] ([IDDocumentoFiscale], [IDTipoDocumento], [lNumero], [dtData]) "
                         "VALUES (1, 1, 7, '2026-05-01'), (2, 1, 40, '2025-05-01'), (3, 2, 90, '2026-05-01')"));
    QCOMPARE(numbering::proposedNumber(db(), 1, "Fattura", 2026, ini()), 8);
    // The counter ahead of the archive wins.
    setCounter("Fattura", 12, ini());
    // The larger of the counter and the highest stored number is taken, then one is added: 12
    // against 7 gives 13.
    QCOMPARE(numbering::proposedNumber(db(), 1, "Fattura", 2026, ini()), 13);
    // Proposing a number does not use it up. The counter still reads 12, so a window opened and
    // closed without saving leaves no gap.
    QCOMPARE(fnReadIni("FISCALI", "Fattura", "", ini()), QStringLiteral("12"));
    // Uniqueness is per type and year.
    QVERIFY(isTaken(db(), 1, 7, QDate(2026, 12, 31)));
    QVERIFY(!isTaken(db(), 1, 7, QDate(2025, 1, 1)));
    QVERIFY(!isTaken(db(), 2, 7, QDate(2026, 1, 1)));
    // The last argument is the key of a document to leave out of the search. Without it, a stored
    // document saved again would collide with its own number.
    QVERIFY(!isTaken(db(), 1, 7, QDate(2026, 1, 1), 1)); // the document itself
}

void tst_DocumentSave::invoiceFromTreatmentsFinalised()
{
    // The spy has to exist before the save, since it records only signals emitted after it is
    // connected.
    QSignalSpy cashBook(&NotificationHub::instance(), &NotificationHub::cashBookMoveRequested);
    DocumentDraft d = invoice();
    QCOMPARE(d.lines.size(), 2); // the invoiced treatment is not offered
    QCOMPARE(d.downPayments.size(), 1);
    DocumentSave save(db(), ini());
    QCOMPARE(save.save(d), DocumentSave::Result::Saved);
    const qint32 key = save.key();
    QCOMPARE(key, 1);

    // 80 exempt + 300 at 22 % (245,90 net): 325,90 net, 54,10 VAT; 380 - 50 + 2 = 332 due.
    QCOMPARE(value("SELECT [dTotaleRighe] FROM [tblDocumentiFiscali]").toDouble(), 325.90);
    QCOMPARE(value("SELECT [dTotaleIVA] FROM [tblDocumentiFiscali]").toDouble(), 54.10);
    QCOMPARE(value("SELECT [dAcconti] FROM [tblDocumentiFiscali]").toDouble(), 50.0);
    QCOMPARE(value("SELECT [dImportoDovuto] FROM [tblDocumentiFiscali]").toDouble(), 332.0);
    QCOMPARE(value("SELECT [bDefinitivo] FROM [tblDocumentiFiscali]").toBool(), true);
    // Ordinary lines are stored with bFatturato False. The lines of a "per Acconto" document are
    // stored with True, as downPaymentDocument() checks.
    QCOMPARE(value("SELECT COUNT(*) FROM [tblRighe] WHERE [IDDocumentoFiscale] = 1 AND [IDPaziente] = 1 "
                   "AND [bFatturato] = False").toInt(), 2);
    // Treatments invoiced with the document's key.
    QCOMPARE(value("SELECT COUNT(*) FROM [tblPrestazioni] WHERE [bFatturato] = True AND [IDDocumentoFiscale] = 1").toInt(), 2);
    // Stock: quantity 3 out of a stock of 2 leaves 0; the treatment of the class without stock stays.
    QCOMPARE(value("SELECT [dScorta1] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 12").toDouble(), 0.0);
    ResultSet moves;
    QVERIFY(db().query("SELECT [IDVoceDiListino], [dtData], [iMagazzino], [dQuantitaOUT], [sDescrizione] "
                       "FROM [tblMovimentiMagazzino] ORDER BY [IDMovimentoMagazzino]", moves));
    // Both lines leave a movement, including item 11, whose class keeps no stock. Only the stock
    // figure depends on the class.
    QCOMPARE(moves.rows.size(), 2);
    QCOMPARE(moves.rows[1].value(0).toInt(), 12);
    QCOMPARE(moves.rows[1].value(1).toDate(), QDate(2026, 12, 18));
    QCOMPARE(moves.rows[1].value(2).toInt(), 1);
    // The movement records the full 3 that were used, although the stock could go down by only 2.
    // Adding up movements therefore need not give the stock figure.
    QCOMPARE(moves.rows[1].value(3).toDouble(), 3.0);
    QCOMPARE(moves.rows[1].value(4).toString(), QStringLiteral("[Fattura n.1] Scarico n. 3"));
    // The down payment deducted for good.
    QCOMPARE(value("SELECT [bFatturato] FROM [tblAcconti] WHERE [IDAcconto] = 1").toBool(), true);
    QCOMPARE(value("SELECT [IDDocumentoFiscale] FROM [tblAcconti] WHERE [IDAcconto] = 1").toInt(), 1);
    QVERIFY(readOpenDownPayments(db(), 1, false).isEmpty());
    // One cash movement on the credit side, the notice after the commit, the settings.
    ResultSet cash;
    QVERIFY(db().query("SELECT [dtData], [IDAnagrafica], [sDescrizione], [IDTipoPagamento], [dDare], [dAvere], "
                       "[IDDocumentoFiscale] FROM [tblMovimentiCassa]", cash));
    QCOMPARE(cash.rows.size(), 1);
    QCOMPARE(cash.rows[0].value(2).toString(), QStringLiteral("Fattura n. 1 [18/12/2026]"));
    // The unused side of the cash movement is null rather than 0.
    QVERIFY(cash.rows[0].value(4).isNull());
    QCOMPARE(cash.rows[0].value(5).toDouble(), 332.0);
    QCOMPARE(cash.rows[0].value(6).toInt(), 1);
    QCOMPARE(save.cashMovementKey(), 1);
    QCOMPARE(cashBook.count(), 1);
    QCOMPARE(fnReadIni("FISCALI", "Fattura", "", ini()), QStringLiteral("1"));
    // The stamp duty is remembered in whole currency units, so the draft's 200 cents are stored as
    // "2".
    QCOMPARE(fnReadIni("FISCALI", "Bollo", "", ini()), QStringLiteral("2"));
    // The stored lines read back as the window lists them.
    const QList<DocumentLine> stored = readDocumentLines(db(), key);
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[1].values.total, 300.0);
    // The link to the treatment exists only on the draft and is not stored with the line. A
    // reloaded document therefore has no links, which saveAgainMarksNothingFurther() depends on.
    QCOMPARE(stored[1].linkedTreatment, 0);
}

void tst_DocumentSave::stockAndCashByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("final");
    // Quantity 5 on a stock of 20: a sale leaves 15, a supplier invoice brings it to 25, and a
    // document that moves nothing leaves 20.
    QTest::addColumn<double>("stock");     // item 10's stock after the save (20 before, quantity 5)
    QTest::addColumn<int>("movements");
    QTest::addColumn<QString>("cashSide"); // "", "dDare" or "dAvere"
    QTest::addColumn<bool>("invoiced");    // treatment and down payment marked invoiced
    QTest::newRow("sale, final") << 1 << true << 15.0 << 2 << "dAvere" << true;
    QTest::newRow("receipt, final") << 3 << true << 15.0 << 2 << "dAvere" << true;
    // Marking as invoiced does not wait for the document to be final, but stock and cash do. This
    // is the row that tells the two rules apart.
    QTest::newRow("sale, not final") << 1 << false << 20.0 << 0 << "" << true;
    QTest::newRow("supplier invoice, final") << 6 << true << 25.0 << 2 << "dDare" << true;
    // A quote or an order moves no stock or cash and invoices nothing even when it is final; only
    // the link on the down payment is set.
    QTest::newRow("quote, final") << 2 << true << 20.0 << 0 << "" << false;
    QTest::newRow("order, final") << 5 << true << 20.0 << 0 << "" << false;
}

void tst_DocumentSave::stockAndCashByType()
{
    QFETCH(int, type);
    QFETCH(bool, final);
    QFETCH(double, stock);
    QFETCH(int, movements);
    QFETCH(QString, cashSide);
    QFETCH(bool, invoiced);
    DocumentDraft d = invoice();
    d.type = type;
    d.typeName = QStringLiteral("Tipo %1").arg(type);
    d.final = final;
    d.lines = {line(10, 12.2, 5, 1), line(0, 20, 1, 0), line(11, 80, 1, 5, 1)}; // a free line moves nothing
    DocumentSave save(db(), ini());
    QCOMPARE(save.save(d), DocumentSave::Result::Saved);
    QCOMPARE(value("SELECT [dScorta1] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 10").toDouble(), stock);
    QCOMPARE(value("SELECT COUNT(*) FROM [tblMovimentiMagazzino]").toInt(), movements);
    // Item 10 moves 5 and item 11 moves 1, so the column for the document's direction adds up to
    // 6. The free line has no item and adds nothing.
    if (movements)
        QCOMPARE(value(type == 6 ? "SELECT SUM([dQuantitaIN]) FROM [tblMovimentiMagazzino]"
                                 : "SELECT SUM([dQuantitaOUT]) FROM [tblMovimentiMagazzino]").toDouble(), 6.0);
    QCOMPARE(value("SELECT COUNT(*) FROM [tblMovimentiCassa]").toInt(), cashSide.isEmpty() ? 0 : 1);
    if (!cashSide.isEmpty()) // 61 + 20 + 80 - 50 + 2
        QCOMPARE(value(QStringLiteral("SELECT [%1] FROM [tblMovimentiCassa]").arg(cashSide)).toDouble(), 113.0);
    QCOMPARE(value("SELECT [bFatturato] FROM [tblPrestazioni] WHERE [IDPrestazione] = 1").toBool(), invoiced);
    QCOMPARE(value("SELECT [bFatturato] FROM [tblAcconti] WHERE [IDAcconto] = 1").toBool(), invoiced);
    // Every type links its down payments and stores its lines.
    QCOMPARE(value("SELECT [IDDocumentoFiscale] FROM [tblAcconti] WHERE [IDAcconto] = 1").toInt(), save.key());
    QCOMPARE(value("SELECT COUNT(*) FROM [tblRighe]").toInt(), 3);
}

void tst_DocumentSave::saveAgainMarksNothingFurther()
{
    DocumentDraft d = invoice();
    // The first save is left open on purpose, because a final document would be refused at the
    // second save.
    d.final = false;
    DocumentSave save(db(), ini());
    QCOMPARE(save.save(d), DocumentSave::Result::Saved);
    // A treatment recorded after the first save is not billed by saving the document again as it was
    // reloaded (its lines carry no link).
    QVERIFY(db().execute("INSERT INTO [tblPrestazioni] ([IDPrestazione], [IDPaziente], [dTotale], [bFatturato]) "
                         "VALUES (9, 1, 10, False)"));
    DocumentDraft again = d;
    again.isNew = false;
    again.key = save.key();
    again.lines = readDocumentLines(db(), save.key());
    again.downPayments = readDocumentDownPayments(db(), save.key());
    // Down payment 1 is now marked invoiced and no longer counts as open, so it is read back
    // through its link to the document.
    QCOMPARE(again.downPayments.size(), 1);
    const auto before = archiveRows();
    QCOMPARE(save.save(again), DocumentSave::Result::Saved);
    QCOMPARE(value("SELECT [bFatturato] FROM [tblPrestazioni] WHERE [IDPrestazione] = 9").toBool(), false);
    // Saving again replaces the stored lines: there are still two and not four. The sum of 50
    // below shows the same for the down payment.
    QCOMPARE(value("SELECT COUNT(*) FROM [tblRighe]").toInt(), 2);
    QCOMPARE(value("SELECT SUM([dImporto]) FROM [tblAcconti] WHERE [IDDocumentoFiscale] = ?", {save.key()}).toDouble(), 50.0);
    QCOMPARE(archiveRows()["tblPrestazioni"].size(), before["tblPrestazioni"].size());
    // A final document cannot be saved again: nothing written.
    again.final = true;
    // This save is accepted because the stored row is still open. It is the stored state, not the
    // flag on the draft, that makes the next identical save come back as Changed.
    QCOMPARE(save.save(again), DocumentSave::Result::Saved);
    const auto finalRows = archiveRows();
    QCOMPARE(save.save(again), DocumentSave::Result::Changed);
    QVERIFY_SAME_ROWS(archiveRows(), finalRows);
}

void tst_DocumentSave::downPaymentDocument()
{
    // Two down payments of 100 and 50 acknowledged by a receipt "per Acconto" with stamp duty 2.
    QVERIFY(db().execute("UPDATE [tblAcconti] SET [dImporto] = 100 WHERE [IDAcconto] = 1"));
    DocumentDraft d = invoice();
    d.type = 3;
    d.typeName = QStringLiteral("Ricevuta");
    d.number = 4;
    d.forDownPayments = true;
    d.final = false; // finalised all the same
    d.lines = {line(10, 12.2, 1, 1)}; // not written: the lines are the down payments
    d.downPayments = readOpenDownPayments(db(), 1, true);
    d.downPayments << downPayment(0, 50, QStringLiteral("Nuovo"));
    DocumentSave save(db(), ini());
    QCOMPARE(save.save(d), DocumentSave::Result::Saved);
    ResultSet lines;
    QVERIFY(db().query("SELECT [IDVoceDiListino], [sCodiceInterno], [sDescrizione], [dQuantita], [dTotale], [bFatturato] "
                       "FROM [tblRighe] ORDER BY [IDRiga]", lines));
    QCOMPARE(lines.rows.size(), 2);
    QCOMPARE(lines.rows[0].value(0).toInt(), 1);
    QCOMPARE(lines.rows[0].value(1).toString(), QStringLiteral("*ACCONTO*"));
    QCOMPARE(lines.rows[0].value(2).toString(), QStringLiteral("02/11/2026 - Acconto per prestazioni..."));
    QCOMPARE(lines.rows[1].value(4).toDouble(), 50.0);
    QCOMPARE(lines.rows[1].value(5).toBool(), true);
    QCOMPARE(value("SELECT [dTotaleRighe] FROM [tblDocumentiFiscali]").toDouble(), 150.0);
    QCOMPARE(value("SELECT [dImportoDovuto] FROM [tblDocumentiFiscali]").toDouble(), 152.0);
    QCOMPARE(value("SELECT [bDefinitivo] FROM [tblDocumentiFiscali]").toBool(), true);
    // The new down payment of 50 was received now and has its own movement; the document records the
    // rest: the older down payment of 100 (recorded before its receipts were written) and the stamp duty.
    QCOMPARE(value("SELECT [dAvere] FROM [tblMovimentiCassa] WHERE [sDescrizione] = 'Acconto n. 3'").toDouble(), 50.0);
    QCOMPARE(value("SELECT [dAvere] FROM [tblMovimentiCassa] WHERE [IDDocumentoFiscale] = 1").toDouble(), 102.0);
    QCOMPARE(value("SELECT SUM([dAvere]) FROM [tblMovimentiCassa]").toDouble(), 152.0);
    QCOMPARE(value("SELECT COUNT(*) FROM [tblMovimentiMagazzino]").toInt(), 0);
    // Acknowledged and renamed, still open: deducted by the next invoice, not offered to another such document.
    QCOMPARE(value("SELECT COUNT(*) FROM [tblAcconti] WHERE [IDPerAcconto] = 1 AND [bFatturato] = False "
                   "AND [IDDocumentoFiscale] = 0 AND [sDescrizione] = 'Ricevuta n. 4 del 18/12/2026'").toInt(), 2);
    QVERIFY(readOpenDownPayments(db(), 1, true).isEmpty());
    QCOMPARE(readOpenDownPayments(db(), 1, false).size(), 2);
    QCOMPARE(value("SELECT COUNT(*) FROM [tblPrestazioni] WHERE [bFatturato] = True").toInt(), 1); // untouched
}

void tst_DocumentSave::duplicateNumberRefused()
{
    DocumentSave save(db(), ini());
    DocumentDraft d = invoice();
    d.number = 5;
    QCOMPARE(save.save(d), DocumentSave::Result::Saved);
    const auto before = archiveRows();
    DocumentDraft twin = invoice();
    twin.number = 5;
    // The first save has used up the open treatments and the down payment, so the twin gets a line
    // of its own and the number is the only ground for refusing it.
    twin.lines = {line(10, 12.2, 1, 1)};
    QCOMPARE(save.save(twin), DocumentSave::Result::Duplicate);
    QVERIFY_SAME_ROWS(archiveRows(), before);
    // The same number and type in another year, or of another type, is stored.
    twin.date = QDate(2027, 1, 2);
    QCOMPARE(save.save(twin), DocumentSave::Result::Saved);
    twin.date = QDate(2026, 6, 1);
    twin.type = 2;
    QCOMPARE(save.save(twin), DocumentSave::Result::Saved);
    // A null date gives no year in which the number could be checked, and the draft is turned down
    // as Invalid.
    twin.date = QDate();
    QCOMPARE(save.save(twin), DocumentSave::Result::Invalid);
}

void tst_DocumentSave::deletedDocumentsDownPaymentsKept()
{
    // A quote links the down payment without invoicing it; the quote is then deleted as the window
    // deletes (its row and lines only), and the next document takes its key.
    DocumentDraft quote = invoice();
    quote.type = 2;
    quote.typeName = QStringLiteral("Preventivo");
    DocumentSave save(db(), ini());
    QCOMPARE(save.save(quote), DocumentSave::Result::Saved);
    QCOMPARE(value("SELECT [IDDocumentoFiscale] FROM [tblAcconti] WHERE [IDAcconto] = 1").toInt(), 1);
    // Only the document and its lines go. Down payment 1 still points to key 1, which is about to
    // belong to someone else's document.
    QVERIFY(db().execute("DELETE FROM [tblDocumentiFiscali] WHERE [IDDocumentoFiscale] = 1"));
    QVERIFY(db().execute("DELETE FROM [tblRighe] WHERE [IDDocumentoFiscale] = 1"));

    DocumentDraft other = invoice();
    other.holder = 2;
    other.type = 6;
    other.typeName = QStringLiteral("Fattura Fornitore");
    other.lines = {line(10, 12.2, 1, 1)};
    // The new document lists no down payment, so any change to down payment 1 can come only from
    // the leftover link.
    other.downPayments.clear();
    QCOMPARE(save.save(other), DocumentSave::Result::Saved);
    // The key has been used again, so the leftover link now matches this document. Without this
    // condition the checks below would prove nothing.
    QCOMPARE(save.key(), 1);
    // Still there, open again for Rossi's next invoice.
    QCOMPARE(value("SELECT COUNT(*) FROM [tblAcconti] WHERE [IDAcconto] = 1 AND [IDDocumentoFiscale] = 0").toInt(), 1);
    QCOMPARE(readOpenDownPayments(db(), 1, false).size(), 1);
    // Saving the new document again does not take it either.
    other.isNew = false;
    other.key = save.key();
    other.final = false;
    // The row is reopened directly in the archive, since saving over a final document returns
    // Changed and the second save would not get as far as the down payments.
    QVERIFY(db().execute("UPDATE [tblDocumentiFiscali] SET [bDefinitivo] = False"));
    QCOMPARE(save.save(other), DocumentSave::Result::Saved);
    QCOMPARE(value("SELECT COUNT(*) FROM [tblAcconti] WHERE [IDAcconto] = 1").toInt(), 1);
}

void tst_DocumentSave::billedElsewhereMeanwhile_data()
{
    QTest::addColumn<bool>("sameTreatments");
    QTest::addColumn<int>("secondType");
    QTest::newRow("the treatments, by a second invoice") << true << 1;
    QTest::newRow("the down payment, by a second invoice") << false << 1;
    QTest::newRow("the down payment, by a quote") << false << 2;
}

void tst_DocumentSave::billedElsewhereMeanwhile()
{
    // Two workstations list the same open treatments and down payment; the first invoice stores them.
    QFETCH(bool, sameTreatments);
    QFETCH(int, secondType);
    DocumentDraft first = invoice();
    // Both drafts must be built before either is saved; afterwards the second would find nothing
    // open and there would be no conflict.
    DocumentDraft second = invoice();
    // A number of its own keeps the refusal from being Duplicate.
    second.number = 2;
    second.type = secondType;
    // Each row leaves a single ground for conflict: either a fresh line with the shared down
    // payment, or the shared treatments with no down payment.
    if (!sameTreatments)
        second.lines = {line(10, 12.2, 1, 1)};
    else
        second.downPayments.clear();
    DocumentSave save(db(), ini());
    QCOMPARE(save.save(first), DocumentSave::Result::Saved);
    const auto before = archiveRows();
    QCOMPARE(save.save(second), DocumentSave::Result::Invoiced);
    // The same object had key 1 from the first save. A refusal must clear it, or a caller would
    // take the earlier document for this one.
    QCOMPARE(save.key(), 0);
    QVERIFY_SAME_ROWS(archiveRows(), before);
    QCOMPARE(value("SELECT COUNT(*) FROM [tblAcconti] WHERE [IDDocumentoFiscale] = 1 AND [bFatturato] = True").toInt(), 1);
}

void tst_DocumentSave::faultAtEveryStatement_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("new final invoice") << "invoice";
    QTest::newRow("new supplier invoice") << "supplier";
    QTest::newRow("down-payment document") << "perAcconto";
    QTest::newRow("edited then finalised") << "edit";
    QTest::newRow("credit note finalised") << "creditNote";
    QTest::newRow("down payment taken off in edit") << "detach";
}

void tst_DocumentSave::faultAtEveryStatement()
{
    QFETCH(QString, kind);
    DocumentDraft d = invoice();
    d.lines << line(10, 12.2, 2, 1) << line(0, 5, 1, 0);
    if (kind == "supplier") {
        d.type = 6;
        d.typeName = QStringLiteral("Fattura Fornitore");
    } else if (kind == "perAcconto") {
        d.type = 3;
        d.forDownPayments = true;
        d.downPayments << downPayment(0, 20, QStringLiteral("Nuovo"));
    } else if (kind == "edit") {
        d.final = false;
        DocumentSave first(db(), ini());
        QCOMPARE(first.save(d), DocumentSave::Result::Saved);
        d.isNew = false;
        d.key = first.key();
        d.final = true;
        d.lines = readDocumentLines(db(), d.key);
        d.downPayments = readDocumentDownPayments(db(), d.key);
        d.downPayments << downPayment(0, 5);
    } else if (kind == "creditNote") {
        DocumentSave first(db(), ini());
        QCOMPARE(first.save(d), DocumentSave::Result::Saved);
        d = *creditnote::draftFor(db(), first.key(), QDate(2026, 12, 18), 1, QStringLiteral("Nota di Credito"));
        d.final = true;
    } else if (kind == "detach") {
        d.final = false;
        DocumentSave first(db(), ini());
        QCOMPARE(first.save(d), DocumentSave::Result::Saved);
        d.isNew = false;
        d.key = first.key();
        d.lines = readDocumentLines(db(), d.key);
        d.downPayments = {downPayment(0, 70, QStringLiteral("Nuovo"))}; // the stored one taken off, a new one
    }
    fnDeleteIniKey("FISCALI", "Fattura", ini());
    const auto before = archiveRows();
    const QString iniBefore = fnReadIni("FISCALI", "Fattura", "-", ini());

    auto faulty = std::make_shared<FaultyConnection>(archive::openArchive().connection);
    faulty->setSchema(db().schemaTables());
    DocumentSave save(*faulty, ini());
    // Count the statements of a good save on a copy of the archive state, then undo it.
    {
        Transaction outer(*faulty);
        faulty->disarm();
        QCOMPARE(save.save(d), DocumentSave::Result::Saved);
        outer.rollback();
    }
    const int count = faulty->statementCount();
    QVERIFY(count > 10);
    fnDeleteIniKey("FISCALI", "Fattura", ini());
    fnDeleteIniKey("FISCALI", "Bollo", ini());
    for (int n = 1; n <= count; ++n) {
        faulty->arm(n);
        QCOMPARE(save.save(d), DocumentSave::Result::Failed);
        QVERIFY2(faulty->fired(), qPrintable(QString::number(n)));
        QVERIFY_SAME_ROWS_AT(archiveRows(), before, QStringLiteral("statement %1 of %2").arg(n).arg(count));
        QCOMPARE(fnReadIni("FISCALI", "Fattura", "-", ini()), iniBefore);
    }
    faulty->disarm();
    QCOMPARE(save.save(d), DocumentSave::Result::Saved);
    QCOMPARE(faulty->statementCount(), count); // every statement of the real save was broken once
    QVERIFY(archiveRows() != before);
}

// A final receipt corrected by a credit note: the lines copied as positive figures and linked to the
// original, the stock given back with load movements, the money out on the debit side, so the cash
// book's balance of the two documents is nought.
void tst_DocumentSave::creditNoteGivesStockAndMoneyBack()
{
    DocumentDraft receipt = invoice();
    receipt.type = 3;
    receipt.typeName = QStringLiteral("Ricevuta");
    receipt.downPayments.clear();
    receipt.stampDuty = 0;
    receipt.lines = {line(10, 12.2, 3, 1), line(0, 40, 1, 5)};
    receipt.discount = 150; // 1,50
    DocumentSave first(db(), ini());
    QCOMPARE(first.save(receipt), DocumentSave::Result::Saved);
    const qint32 original = first.key();
    QCOMPARE(value("SELECT [dScorta1] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 10").toDouble(), 17.0);

    std::optional<DocumentDraft> note = creditnote::draftFor(db(), original, QDate(2026, 12, 20), 1, QStringLiteral("Nota di Credito"));
    QVERIFY(note);
    QCOMPARE(note->type, 7);
    QCOMPARE(note->holder, 1);
    QCOMPARE(note->reversed, original);
    QCOMPARE(note->discount, 150);
    QCOMPARE(note->lines.size(), 2);
    QCOMPARE(note->lines.at(0).values.total, 36.6);
    QCOMPARE(note->lines.at(0).linkedTreatment, 0);
    note->final = true;
    DocumentSave save(db(), ini());
    QCOMPARE(save.save(*note), DocumentSave::Result::Saved);
    const qint32 key = save.key();
    QCOMPARE(value("SELECT [IDTipoDocumento] FROM [tblDocumentiFiscali] WHERE [IDDocumentoFiscale] = ?", {key}).toInt(), 7);
    QCOMPARE(value("SELECT [IDDocumentoStornato] FROM [tblDocumentiFiscali] WHERE [IDDocumentoFiscale] = ?", {key}).toInt(), original);
    QCOMPARE(value("SELECT [dImportoDovuto] FROM [tblDocumentiFiscali] WHERE [IDDocumentoFiscale] = ?", {key}).toDouble(), 75.1);
    // Stock back, with a load movement.
    QCOMPARE(value("SELECT [dScorta1] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 10").toDouble(), 20.0);
    QCOMPARE(value("SELECT [dQuantitaIN] FROM [tblMovimentiMagazzino] WHERE [sDescrizione] = ?",
                   {QStringLiteral("[Nota di Credito n.1] Carico n. 3")}).toDouble(), 3.0);
    // Money out: the cash book balances.
    QCOMPARE(value("SELECT [dDare] FROM [tblMovimentiCassa] WHERE [IDDocumentoFiscale] = ?", {key}).toDouble(), 75.1);
    QCOMPARE(value("SELECT SUM([dAvere]) - SUM([dDare]) FROM [tblMovimentiCassa]").toDouble(), 0.0);
    // Its counter.
    QCOMPARE(fnReadIni("FISCALI", "Nota di Credito", "0", ini()), QStringLiteral("1"));
    QCOMPARE(creditnote::check(db(), original), creditnote::Refusal::AlreadyReversed);
}

void tst_DocumentSave::creditNoteRefusals()
{
    DocumentDraft draft = invoice();
    draft.final = false;
    DocumentSave save(db(), ini());
    QCOMPARE(save.save(draft), DocumentSave::Result::Saved);
    const qint32 open = save.key();
    creditnote::Refusal why = creditnote::Refusal::None;
    QVERIFY(!creditnote::draftFor(db(), open, QDate(2026, 12, 18), 1, QStringLiteral("Nota di Credito"), &why));
    QCOMPARE(why, creditnote::Refusal::NotFinal);
    QCOMPARE(creditnote::check(db(), 99), creditnote::Refusal::NotFound);

    DocumentDraft quote = invoice();
    quote.type = 2;
    quote.typeName = QStringLiteral("Preventivo");
    quote.number = 5;
    quote.downPayments.clear();
    QCOMPARE(save.save(quote), DocumentSave::Result::Saved);
    QCOMPARE(creditnote::check(db(), save.key()), creditnote::Refusal::NotReversible);

    // A credit note with no original, or one whose original another note corrected meanwhile.
    DocumentDraft bare = invoice();
    bare.type = 7;
    bare.typeName = QStringLiteral("Nota di Credito");
    bare.downPayments.clear();
    QCOMPARE(save.save(bare), DocumentSave::Result::Invalid);
    DocumentDraft receipt = invoice();
    receipt.type = 3;
    receipt.number = 9;
    receipt.downPayments.clear();
    receipt.lines = {line(0, 10, 1, 0)};
    QCOMPARE(save.save(receipt), DocumentSave::Result::Saved);
    const qint32 original = save.key();
    DocumentDraft one = *creditnote::draftFor(db(), original, QDate(2026, 12, 18), 1, QStringLiteral("Nota di Credito"));
    DocumentDraft two = one;
    two.number = 2;
    QCOMPARE(save.save(one), DocumentSave::Result::Saved);
    const auto before = archiveRows();
    QCOMPARE(save.save(two), DocumentSave::Result::NotReversible);
    QVERIFY_SAME_ROWS(archiveRows(), before);
}

// A down payment typed in the document is in the cash book with the save that stores it, final or not;
// the invoice that deducts it records only the amount due; one taken off the document in edit is the
// person's again, never deleted, and keeps its movement; a changed one corrects its movement.
void tst_DocumentSave::downPaymentReceiptsThroughTheDocument()
{
    DocumentDraft d = invoice();
    d.final = false;
    DownPaymentValues card = downPayment(0, 200, QStringLiteral("Acconto per prestazioni..."));
    card.paymentTypeKey = 4;
    card.date = QDate(2026, 12, 18);
    d.downPayments << card;
    DocumentSave save(db(), ini());
    QSignalSpy moved(&NotificationHub::instance(), &NotificationHub::cashBookMoveRequested);
    QCOMPARE(save.save(d), DocumentSave::Result::Saved);
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.first().first().toDate(), QDate(2026, 12, 18));
    ResultSet rs;
    QVERIFY(db().query("SELECT [dtData], [IDTipoPagamento], [dAvere], [dDare], [sDescrizione], [IDAnagrafica] FROM [tblMovimentiCassa]", rs));
    QCOMPARE(rs.rows.size(), 1);
    QCOMPARE(rs.rows[0].value(0).toDate(), QDate(2026, 12, 18));
    QCOMPARE(rs.rows[0].value(1).toInt(), 4);
    QCOMPARE(rs.rows[0].value(2).toDouble(), 200.0);
    QVERIFY(rs.rows[0].value(3).isNull());
    QCOMPARE(rs.rows[0].value(4).toString(), QStringLiteral("Acconto n. 3"));
    QCOMPARE(rs.rows[0].value(5).toInt(), 1);
    QCOMPARE(value("SELECT [IDMovimentoCassa] FROM [tblAcconti] WHERE [IDAcconto] = 3").toInt(), 1);

    // In edit: the older one (key 1) taken off, the new one changed to 180.
    d.isNew = false;
    d.key = save.key();
    d.lines = readDocumentLines(db(), d.key);
    d.downPayments = readDocumentDownPayments(db(), d.key);
    QCOMPARE(d.downPayments.size(), 2);
    d.downPayments.removeFirst();
    d.downPayments.first().amount = 180;
    QCOMPARE(save.save(d), DocumentSave::Result::Saved);
    QCOMPARE(value("SELECT COUNT(*) FROM [tblAcconti] WHERE [IDAcconto] = 1 AND [IDDocumentoFiscale] = 0 AND [bFatturato] = False").toInt(), 1);
    QCOMPARE(readOpenDownPayments(db(), 1, false).size(), 1);
    QCOMPARE(value("SELECT COUNT(*) FROM [tblMovimentiCassa]").toInt(), 1);
    QCOMPARE(value("SELECT [dAvere] FROM [tblMovimentiCassa]").toDouble(), 180.0);

    // Finalised: the amount due alone (380 - 180 + 2), beside the down payment's own movement.
    d.downPayments = readDocumentDownPayments(db(), d.key);
    d.final = true;
    QCOMPARE(save.save(d), DocumentSave::Result::Saved);
    QCOMPARE(value("SELECT [dAvere] FROM [tblMovimentiCassa] WHERE [IDDocumentoFiscale] = ?", {d.key}).toDouble(), 202.0);
    QCOMPARE(value("SELECT SUM([dAvere]) FROM [tblMovimentiCassa]").toDouble(), 382.0);
    QCOMPARE(value("SELECT [bFatturato] FROM [tblAcconti] WHERE [IDAcconto] = 3").toBool(), true);
}

// The document's collaborator goes with its cash movement and the movements of its down payments.
void tst_DocumentSave::collaboratorOnTheMovement()
{
    DocumentDraft d = invoice();
    d.collaborator = 2;
    d.downPayments << downPayment(0, 30, QStringLiteral("Nuovo"));
    DocumentSave save(db(), ini());
    QCOMPARE(save.save(d), DocumentSave::Result::Saved);
    QCOMPARE(value("SELECT [IDCollaboratore] FROM [tblDocumentiFiscali]").toInt(), 2);
    QCOMPARE(value("SELECT COUNT(*) FROM [tblMovimentiCassa] WHERE [IDUtente] = 2").toInt(), 2);
    QCOMPARE(value("SELECT COUNT(*) FROM [tblMovimentiCassa] WHERE [IDUtente] <> 2").toInt(), 0);
}

// Runs on a core application without a GUI. The moc file is included below because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_DocumentSave)
#include "tst_documentsave.moc"
