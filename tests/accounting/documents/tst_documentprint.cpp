// The print of a fiscal document read back from its PDF, as a patient reads it: documents of every type
// with mixed rates, discount, stamp duty and down payments printed through the window's Stampa and the
// shipped templates, and the figures on paper added up (lines total = net + VAT, the VAT per rate adding
// up to both, lines total - down payments - discount + stamp duty = amount due); the law's wordings. The
// stamp duty proposed to a new document by its type and its lines not subject to VAT.

#include "accounting/documents/DocumentPrint.h"
#include "accounting/documents/DocumentSave.h"
#include "accounting/documents/DocumentTotals.h"
#include "accounting/documents/ui/frmDocumentiFiscali.h"
#include "archive/ArchiveFixture.h"
#include "archive/VatRates.h"
#include "base/IniFile.h"
#include "base/Values.h"
#include "reports/PrintArchiveSupport.h"
#include "reports/ReportTestSupport.h"
#include "reports/driver/ReportDriver.h"
#include "ui/forms/ImageButton.h"
#include "ui/pickers/ListHelpers.h"
#include "core/testing/FixedClock.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QtTest>

using namespace accounting;

namespace {

// The seeded rates: 1 22 %, 2 10 %, 3 5 %, 4 4 %, 5 0 % exempt (art. 10), 6 0 % excluded (art. 15).
struct Line
{
    double total;
    int vatKey;
};

// "1.348,50" -> 134850.
Cents centsOf(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    return toCents(t.toDouble());
}

// The amount printed after `label` on its line of the page's text.
Cents printed(const QString &text, const QString &label, bool *found)
{
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("\\s+(-?[\\d.]+,\\d\\d) €"));
    const auto m = re.match(text);
    *found = m.hasMatch();
    return m.hasMatch() ? centsOf(m.captured(1)) : 0;
}

// The VAT rows of the summary: the lines after "Riepilogo IVA", left of the totals box, that hold a
// rate's name and two amounts.
struct PrintedVat
{
    QString label;
    Cents net = 0, vat = 0;
};

QList<PrintedVat> printedVatRows(const QString &text)
{
    QList<PrintedVat> rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    int start = -1;
    for (int i = 0; i < lines.size() && start < 0; ++i)
        if (lines[i].contains(QStringLiteral("Riepilogo IVA")))
            start = i + 1;
    if (start < 0)
        return rows;
    static const QRegularExpression row(QStringLiteral("^\\s*(\\S.*?)\\s+(-?[\\d.]+,\\d\\d)\\s+(-?[\\d.]+,\\d\\d)(\\s|$)"));
    static const QStringList rightLabels{"Totale righe", "di cui", "meno", "più", "Importo dovuto"};
    for (int i = start; i < lines.size() && i < start + 8; ++i) {
        QString left = lines[i];
        for (const QString &label : rightLabels) {
            const int at = left.indexOf(label);
            if (at >= 0)
                left = left.left(at);
        }
        const auto m = row.match(left);
        if (m.hasMatch())
            rows.append({m.captured(1).trimmed(), centsOf(m.captured(2)), centsOf(m.captured(3))});
    }
    return rows;
}

} // namespace

class tst_DocumentPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void init();
    void cleanup();
    void printedFiguresAddUp_data();
    void printedFiguresAddUp();
    void stampDutyProposed_data();
    void stampDutyProposed();
    void stampDutyFollowsTheNewDocument();
    void ratesToldApart();

private:
    Connection &db() { return m_fixture->db(); }
    void copyTemplates();

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    std::unique_ptr<core::FixedClock> m_clock;
};

void tst_DocumentPrint::init()
{
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    m_clock = std::make_unique<core::FixedClock>(QDateTime(QDate(2027, 1, 4), QTime(10, 0)));
    Connection &c = db();
    QVERIFY(c.execute("UPDATE [tblAzienda] SET [sCognomeRS] = 'Studio Dentistico Bianchi', [sPartitaIVA] = '01234567890', "
                      "[sCodiceFiscale] = 'BNCLRA70A41H501Q'"));
    QVERIFY(c.execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome], [sIndirizzo], "
                      "[sCap], [sCitta], [sProvincia], [sCodiceFiscale]) VALUES "
                      "(1, 1, 'Rossi', 'Mario', 'Via Po 1', '00100', 'Roma', 'RM', 'RSSMRA80A01H501U')"));
    copyTemplates();
}

void tst_DocumentPrint::cleanup()
{
    reports::setPreviewHandler({});
    m_clock.reset();
    m_boxes.reset();
    m_fixture.reset();
}

void tst_DocumentPrint::copyTemplates()
{
    const QString shipped = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/");
    QDir folder(m_fixture->folder());
    for (const char *sub : {"Reports", "REPORT/parti"})
        QVERIFY(folder.mkpath(QString::fromLatin1(sub)));
    for (const QString &file : QDir(shipped + "Reports").entryList({"*.lst"}, QDir::Files))
        QVERIFY(QFile::copy(shipped + "Reports/" + file, folder.filePath("Reports/" + file)));
    QVERIFY(QFile::copy(shipped + "REPORT/documenti_fiscali.lst", folder.filePath("REPORT/documenti_fiscali.lst")));
    for (const QString &file : QDir(shipped + "REPORT/parti").entryList(QDir::Files))
        QVERIFY(QFile::copy(shipped + "REPORT/parti/" + file, folder.filePath("REPORT/parti/" + file)));
}

void tst_DocumentPrint::printedFiguresAddUp_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<QList<double>>("downPayments");
    QTest::addColumn<bool>("forDownPayments");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("stampDuty");
    QTest::addColumn<QString>("due");
    QTest::addColumn<int>("vatRows");
    QTest::addColumn<QStringList>("wordings");

    const QString exempt = QStringLiteral("Prestazioni sanitarie esenti da IVA ai sensi dell'art. 10 n. 18 del D.P.R. 633/72");
    const QString stamp = QStringLiteral("Imposta di bollo assolta sull'originale");
    // The invoice of the practice day: 1.340,00 exempt and 8,50 at 22 % (6,97 net, 1,53 VAT), a down
    // payment of 200,00 and the stamp duty: 1.348,50 - 200,00 + 2,00 = 1.150,50.
    QTest::newRow("invoice, exempt and 22 %, down payment, stamp duty")
        << 1 << QList<Line>{{1250.0, 5}, {90.0, 5}, {8.5, 1}} << QList<double>{200.0} << false << 0.0 << 2.0 << "1.150,50" << 2
        << QStringList{"0 % Esente art. 10: " + exempt, stamp};
    QTest::newRow("invoice, three rates, discount, two down payments")
        << 1 << QList<Line>{{1000.0, 5}, {366.0, 1}, {110.0, 2}, {0.01, 1}} << QList<double>{100.0, 50.5} << false << 12.34
        << 2.0 << "1.315,17" << 3 << QStringList{"0 % Esente art. 10: " + exempt, stamp};
    QTest::newRow("receipt, exempt and excluded")
        << 3 << QList<Line>{{500.0, 5}, {25.0, 6}} << QList<double>{} << false << 0.0 << 2.0 << "527,00" << 2
        << QStringList{"0 % Esente art. 10: " + exempt, QStringLiteral("0 % Escluso art. 15: Spese anticipate"), stamp};
    QTest::newRow("receipt for down payments") << 3 << QList<Line>{} << QList<double>{100.0, 50.0} << true << 0.0 << 2.0
                                               << "152,00" << 1 << QStringList{stamp};
    QTest::newRow("quote, 22 % and 10 %, discount")
        << 2 << QList<Line>{{122.0, 1}, {110.0, 2}} << QList<double>{} << false << 12.0 << 0.0 << "220,00" << 2 << QStringList{};
    QTest::newRow("pro forma, exempt") << 4 << QList<Line>{{1200.0, 5}} << QList<double>{} << false << 0.0 << 0.0
                                       << "1.200,00" << 1 << QStringList{"0 % Esente art. 10: " + exempt};
    // Six rates on one order: the fifth slot holds the rates beyond the first four.
    QTest::newRow("supplier order, every rate")
        << 5 << QList<Line>{{12.2, 1}, {11.0, 2}, {10.5, 3}, {10.4, 4}, {10.0, 5}, {10.0, 6}} << QList<double>{} << false << 0.0
        << 0.0 << "64,10" << 5 << QStringList{"0 % Esente art. 10: " + exempt, QStringLiteral("0 % Escluso art. 15: Spese")};
    QTest::newRow("credit note, exempt and 22 %, stamp duty")
        << 7 << QList<Line>{{1250.0, 5}, {8.5, 1}} << QList<double>{} << false << 0.0 << 2.0 << "1.260,50" << 2
        << QStringList{"0 % Esente art. 10: " + exempt, stamp};
    QTest::newRow("supplier invoice, 22 %") << 6 << QList<Line>{{1464.0, 1}, {7.33, 1}} << QList<double>{} << false << 0.0
                                            << 0.0 << "1.471,33" << 1 << QStringList{};
}

void tst_DocumentPrint::printedFiguresAddUp()
{
    QFETCH(int, type);
    QFETCH(QList<Line>, lines);
    QFETCH(QList<double>, downPayments);
    QFETCH(bool, forDownPayments);
    QFETCH(double, discount);
    QFETCH(double, stampDuty);
    QFETCH(QString, due);
    QFETCH(int, vatRows);
    QFETCH(QStringList, wordings);

    static const QStringList typeNames{"", "Fattura", "Preventivo", "Ricevuta", "Fattura Proforma", "Ordine Fornitore",
                                       "Fattura Fornitore", "Nota di Credito"};
    DocumentDraft d;
    d.type = type;
    d.typeName = typeNames.value(type);
    d.number = 7;
    d.date = QDate(2027, 1, 4);
    d.holder = 1;
    d.paymentType = 3;
    d.discount = toCents(discount);
    d.stampDuty = toCents(stampDuty);
    d.forDownPayments = forDownPayments;
    for (const Line &l : lines) {
        DocumentLine line;
        line.values.description = QStringLiteral("Prestazione al %1").arg(l.vatKey);
        line.values.price = l.total;
        line.values.quantity = 1;
        line.values.total = l.total;
        line.values.vatKey = l.vatKey;
        d.lines << line;
    }
    int key = 0;
    for (double amount : downPayments) {
        ++key;
        QVERIFY(db().execute("INSERT INTO [tblAcconti] ([IDAcconto], [IDAnagrafica], [dtData], [IDTipoPagamento], [dImporto], "
                             "[sDescrizione], [IDDocumentoFiscale], [bFatturato], [IDPerAcconto]) VALUES (?, 1, '2026-12-20', 4, ?, "
                             "'Acconto', 0, False, 0)",
                             {key, amount}));
        DownPaymentValues p;
        p.key = key;
        p.date = QDate(2026, 12, 20);
        p.paymentTypeKey = 4;
        p.amount = amount;
        p.description = QStringLiteral("Acconto");
        d.downPayments << p;
    }
    if (type == 7) {
        // A credit note corrects a final receipt.
        QVERIFY(db().execute("INSERT INTO [tblDocumentiFiscali] ([IDDocumentoFiscale], [IDTipoDocumento], [lNumero], [dtData], "
                             "[IDIntestatario], [bDefinitivo]) VALUES (90, 3, 90, '2026-12-01', 1, True)"));
        d.reversed = 90;
    }
    DocumentSave save(db(), AppSettings.IniFile);
    QCOMPARE(save.save(d), DocumentSave::Result::Saved);

    const QString pdf = m_fixture->folder() + "/documento.pdf";
    QStringList templates;
    reports::setPreviewHandler([&](reports::ReportEngine &engine, const QString &file, QWidget *) {
        templates << QFileInfo(file).fileName();
        return engine.exportPdf(pdf);
    });
    frmDocumentiFiscali form;
    form.fnInit();
    form.resize(1000, 720);
    form.fnCallFindRecord(save.key());
    QTest::mouseClick(form.button("Stampa"), Qt::LeftButton);
    QCOMPARE(templates, QStringList{typeNames.value(type) + ".lst"});

    const QString text = reporttest::pdfText(pdf);
    const auto fail = [&text](const QString &what) { return (what + "\n" + text).toLocal8Bit(); };
    bool found = false;
    const Cents gross = printed(text, "Totale righe (IVA inclusa)", &found);
    QVERIFY2(found, fail("lines total").constData());
    const Cents net = printed(text, "di cui netto", &found);
    QVERIFY2(found, fail("net").constData());
    const Cents vat = printed(text, "di cui IVA", &found);
    QVERIFY2(found, fail("VAT").constData());
    const Cents settled = printed(text, "meno acconti versati", &found);
    QVERIFY2(found, fail("down payments").constData());
    const Cents off = printed(text, "meno sconto", &found);
    QVERIFY2(found, fail("discount").constData());
    const Cents stamp = printed(text, "più imposta di bollo", &found);
    QVERIFY2(found, fail("stamp duty").constData());
    // A credit note's amount is the one it gives back.
    const Cents owed = printed(text, type == 7 ? "Importo stornato" : "Importo dovuto", &found);
    QVERIFY2(found, fail("amount due").constData());

    // The box adds up, and is what the document holds.
    QCOMPARE(net + vat, gross);
    QCOMPARE(gross - settled - off + stamp, owed);
    QCOMPARE(owed, centsOf(due));
    QCOMPARE(stamp, toCents(stampDuty));
    QCOMPARE(off, toCents(discount));
    Cents linesTotal = 0;
    for (const Line &l : lines)
        linesTotal += toCents(l.total);
    for (double amount : downPayments)
        linesTotal += forDownPayments ? toCents(amount) : 0;
    QCOMPARE(gross, linesTotal);
    QCOMPARE(settled, forDownPayments ? 0 : [&] {
        Cents s = 0;
        for (double a : downPayments)
            s += toCents(a);
        return s;
    }());
    // The table's own total row is the lines' total too.
    QVERIFY2(text.contains(QRegularExpression("Totale righe\\s+" + QRegularExpression::escape(values::formatAmount(fromCents(gross))))),
             fail("table total").constData());

    // The VAT per rate adds up to the net and the VAT.
    const QList<PrintedVat> rows = printedVatRows(text);
    QCOMPARE(rows.size(), vatRows);
    Cents rowsNet = 0, rowsVat = 0;
    for (const PrintedVat &r : rows) {
        rowsNet += r.net;
        rowsVat += r.vat;
        QVERIFY2(r.label.contains(QRegularExpression("^\\d+ ?%")) || r.label == QLatin1String("Altre aliquote")
                     || r.label == QLatin1String("Senza aliquota IVA"),
                 fail(r.label).constData());
    }
    QCOMPARE(rowsNet, net);
    QCOMPARE(rowsVat, vat);

    // The wordings: exemption references of the 0 % rates used, the stamp duty's; the practice's VAT
    // number and tax code in the header; no line prints a bare 0 as its rate.
    const QHash<qint32, QString> labels = vatrates::labels(vatrates::readAll(db()));
    const QString flat = QString(text).replace(QRegularExpression("\\s+"), " ");
    for (const QString &wording : wordings)
        QVERIFY2(flat.contains(wording), fail(wording).constData());
    QCOMPARE(flat.contains(QStringLiteral("Imposta di bollo assolta")), stampDuty > 0);
    QVERIFY2(flat.contains("P.IVA 01234567890") && flat.contains("C.F. BNCLRA70A41H501Q"), fail("practice").constData());
    // The holder has no VAT number: its label is not printed alone.
    QCOMPARE(flat.count(QStringLiteral("P.IVA")), 1);
    for (const Line &l : lines) {
        const QString line = QStringLiteral("Prestazione al %1\\s+1,00\\s+[\\d.]+,\\d\\d\\s+").arg(l.vatKey);
        // pdftotext may drop the narrow blank before the per-cent sign.
        const QString rate = QRegularExpression::escape(labels.value(l.vatKey)).replace(QStringLiteral("\\ \\%"), QStringLiteral(" ?%"));
        QVERIFY2(text.contains(QRegularExpression(line + rate)),
                 fail("the rate of the line at " + labels.value(l.vatKey)).constData());
    }
}

void tst_DocumentPrint::stampDutyProposed_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<double>("proposed");
    QTest::newRow("invoice above the threshold") << 1 << QList<Line>{{77.48, 5}} << 77.47 << 2.0;
    QTest::newRow("invoice at the threshold") << 1 << QList<Line>{{77.47, 5}} << 77.47 << 0.0;
    QTest::newRow("exempt and excluded add up") << 1 << QList<Line>{{50.0, 5}, {30.0, 6}} << 77.47 << 2.0;
    QTest::newRow("lines at no rate count") << 3 << QList<Line>{{80.0, 0}, {0.5, 99}} << 77.47 << 2.0;
    QTest::newRow("taxed lines do not count") << 1 << QList<Line>{{1000.0, 1}, {70.0, 5}} << 77.47 << 0.0;
    QTest::newRow("receipt") << 3 << QList<Line>{{100.0, 5}} << 77.47 << 2.0;
    QTest::newRow("credit note") << 7 << QList<Line>{{100.0, 5}} << 77.47 << 2.0;
    QTest::newRow("quote") << 2 << QList<Line>{{100.0, 5}} << 77.47 << 0.0;
    QTest::newRow("pro forma") << 4 << QList<Line>{{100.0, 5}} << 77.47 << 0.0;
    QTest::newRow("supplier order") << 5 << QList<Line>{{100.0, 5}} << 77.47 << 0.0;
    QTest::newRow("supplier invoice") << 6 << QList<Line>{{100.0, 5}} << 77.47 << 0.0;
    QTest::newRow("threshold of the practice") << 1 << QList<Line>{{60.0, 5}} << 50.0 << 2.0;
}

void tst_DocumentPrint::stampDutyProposed()
{
    QFETCH(int, type);
    QFETCH(QList<Line>, lines);
    QFETCH(double, threshold);
    QFETCH(double, proposed);
    QList<TotalsLine> totals;
    for (const Line &l : lines)
        totals << TotalsLine{toCents(l.total), l.vatKey};
    const QHash<qint32, double> rates = readVatRates(db());
    QCOMPARE(proposedStampDuty(type, totals, rates, toCents(threshold), 200), toCents(proposed));
}

// In the window: proposed as the lines come, never on a quote, kept once the user types it; the
// threshold and the amount from the settings.
void tst_DocumentPrint::stampDutyFollowsTheNewDocument()
{
    frmDocumentiFiscali form;
    form.fnInit();
    form.resize(1000, 720);
    form.show();
    auto combo = [&form](const char *name) { return qobject_cast<QComboBox *>(form.fieldControl(name)); };
    auto field = [&form](const char *name) { return qobject_cast<QLineEdit *>(form.fieldControl(name)); };
    auto choose = [&](const char *name, int key) {
        QComboBox *c = combo(name);
        c->setCurrentIndex(fnIndexOfItemData(c, key));
        emit c->activated(c->currentIndex());
    };
    auto line = [](double total, int vatKey) {
        LineValues l;
        l.description = QStringLiteral("Riga");
        l.price = total;
        l.quantity = 1;
        l.total = total;
        l.vatKey = vatKey;
        return l;
    };
    fnWriteIni("FISCALI", "Bollo", "2,5", AppSettings.IniFile);
    QTest::mouseClick(form.button("Nuovo"), Qt::LeftButton);
    choose("cmbTipoDocumento", 1);
    choose("cmbIntestatario", 1);
    QCOMPARE(field("txtBollo")->text(), QStringLiteral("0"));
    QVERIFY(form.fnAddItem(line(50, 5)));
    QCOMPARE(field("txtBollo")->text(), QStringLiteral("0"));
    QVERIFY(form.fnAddItem(line(30, 6)));
    QCOMPARE(field("txtBollo")->text(), QStringLiteral("2,5"));
    QCOMPARE(field("txtImportoDovuto")->text(), QStringLiteral("82,5"));
    choose("cmbTipoDocumento", 2); // a quote carries none
    QCOMPARE(field("txtBollo")->text(), QStringLiteral("0"));
    choose("cmbTipoDocumento", 3);
    QCOMPARE(field("txtBollo")->text(), QStringLiteral("2,5"));
    // Typed by the user: kept whatever the lines do.
    field("txtBollo")->setText("0");
    emit field("txtBollo")->textEdited("0");
    QVERIFY(form.fnAddItem(line(100, 5)));
    QCOMPARE(field("txtBollo")->text(), QStringLiteral("0"));
    QCOMPARE(field("txtImportoDovuto")->text(), QStringLiteral("180"));
    // A practice's own threshold.
    m_boxes->enqueue(ui::AnswerYes);
    QTest::mouseClick(form.button("Annulla"), Qt::LeftButton);
    fnWriteIni("FISCALI", "Soglia Bollo", "200", AppSettings.IniFile);
    QTest::mouseClick(form.button("Nuovo"), Qt::LeftButton);
    choose("cmbTipoDocumento", 1);
    choose("cmbIntestatario", 1);
    QVERIFY(form.fnAddItem(line(150, 5)));
    QCOMPARE(field("txtBollo")->text(), QStringLiteral("0"));
    QVERIFY(form.fnAddItem(line(60, 5)));
    QCOMPARE(field("txtBollo")->text(), QStringLiteral("2,5"));
}

// The two 0 % rates by their names; every other rate by its percentage alone while it has it alone.
void tst_DocumentPrint::ratesToldApart()
{
    QList<vatrates::VatRate> rates = vatrates::readAll(db());
    QHash<qint32, QString> labels = vatrates::labels(rates);
    QCOMPARE(labels.value(1), QStringLiteral("22 %"));
    QCOMPARE(labels.value(4), QStringLiteral("4 %"));
    QCOMPARE(labels.value(5), QStringLiteral("0 % Esente art. 10"));
    QCOMPARE(labels.value(6), QStringLiteral("0 % Escluso art. 15"));
    QVERIFY(db().execute("INSERT INTO [tblAliquoteIVA] ([IDAliquotaIVA], [sDescrizione], [dPercentuale]) VALUES (7, 'Agevolata', 10)"));
    labels = vatrates::labels(vatrates::readAll(db()));
    QCOMPARE(labels.value(2), QStringLiteral("10 % IVA ridotta 10%"));
    QCOMPARE(labels.value(7), QStringLiteral("10 % Agevolata"));
    QCOMPARE(labels.value(1), QStringLiteral("22 %"));
}

QTEST_MAIN(tst_DocumentPrint)
#include "tst_documentprint.moc"
