// The report engine without windows: value formats, the print loop, pagination, totals,
// cancelling, errors and the PDF it writes.

#include "ReportTestSupport.h"

#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportLayouter.h"
#include "reports/engine/ReportTemplate.h"
#include "reports/engine/ReportValue.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

using namespace reports;
using namespace reporttest;

// Runs the report engine through whole print jobs and through its smaller parts, and checks the
// returned codes, the laid-out document and the text of the PDF written. A case usually takes the
// JSON of listTemplate, changes it where needed, saves it with writeTemplate and hands the path to
// printList, which drives the job and gathers its results. The slots ending in _data supply the
// rows for the slot of the same name. All cases share one temporary folder and a process-wide
// dialog hook that keeps windows away; the cancel case lifts that hook for a while and has to put
// it back.
class TestReportEngine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void formatValue_data();
    void formatValue();
    void expression_data();
    void expression();
    void pagination_data();
    void pagination();
    void automaticLinesFillThePage();
    void nullTextPrintsEmpty();
    void headerVariablesAndTotals();
    void totalsThatDoNotFitGoOnANewPage();
    void cancelLeavesNothing_data();
    void cancelLeavesNothing();
    void templateErrors_data();
    void templateErrors();
    void callsOutOfOrder();
    void pictureFromVariable();
    void shippedVatTemplatePrints();

private:
    // Cases that leave the name out share prova.lst, so a case that needs its own file must pass a
    // name.
    QString writeTemplate(const QJsonObject &o, const QString &name = "prova.lst");
    // Holds the templates, pictures and PDFs of all cases; QTemporaryDir deletes it with its
    // contents when the test object goes.
    QTemporaryDir m_dir;
    // Fixed to Italian so that the expected decimal commas, month names and time separators do not
    // depend on the language of the machine running the test.
    QLocale m_it{QLocale::Italian, QLocale::Italy};
};

void TestReportEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ReportEngine::setDialogHook([](QDialog *) {});
    // Printed as in a practice in Italy, whose clocks skip an hour in spring: a day number is a day and
    // a time, never shifted by the workstation's time zone.
    qputenv("TZ", "Europe/Rome");
    tzset();
}

QString TestReportEngine::writeTemplate(const QJsonObject &o, const QString &name)
{
    const QString path = m_dir.filePath(name);
    writeJson(path, o);
    return path;
}

void TestReportEngine::formatValue_data()
{
    QTest::addColumn<QString>("contents");
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    QTest::newRow("number by type, integral") << "1234" << LL_NUMERIC << "" << "1234";
    QTest::newRow("number by type, decimals") << "22.5" << LL_NUMERIC << "" << "22,5";
    QTest::newRow("number N2 thousands") << "1234567.5" << LL_NUMERIC << "N2" << "1.234.567,50";
    QTest::newRow("number F1 no thousands") << "1234.56" << LL_NUMERIC << "F1" << "1234,6";
    QTest::newRow("Italian number text") << "1.234,5" << LL_NUMERIC << "N2" << "1.234,50";
    QTest::newRow("currency text with N2") << "12,3" << LL_TEXT << "N2" << "12,30";
    QTest::newRow("non-number text with N2") << "n.d." << LL_TEXT << "N2" << "n.d.";
    QTest::newRow("empty number") << "" << LL_NUMERIC << "N2" << "";
    QTest::newRow("date by type") << "45000" << LL_DATE << "" << "15/03/2023";
    QTest::newRow("date and time by type") << "45000.5" << LL_DATE << "" << "15/03/2023 12.00";
    QTest::newRow("date with pattern") << "45000" << LL_DATE << "D:d MMMM yyyy" << "15 marzo 2023";
    QTest::newRow("time of a date") << "45000.75" << LL_DATE << "T" << "18.00";
    QTest::newRow("day zero") << "0" << LL_DATE << "" << "30/12/1899";
    QTest::newRow("day before day zero") << "-1.25" << LL_DATE << "" << "28/12/1899 18.00";
    QTest::newRow("time in the hour the clocks skip") << "45382.1041666667" << LL_DATE << "DT" << "31/03/2024 02.30";
    QTest::newRow("last second rounds to the next day") << "45000.999999999" << LL_DATE << "" << "16/03/2023";
    QTest::newRow("empty date") << "" << LL_DATE << "" << "";
    QTest::newRow("yes") << "True" << LL_BOOLEAN << "" << "Sì";
    QTest::newRow("yes as -1") << "-1" << LL_BOOLEAN << "" << "Sì";
    QTest::newRow("no") << "False" << LL_BOOLEAN << "" << "No";
    QTest::newRow("yes/no own texts") << "0" << LL_BOOLEAN << "B:X/-" << "-";
    QTest::newRow("text as passed") << "Rossi & C." << LL_TEXT << "" << "Rossi & C.";
    QTest::newRow("unknown type is text") << "007" << quint32(0x1234) << "" << "007";
}

void TestReportEngine::formatValue()
{
    QFETCH(QString, contents);
    QFETCH(quint32, type);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    // The namespace has to be written out: inside this class the plain name finds the test slot,
    // which hides the engine's function.
    QCOMPARE(reports::formatValue(ReportValue{contents, type}, format, m_it), expected);
}

void TestReportEngine::expression_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    QTest::newRow("single field") << "{ANA_CognomeRS}" << "Rossi";
    QTest::newRow("joined fields") << "{ANA_CognomeRS} {ANA_Nome}" << "Rossi Mario";
    // The space between the placeholders would be left at the start of the text when the postal
    // code is empty; it is dropped with the empty value.
    QTest::newRow("empty value leaves no spaces") << "{ANA_Cap} {ANA_Citta}" << "Roma";
    QTest::newRow("names without letter case") << "{ana_cognomers}" << "Rossi";
    // The part after the bar is a format for this placeholder alone: 1500 becomes 1.500,00 and the
    // literal text after the brace follows unchanged.
    QTest::newRow("own format") << "{ANA_Saldo|N2} €" << "1.500,00 €";
    QTest::newRow("unknown name prints empty") << "{ANA_Nessuno}" << "";
    QTest::newRow("literal only") << "Elenco pazienti" << "Elenco pazienti";
    // A brace with no closing partner is printed as typed, so an unfinished expression still gives
    // a text.
    QTest::newRow("unclosed brace is text") << "a {b" << "a {b";
    QTest::newRow("current page") << "Pagina {LL_Page}" << "Pagina 4";
    // Square brackets make a group that is printed without its brackets when a placeholder in it
    // has a value, and dropped with its fixed text when it has none.
    QTest::newRow("optional group with a value") << "[Tel. {ANA_Nome}] x" << "Tel. Mario x";
    QTest::newRow("optional group without a value") << "[C.a.p. {ANA_Cap}] [Città {ANA_Citta}]" << "Città Roma";
    // Both an empty value and an unknown name empty a group, and the three spaces between the two
    // dropped groups go as well.
    QTest::newRow("every group empty") << "[Tel. {ANA_Cap}]   [Fax {ANA_Nessuno}]" << "";
    QTest::newRow("brackets without placeholder print") << "[x] {ANA_Citta}" << "[x] Roma";
}

void TestReportEngine::expression()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    ValueMap values;
    // The map's keys are in lower case while the expressions write ANA_Nome and the like; a key
    // inserted here in mixed case would not match that convention.
    values.insert("ana_cognomers", {"Rossi", LL_TEXT});
    values.insert("ana_nome", {"Mario", LL_TEXT});
    // Defined but empty, unlike ANA_Nessuno, which is not in the map at all. The cases above need
    // both.
    values.insert("ana_cap", {"", LL_TEXT});
    values.insert("ana_citta", {"Roma", LL_TEXT});
    values.insert("ana_saldo", {"1500", LL_NUMERIC});
    Expression::Context ctx;
    ctx.page = 4;
    ctx.locale = m_it;
    // The scope takes two maps; the second is null here, so the names are looked up in this one
    // map.
    QCOMPARE(Expression(source).evaluate(ValueScope{&values, nullptr}, ctx), expected);
}

void TestReportEngine::pagination_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pages");
    // Pages are the rows divided by the lines, rounded up: 25 rows at 10 lines fill two pages and
    // put 5 rows on a third.
    QTest::newRow("25 rows, 10 lines") << 25 << 10 << 3;
    // An exact multiple must not leave an empty page behind: 20 rows at 10 lines end on page 2.
    QTest::newRow("20 rows, 10 lines") << 20 << 10 << 2;
    QTest::newRow("one row") << 1 << 10 << 1;
    // A job without rows still gives one page, which carries the page header.
    QTest::newRow("no rows") << 0 << 10 << 1;
}

void TestReportEngine::pagination()
{
    QFETCH(int, rows);
    QFETCH(int, lines);
    QFETCH(int, pages);
    const QString file = writeTemplate(listTemplate(lines));
    // The row count in the name gives each case its own PDF, so a file left by another case cannot
    // satisfy the checks.
    const QString pdf = m_dir.filePath(QStringLiteral("pag_%1.pdf").arg(rows));
    ReportEngine e;
    e.setExportFile(pdf);
    const PrintResult r = printList(e, file, vatRows(rows), LL_PRINT_FILE);
    QCOMPARE(r.start, LL_OK);
    QCOMPARE(r.itemsPerTable, lines);
    QCOMPARE(r.fieldsEnd, LL_OK);
    QCOMPARE(r.end, LL_OK);
    QCOMPARE(pdfPages(pdf), pages);
    // With no rows there is no last row to look for, and the page count reported by the loop is
    // left out too.
    if (rows > 0) {
        QCOMPARE(r.pages, pages);
        const QString last = pdfText(pdf, pages);
        // arg() replaces both %1 markers with the same number, giving for example "Pagina 3 di 3".
        // The total is right although it is known only after all rows are laid out.
        QVERIFY2(last.contains(QStringLiteral("Pagina %1 di %1").arg(pages)), qPrintable(last));
        QVERIFY(last.contains(QStringLiteral("A%1").arg(rows)));
    }
    // Every row is printed exactly once, in order, and the first page begins with the first.
    const QString all = pdfText(pdf);
    // The word boundaries matter: without them A1 would also be found inside A10 to A19 and the
    // count would be wrong.
    for (int i = 1; i <= rows; ++i)
        QCOMPARE(all.count(QRegularExpression(QStringLiteral("\\bA%1\\b").arg(i))), 1);
    QVERIFY(pdfText(pdf, 1).contains("Studio Dentistico Rossi"));
}

void TestReportEngine::automaticLinesFillThePage()
{
    // Zero lines asks the template to work out the number of rows from the space between the
    // table's top and bottom.
    const QString file = writeTemplate(listTemplate(0), "auto.lst");
    ReportTemplate tpl;
    QCOMPARE(ReportTemplate::load(file, &tpl), LL_OK);
    const int n = tpl.itemsPerTable();
    QVERIFY(n > 30);
    // The last row of a full page still lies above the footer.
    QVERIFY(tpl.tableTop() + tpl.table.headerHeight + n * tpl.table.rowHeight <= tpl.tableBottom());

    ReportEngine e;
    // Tests both sides of the page limit with one engine: 2n rows fill two pages to the last line,
    // and one row more needs a third.
    for (const auto &[rows, pages] : {std::pair{2 * n, 2}, std::pair{2 * n + 1, 3}}) {
        const QString pdf = m_dir.filePath(QStringLiteral("auto_%1.pdf").arg(rows));
        e.setExportFile(pdf);
        const PrintResult r = printList(e, file, vatRows(rows), LL_PRINT_FILE);
        QCOMPARE(r.itemsPerTable, n);
        QCOMPARE(r.pages, pages);
        QCOMPARE(pdfPages(pdf), pages);
    }
}

void TestReportEngine::nullTextPrintsEmpty()
{
    const QString file = writeTemplate(listTemplate(10), "null.lst");
    const QString pdf = m_dir.filePath("null.pdf");
    QList<Row> rows = vatRows(3);
    // Row and column count from zero: this is the description in the row with code A2. The test
    // expects the row itself to stay, with the code and percentage in place.
    rows[1][1].contents = QString();   // the second description is null: the driver passes an empty text
    ReportEngine e;
    e.setExportFile(pdf);
    QCOMPARE(printList(e, file, rows, LL_PRINT_FILE).end, LL_OK);
    const QString text = pdfText(pdf);
    QCOMPARE(text.count("Aliquota numero 1"), 1);
    QCOMPARE(text.count("Aliquota numero 2"), 0);
    QCOMPARE(text.count("Aliquota numero 3"), 1);
    // Picks the text line holding the code A2. If no line matches, value(0) gives an empty string
    // and the check below fails instead of reading past the list.
    const QString line2 = text.split('\n').filter(QRegularExpression("\\bA2\\b")).value(0);
    QVERIFY2(line2.contains("1,00") && !line2.contains("Aliquota"), qPrintable(line2));
}

void TestReportEngine::headerVariablesAndTotals()
{
    QJsonObject t = listTemplate(10);
    // Qt's JSON getters return copies, so a change deep inside is lost unless each level is stored
    // back: the column into the array, the array into the table, the table into the template.
    QJsonObject table = t["table"].toObject();
    QJsonArray cols = table["columns"].toArray();
    QJsonObject pct = cols[2].toObject();
    pct["total"] = "sum";
    cols[2] = pct;
    table["columns"] = cols;
    table["totalsLabel"] = "Totale generale";
    t["table"] = table;
    const QString file = writeTemplate(t, "totals.lst");
    const QString pdf = m_dir.filePath("totals.pdf");
    ReportEngine e;
    e.setExportFile(pdf);
    // 0,5 + 1 + ... + 7,5 over 15 rows = 60; spread on two pages, the total on the last one only.
    const PrintResult r = printList(e, file, vatRows(15), LL_PRINT_FILE);
    QCOMPARE(r.end, LL_OK);
    QCOMPARE(pdfPages(pdf), 2);
    // The first page ends after 10 rows with the sum unfinished, so no totals line may appear
    // there.
    QVERIFY(!pdfText(pdf, 1).contains("Totale generale"));
    const QString last = pdfText(pdf, 2);
    const QString totals = last.split('\n').filter("Totale generale").value(0);
    QVERIFY2(totals.contains("60,00"), qPrintable(last));
    // Variables of the header and footer are printed again on both pages, and the page number
    // moves on while the total of pages stays 2.
    for (int p = 1; p <= 2; ++p) {
        const QString page = pdfText(pdf, p);
        QVERIFY(page.contains("Data 15/03/2023 - Clinora 5"));
        QVERIFY(page.contains(QStringLiteral("Pagina %1 di 2").arg(p)));
    }
}

void TestReportEngine::totalsThatDoNotFitGoOnANewPage()
{
    QJsonObject t = listTemplate(0);
    QJsonObject table = t["table"].toObject();
    QJsonArray cols = table["columns"].toArray();
    QJsonObject pct = cols[2].toObject();
    pct["total"] = "sum";
    cols[2] = pct;
    table["columns"] = cols;
    // With the reserve off, the number of rows per page is worked out without keeping space for
    // the totals line, which makes a full last page possible.
    table["reserveTotals"] = false;
    t["table"] = table;
    const QString file = writeTemplate(t, "spill.lst");
    ReportTemplate tpl;
    QCOMPARE(ReportTemplate::load(file, &tpl), LL_OK);
    const int n = tpl.itemsPerTable();
    // Fill exactly the pages whose last row leaves no room for the totals.
    QVERIFY(tpl.tableTop() + tpl.table.headerHeight + n * tpl.table.rowHeight + tpl.table.totalsHeight
            > tpl.tableBottom());
    const QString pdf = m_dir.filePath("spill.pdf");
    ReportEngine e;
    e.setExportFile(pdf);
    // The 2n rows fill two pages completely, so the end of the fields has to be repeated once on a
    // new page. The third page then has the totals and no rows.
    const PrintResult r = printList(e, file, vatRows(2 * n), LL_PRINT_FILE);
    QCOMPARE(r.fieldsEndRepeats, 1);
    QCOMPARE(r.fieldsEnd, LL_OK);
    QCOMPARE(pdfPages(pdf), 3);
    QVERIFY(pdfText(pdf, 3).contains("Totale"));
    QVERIFY(!pdfText(pdf, 2).contains("Totale"));
}

void TestReportEngine::cancelLeavesNothing_data()
{
    QTest::addColumn<bool>("throughBox");
    QTest::newRow("cancel() slot") << false;
    QTest::newRow("progress box button") << true;
}

void TestReportEngine::cancelLeavesNothing()
{
    QFETCH(bool, throughBox);
    const QString file = writeTemplate(listTemplate(10), "cancel.lst");
    const QString pdf = m_dir.filePath("cancel.pdf");
    // Each case ends with a normal job that writes this same file, so without the removal the
    // second case would start with a PDF already there.
    QFile::remove(pdf);
    if (throughBox)
        ReportEngine::setDialogHook({});   // the real progress box
    ReportEngine e;
    e.setExportFile(pdf);
    bool boxSeen = false;
    // Row 20 of 40 comes after at least one full page of 10 lines, so there is finished work for
    // the cancel to throw away.
    const PrintResult r = printList(e, file, vatRows(40), LL_PRINT_FILE, [&](int row) {
        if (row != 20)
            return;
        if (!throughBox) {
            e.cancel();
            return;
        }
        // The engine does not hand out its progress box, so it is looked for among the
        // application's top-level windows and its button pressed as a user would.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QProgressDialog *>(w)) {
                boxSeen = box->objectName() == "frmProgressoStampa";
                if (auto *button = box->findChild<QPushButton *>())
                    button->click();
            }
    });
    // Put back before the first check: a failing QCOMPARE leaves the function at once, and the
    // cases after it would then open real dialogs.
    ReportEngine::setDialogHook([](QDialog *) {});
    QVERIFY(!throughBox || boxSeen);
    QCOMPARE(r.fieldsEnd, LL_ERR_USER_ABORTED);
    // The job must still be closed after a cancel, and closing it succeeds; the cancel itself is
    // reported by the end of the fields.
    QCOMPARE(r.end, LL_OK);
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(!e.document());
    QCOMPARE(e.LlPreviewDisplay(file, QString(), nullptr), LL_ERR_NO_PREVIEW);

    // The next job runs normally.
    QCOMPARE(printList(e, file, vatRows(5), LL_PRINT_FILE).end, LL_OK);
    // The same engine, with its export file still set, writes a complete PDF: nothing of the
    // cancelled state carries over to the next job.
    QCOMPARE(pdfPages(pdf), 1);
}

void TestReportEngine::templateErrors_data()
{
    QTest::addColumn<QByteArray>("contents");   // empty = no file at all
    QTest::addColumn<int>("projectType");
    QTest::addColumn<int>("destination");
    QTest::addColumn<int>("expected");
    const QByteArray good = QJsonDocument(listTemplate()).toJson();
    QTest::newRow("missing file") << QByteArray() << 2 << LL_PRINT_PREVIEW << LL_ERR_FILE_NOT_FOUND;
    QTest::newRow("not JSON") << QByteArray("[Aliquote]\nTitolo=1") << 2 << LL_PRINT_PREVIEW << LL_ERR_BAD_TEMPLATE;
    // Half of a good template is broken JSON, the state a file is in when writing it was
    // interrupted.
    QTest::newRow("cut short") << good.left(good.size() / 2) << 2 << LL_PRINT_PREVIEW << LL_ERR_BAD_TEMPLATE;
    // Valid JSON is not enough: without the format entry the file is not taken for a template.
    QTest::newRow("JSON of another kind") << QByteArray("{\"a\":1}") << 2 << LL_PRINT_PREVIEW << LL_ERR_BAD_TEMPLATE;
    QTest::newRow("no columns") << QByteArray(R"({"format":"clinora-report","table":{}})") << 2 << LL_PRINT_PREVIEW
                                << LL_ERR_BAD_TEMPLATE;
    // The column is complete apart from its total; a name the engine does not know makes the whole
    // template fail instead of being ignored.
    QTest::newRow("unknown total")
        << QByteArray(R"({"format":"clinora-report","table":{"columns":[{"expression":"{A}","total":"avg"}]}})") << 2
        << LL_PRINT_PREVIEW << LL_ERR_BAD_TEMPLATE;
    QTest::newRow("table with no room")
        << QByteArray(R"({"format":"clinora-report","header":{"height":300},"table":{"columns":[]}})") << 2
        << LL_PRINT_PREVIEW << LL_ERR_BAD_TEMPLATE;
    // From here on the template is good, so the error can come only from the argument changed in
    // the row.
    QTest::newRow("label project") << good << 1 << LL_PRINT_PREVIEW << LL_ERR_BAD_PROJECT_TYPE;
    QTest::newRow("unknown destination") << good << 2 << 7 << LL_ERR_PARAMETER;
}

void TestReportEngine::templateErrors()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, projectType);
    QFETCH(int, destination);
    QFETCH(int, expected);
    // The data tag in the name gives each row its own file; for the missing file the path is
    // therefore one that nothing has written.
    const QString file = m_dir.filePath(QStringLiteral("err_%1.lst").arg(QTest::currentDataTag()));
    if (!contents.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    ReportEngine e;
    QCOMPARE(e.LlPrintWithBoxStart(projectType, file, destination, LL_BOXTYPE_NONE, nullptr, "Stampa"), expected);
    QVERIFY(!e.isPrinting());
    // An unknown code such as -12345 gets a general text, so a different answer shows that the
    // expected code has a message of its own.
    QVERIFY(errorText(expected) != errorText(-12345));
    // A failed start leaves no job open, so the next call is answered as if no start had been
    // made.
    QCOMPARE(e.LlPrint(), LL_ERR_BAD_JOB);
}

void TestReportEngine::callsOutOfOrder()
{
    const QString file = writeTemplate(listTemplate(10), "order.lst");
    ReportEngine e;
    // Before a start, the calls of the print loop answer with an error code and change nothing
    // that would hinder the start below.
    QCOMPARE(e.LlPrintGetItemsPerTable(), LL_ERR_BAD_JOB);
    QCOMPARE(e.LlPrintFields(), LL_ERR_BAD_JOB);
    QCOMPARE(e.LlPrintFieldsEnd(), LL_ERR_BAD_JOB);
    QCOMPARE(e.LlPrintEnd(0), LL_ERR_BAD_JOB);
    QCOMPARE(e.exportPdf(m_dir.filePath("none.pdf")), LL_ERR_NO_PREVIEW);
    QCOMPARE(e.LlPrintWithBoxStart(2, file, LL_PRINT_PREVIEW, LL_BOXTYPE_NONE, nullptr, "Stampa"), LL_OK);
    // The refused second start and the refused designer leave the first job open; the row and the
    // end below still belong to it.
    QCOMPARE(e.LlPrintWithBoxStart(2, file, LL_PRINT_PREVIEW, LL_BOXTYPE_NONE, nullptr, "Stampa"),
             LL_ERR_ALREADY_PRINTING);
    QCOMPARE(e.LlDefineLayout(nullptr, "Designer", 2, file), LL_ERR_ALREADY_PRINTING);
    // Rows without a first LlPrint begin the page themselves.
    e.LlDefineFieldExt("ALI_Codice", "X1", LL_TEXT);
    QCOMPARE(e.LlPrintFields(), LL_OK);
    QCOMPARE(e.LlPrintEnd(0), LL_OK);
    QCOMPARE(e.document()->pageCount(), 1);
    // A destination of file needs the file name first.
    ReportEngine f;
    // This engine has had no setExportFile call, and the missing name is already reported at the
    // start, before a row is passed.
    QCOMPARE(f.LlPrintWithBoxStart(2, file, LL_PRINT_FILE, LL_BOXTYPE_NONE, nullptr, "Stampa"), LL_ERR_PARAMETER);
    // An unwritable PDF path is reported, not ignored.
    QCOMPARE(e.exportPdf(m_dir.filePath("no/such/dir/x.pdf")), LL_ERR_EXPORT);
}

void TestReportEngine::pictureFromVariable()
{
    // Twice as wide as high, so that fitting it into the square box of 30 by 30 mm has to shrink
    // the height to 15 mm.
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(QColor(0x20, 0x60, 0xa0));
    QVERIFY(logo.save(m_dir.filePath("logo.png")));
    QJsonObject t = listTemplate(10);
    QJsonObject header = t["header"].toObject();
    QJsonArray objs = header["objects"].toArray();
    objs.append(QJsonObject{{"type", "picture"}, {"x", 150}, {"y", 0}, {"w", 30}, {"h", 30}, {"file", "{INT_Logo}"}});
    // A picture that cannot be found is left out and the job goes on; this is why one image, not
    // two, is expected below.
    objs.append(QJsonObject{{"type", "picture"}, {"x", 0}, {"y", 0}, {"w", 30}, {"h", 30}, {"file", "missing.png"}});
    header["objects"] = objs;
    t["header"] = header;
    const QString file = writeTemplate(t, "logo.lst");
    ReportEngine e;
    e.LlDefineVariableExt("INT_Logo", "logo.png", LL_TEXT);   // relative to the template's folder
    QCOMPARE(e.LlPrintWithBoxStart(2, file, LL_PRINT_PREVIEW, LL_BOXTYPE_NONE, nullptr, "Stampa"), LL_OK);
    QCOMPARE(e.LlPrint(), LL_OK);
    QCOMPARE(e.LlPrintEnd(0), LL_OK);
    const auto doc = e.document();
    QCOMPARE(doc->images.size(), 1);
    int images = 0;
    for (const PageOp &op : doc->pages[0].ops)
        if (op.kind == PageOp::Image) {
            ++images;
            // Kept in proportion: 30 mm wide, 15 mm high.
            QCOMPARE(qRound(op.rect.width()), 30);
            QCOMPARE(qRound(op.rect.height()), 15);
        }
    QCOMPARE(images, 1);
    const QImage page = doc->renderImage(0, 50);
    // The sums are millimetres on the page: 15 and 12 lead to the header's origin, 150 is the
    // object's x, and the rest goes to about the middle of the picture. At 50 dots per inch, 180
    // mm gives pixel 354 and 19 mm gives pixel 37.
    const QPoint inLogo(qRound((15 + 150 + 15) * 50 / 25.4), qRound((12 + 7) * 50 / 25.4));
    // The limits leave room for scaling: the fill has blue 160 and red 32, while white paper has
    // 255 for both and fails on red.
    QCOMPARE(page.pixelColor(inLogo).blue() > 120 && page.pixelColor(inLogo).red() < 80, true);
}

void TestReportEngine::shippedVatTemplatePrints()
{
    // Read from the source tree, so an edit to the shipped template that breaks loading or changes
    // its columns shows up here.
    const QString file = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/REPORT/aliquote_iva.lst");
    ReportTemplate tpl;
    QCOMPARE(ReportTemplate::load(file, &tpl), LL_OK);
    QCOMPARE(tpl.table.columns.size(), 3);
    const QString pdf = m_dir.filePath("aliquote.pdf");
    ReportEngine e;
    e.setExportFile(pdf);
    QList<Row> rows;
    const QStringList names{"Esente art. 10", "Ridotta", "Ridotta", "Ordinaria"};
    const QStringList pct{"0", "4", "10", "22"};
    for (int i = 0; i < 4; ++i)
        rows.append(Row{{"Codice", QString::number(i + 1)}, {"Descrizione", names[i]}, {"Percentuale", pct[i], LL_NUMERIC}});
    QCOMPARE(printList(e, file, rows, LL_PRINT_FILE).end, LL_OK);
    const QString text = pdfText(pdf);
    QVERIFY(text.contains("Studio Dentistico Rossi"));
    QVERIFY(text.contains("Aliquote I.V.A."));
    // By type alone 22 would print without decimals, so the two zeros come from the format in the
    // template's column.
    QVERIFY(text.contains("22,00"));
    QVERIFY(text.contains("Pagina 1 di 1"));
    // The totals line counts the rows rather than adding up a column: four rows give 4.
    QVERIFY(text.split('\n').filter("N. aliquote").value(0).contains(" 4"));
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
