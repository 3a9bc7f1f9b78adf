// What document prints need from the report engine: band parts shared by reference (the practice
// header kept once), text cells that wrap, a band on the last page only (the document's totals), and
// groups with their own header and total row.

#include "ReportTestSupport.h"

#include "reports/engine/ReportDesigner.h"
#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportEngine.h"
#include "reports/engine/ReportTemplate.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace reports;
using namespace reporttest;

namespace {

// Texts come in the order of the page's operations, which the group test relies on. A page number
// out of range gives an empty list.
QStringList pageTexts(const ReportDocument &doc, int page)
{
    QStringList t;
    for (const PageOp &op : doc.pages.value(page).ops)
        if (op.kind == PageOp::Text)
            t.append(op.text);
    return t;
}

// The text's operation on `page`, a pointer into the document itself (never into a copy of the page).
const PageOp *findText(const ReportDocument &doc, int page, const QString &text)
{
    if (page < 0 || page >= doc.pages.size())
        return nullptr;
    for (const PageOp &op : doc.pages.at(page).ops)
        if (op.kind == PageOp::Text && op.text == text)
            return &op;
    return nullptr;
}

// The height is fixed at 6. The two flags are written only when asked for, so a plain object has
// neither key in its JSON.
QJsonObject textObject(double x, double y, double w, const QString &text, bool stretch = false, bool right = false)
{
    QJsonObject o{{"type", "text"}, {"x", x}, {"y", y}, {"w", w}, {"h", 6}, {"text", text}};
    if (stretch)
        o["stretch"] = true;
    if (right)
        o["anchorRight"] = true;
    return o;
}

// A file that cannot be read or parsed gives an empty object, so the comparisons on its keys fail
// rather than the read itself.
QJsonObject readJson(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

class TestDocumentReports : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sharedPartPrintsInEveryTemplate();
    void missingPartIsAnError();
    void designerSavesThePartByReference();
    void longTextsWrapAndTheRowGrows();
    void lastPageBandOnlyOnTheLastPage_data();
    void lastPageBandOnlyOnTheLastPage();
    void groupsHaveTheirHeaderAndTotal();
    void shippedMunicipalityListWrapsLongNames();
    void shippedInvoiceTotalsOnTheLastPageOnly();
    void titleReadsThePrintsValues();

private:
    // Called with its defaults it writes the same part file again, so a second call with another
    // practice text changes a part that templates already refer to.
    QString writePart(const QString &name = QStringLiteral("parti/intestazione.json"),
                      const QString &practice = QStringLiteral("{INT_CognomeRS}"));
    QString writeTemplate(const QString &name, const QJsonObject &tpl);
    QJsonObject withPart(QJsonObject tpl, const QString &partFile);

    // Assigning a new folder in init() deletes the one of the previous test, with all files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDocumentReports::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A hook that does nothing is the starting state; designerSavesThePartByReference() installs
    // its own over it.
    ReportEngine::setDialogHook([](QDialog *) {});
}

// The hook is static and outlives a test, while a test's lambda may hold references to that test's
// locals. Clearing it here keeps it from being called after they are gone.
void TestDocumentReports::cleanup() { ReportEngine::setDialogHook({}); }

QString TestDocumentReports::writePart(const QString &name, const QString &practice)
{
    const QString path = m_dir->filePath(name);
    // QFile does not create folders, and the name may contain one, as in
    // "parti/intestazione.json".
    QDir().mkpath(QFileInfo(path).path());
    // The part is laid out for a width of 180: the first text takes 130 and may stretch, the
    // second takes the last 50 and is anchored to the right edge. Together they use the heights 0
    // to 12.
    writeJson(path, QJsonObject{{"format", "clinora-report-part"},
                                {"width", 180},
                                {"objects", QJsonArray{textObject(0, 0, 130, practice, true),
                                                       textObject(130, 6, 50, "{INT_AppTitle}", false, true)}}});
    return path;
}

// The name may hold a subfolder, as "Reports/Fattura.lst" does. The full path is returned, ready
// for printList().
QString TestDocumentReports::writeTemplate(const QString &name, const QJsonObject &tpl)
{
    const QString path = m_dir->filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    writeJson(path, tpl);
    return path;
}

QJsonObject TestDocumentReports::withPart(QJsonObject tpl, const QString &partFile)
{
    // This replaces the whole header of listTemplate(), so the practice name can reach the page
    // through the part alone. The template's own text starts at 14, below the part's texts, which
    // end at 12.
    QJsonObject header{{"height", 26},
                       {"part", QJsonObject{{"file", partFile}}},
                       {"objects", QJsonArray{textObject(0, 14, 180, "Titolo proprio")}}};
    tpl["header"] = header;
    return tpl;
}

// One part, placed by a portrait and a landscape template (and one in another folder): each prints it
// at its own width, and a change to the part shows in every print.
void TestDocumentReports::sharedPartPrintsInEveryTemplate()
{
    writePart();
    QJsonObject landscape = withPart(listTemplate(10), "parti/intestazione.json");
    landscape["page"] = QJsonObject{{"size", "A4"}, {"orientation", "landscape"}};
    // The third template lives in Reports and reaches the same file through "../parti", so the
    // reference must be resolved from the template's own folder.
    const QStringList files{writeTemplate("verticale.lst", withPart(listTemplate(10), "parti/intestazione.json")),
                            writeTemplate("orizzontale.lst", landscape),
                            writeTemplate("Reports/Fattura.lst", withPart(listTemplate(10), "../parti/intestazione.json"))};
    // The printable widths: A4 is 210 by 297, and a margin of 15 on both sides leaves 180 upright
    // and 267 across.
    const double widths[] = {180, 267, 180};
    for (int i = 0; i < files.size(); ++i) {
        ReportEngine e;
        QCOMPARE(printList(e, files[i], vatRows(2), LL_PRINT_PREVIEW).end, LL_OK);
        const ReportDocument &doc = *e.document();
        const PageOp *practice = findText(doc, 0, "Studio Dentistico Rossi");
        const PageOp *title = findText(doc, 0, "Clinora 5");
        // Checked before the pointers are used below, since findText() gives nullptr for a text
        // that is not on the page.
        QVERIFY2(practice && title && findText(doc, 0, "Titolo proprio"), qPrintable(files[i]));
        // The part leaves 50 of its 180 to the second text, so the stretched one gets the rest:
        // 130 upright, 217 across.
        QCOMPARE(practice->rect.width(), widths[i] - 50);         // stretched
        // Measured from the paper's edge: 15 + 267 = 282 on the landscape page.
        QCOMPARE(title->rect.right(), 15 + widths[i]);            // kept at the right edge
    }

    // The part file alone is rewritten. The templates stay as they are, so the new text can come
    // only from reading the part again.
    writePart(QStringLiteral("parti/intestazione.json"), QStringLiteral("Nuovo: {INT_CognomeRS}"));
    for (const QString &file : files) {
        ReportEngine e;
        QCOMPARE(printList(e, file, vatRows(2), LL_PRINT_PREVIEW).end, LL_OK);
        QVERIFY2(pageTexts(*e.document(), 0).contains("Nuovo: Studio Dentistico Rossi"), qPrintable(file));
    }
}

void TestDocumentReports::missingPartIsAnError()
{
    const QString file = writeTemplate("senza_parte.lst", withPart(listTemplate(10), "parti/manca.json"));
    ReportEngine e;
    // The template itself exists, so the error comes from the part it names. printList() returns
    // early in this case, which is why start is compared and not end.
    QCOMPARE(printList(e, file, vatRows(1), LL_PRINT_PREVIEW).start, LL_ERR_FILE_NOT_FOUND);
    QVERIFY2(e.lastErrorDetail().contains("parti/manca.json"), qPrintable(e.lastErrorDetail()));
}

// The designer shows the part but saves only the reference; the part file is left as it was.
void TestDocumentReports::designerSavesThePartByReference()
{
    const QString part = writePart();
    // The bytes are read before the designer opens, and the file is closed again when the lambda
    // returns.
    const QByteArray partBefore = [&] {
        QFile f(part);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const QString file = writeTemplate("documento.lst", withPart(listTemplate(10), "parti/intestazione.json"));
    ReportEngine e;
    e.LlDefineVariableStart();
    e.LlDefineFieldStart();
    defineHeader(e, 1);
    bool previewHasPart = false;
    // This runs while the designer is up. A failed QVERIFY in here leaves just the lambda, not the
    // test, so the result is carried out in previewHasPart and checked afterwards.
    ReportEngine::setDialogHook([&](QDialog *dlg) {
        auto *designer = qobject_cast<ReportDesigner *>(dlg);
        QVERIFY(designer);
        // Taken before the edit and the save, so it shows the template as loaded from disk, with
        // the part resolved.
        const auto preview = designer->previewDocument();
        previewHasPart = preview && pageTexts(*preview, 0).contains("Studio Dentistico Rossi");
        auto *title = dlg->findChild<QLineEdit *>("txtTitolo");
        title->setText("Documento modificato");
        // QLineEdit::setText() does not emit textEdited, so the signal is sent by hand to stand
        // for typing.
        emit title->textEdited(title->text());
        dlg->findChild<QPushButton *>("btnSalva")->click();
    });
    QCOMPARE(e.LlDefineLayout(nullptr, "Designer", LL_PROJECT_LIST, file), LL_OK);
    QVERIFY(previewHasPart);

    // Read back from disk, because the test is about what was written and not what the designer
    // holds in memory.
    const QJsonObject saved = readJson(file);
    QCOMPARE(saved["title"].toString(), QStringLiteral("Documento modificato"));
    const QJsonObject header = saved["header"].toObject();
    QCOMPARE(header["part"].toObject()["file"].toString(), QStringLiteral("parti/intestazione.json"));
    const QJsonArray objects = header["objects"].toArray();
    // The template's own text alone. Had the part's two texts been saved into the header, there
    // would be three objects.
    QCOMPARE(objects.size(), 1);
    QCOMPARE(objects[0].toObject()["text"].toString(), QStringLiteral("Titolo proprio"));
    QFile f(part);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compared byte by byte, so even a rewrite with the same content in another layout would fail.
    QCOMPARE(f.readAll(), partBefore);

    ReportEngine again;
    // The saved template is printed by a new engine, which shows that the stored reference still
    // resolves.
    QCOMPARE(printList(again, file, vatRows(1), LL_PRINT_PREVIEW).end, LL_OK);
    QVERIFY(pageTexts(*again.document(), 0).contains("Studio Dentistico Rossi"));
}

// A long municipality name in a wrapping column prints whole, on several lines, and pushes the rows
// below it down; a column that does not wrap still cuts its text to its width.
void TestDocumentReports::longTextsWrapAndTheRowGrows()
{
    // With 0 lines per table the number of rows on a page follows from the space, which the page
    // checks below need.
    QJsonObject tpl = listTemplate(0);
    QJsonObject table = tpl["table"].toObject();
    table["columns"] = QJsonArray{
        QJsonObject{{"title", "Comune"}, {"width", 40}, {"expression", "{ALI_Descrizione}"}, {"wrap", true}},
        QJsonObject{{"title", "Codice"}, {"width", 20}, {"expression", "{ALI_Codice}"}}};
    tpl["table"] = table;
    const QString file = writeTemplate("comuni.lst", tpl);
    const QString longName = QStringLiteral("San Giorgio di Mantova e Castelbelforte in Valle del Mincio");
    QList<Row> rows;
    // Long and short names alternate, starting with a long one, so a wrapped row is directly
    // followed by "Aosta". The long codes sit on the even rows, in the column that does not wrap.
    for (int i = 0; i < 60; ++i)
        rows.append(Row{{"Descrizione", i % 2 ? QStringLiteral("Aosta") : longName},
                        {"Codice", i % 2 ? QStringLiteral("A326") : QStringLiteral("CODICE-MOLTO-LUNGO-%1").arg(i)}});
    ReportEngine e;
    const PrintResult r = printList(e, file, rows, LL_PRINT_PREVIEW);
    QCOMPARE(r.end, LL_OK);
    const ReportDocument &doc = *e.document();

    // A wrapped cell is one operation holding the whole text; the break into lines is left to the
    // painting flag checked below.
    const PageOp *wrapped = findText(doc, 0, longName);
    QVERIFY(wrapped);
    QVERIFY(wrapped->flags & Qt::TextWordWrap);
    const PageOp *next = findText(doc, 0, "Aosta");
    QVERIFY(next);
    // The 0.01 allows for rounding in the floating-point positions.
    QVERIFY2(next->rect.top() >= wrapped->rect.bottom() - 0.01, "the next row starts below the wrapped text");
    // The painted text needs every line of the box it was given.
    QFontMetricsF metrics(doc.fonts.value(wrapped->font));
    // Converts the font's line height from pixels to millimetres and asks for more than one and a
    // half lines. A line of 16 pixels at 96 dpi is 4.23 mm, so the box would have to exceed 6.35
    // mm.
    QVERIFY(wrapped->rect.height() > 1.5 * metrics.height() * 25.4 / metrics.fontDpi());
    // The code column still cuts.
    QVERIFY(!pageTexts(doc, 0).contains("CODICE-MOLTO-LUNGO-0"));
    // Taller rows: more pages than rows per page alone would make, and no row lost.
    QVERIFY(doc.pageCount() > r.pages);
    // Counts both names over all pages: a row lost or printed twice at a page break would change
    // the sum from 60.
    int shown = 0;
    for (int p = 0; p < doc.pageCount(); ++p)
        shown += pageTexts(doc, p).count(longName) + pageTexts(doc, p).count("Aosta");
    QCOMPARE(shown, rows.size());
    // Nothing is drawn below the table's end.
    ReportTemplate t;
    QCOMPARE(ReportTemplate::load(file, &t), LL_OK);
    // The footer lies below the table and is left out by its text. Its total is r.pages, the count
    // estimated before printing, not the larger number of pages really made.
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const PageOp &op : doc.pages[p].ops)
            if (op.kind == PageOp::Text && op.text != QStringLiteral("Pagina %1 di %2").arg(p + 1).arg(r.pages))
                QVERIFY2(op.rect.bottom() <= t.tableBottom() + 0.01, qPrintable(op.text));
}

void TestDocumentReports::lastPageBandOnlyOnTheLastPage_data()
{
    QTest::addColumn<int>("lastPageRows"); // rows on the last page of the table, after two full ones; -1: full
    QTest::addColumn<int>("pages");
    // Both rows start from two full pages. Three more rows leave space for the band on page 3; a
    // third full page leaves none, so the band needs page 4.
    QTest::newRow("room on the last page") << 3 << 3;
    QTest::newRow("last page full: a page of its own") << -1 << 4;
}

void TestDocumentReports::lastPageBandOnlyOnTheLastPage()
{
    QFETCH(int, lastPageRows);
    QFETCH(int, pages);
    QJsonObject tpl = listTemplate(0); // as many rows as fit
    tpl["lastPage"] = QJsonObject{{"height", 20},
                                  {"objects", QJsonArray{textObject(100, 2, 80, "Totale documento {INT_AppTitle}")}}};
    const QString file = writeTemplate("fattura.lst", tpl);
    ReportEngine e;
    // A first print with a single row serves to learn how many rows this layout fits on a page,
    // since the template leaves that open.
    const int perPage = printList(e, file, vatRows(1), LL_PRINT_PREVIEW).itemsPerTable;
    // With 30 rows per page this gives 63 rows for the first case and 90 for the second.
    const int rows = 2 * perPage + (lastPageRows < 0 ? perPage : lastPageRows);
    QCOMPARE(printList(e, file, vatRows(rows), LL_PRINT_PREVIEW).end, LL_OK);
    // Taken after the second print, as the first one's document has a single row.
    const ReportDocument &doc = *e.document();
    QCOMPARE(doc.pageCount(), pages);
    // Comparing with the condition checks both sides: the band must be on the last page and must
    // be absent from the others.
    for (int p = 0; p < pages; ++p)
        QCOMPARE(pageTexts(doc, p).contains("Totale documento Clinora 5"), p == pages - 1);
    // At the bottom, above the footer, below the last row.
    ReportTemplate t;
    QCOMPARE(ReportTemplate::load(file, &t), LL_OK);
    const PageOp *band = findText(doc, pages - 1, "Totale documento Clinora 5");
    // The band is 20 high and ends at the table's bottom; the text sits 2 below the band's top.
    QCOMPARE(band->rect.top(), t.tableBottom() - 20 + 2);
    const QString lastRow = QStringLiteral("Aliquota numero %1").arg(rows);
    // On the last page the final row must end above the band. When the band has a page of its own,
    // that row is on an earlier page and may use the full height.
    for (int p = 0; p < pages; ++p)
        if (const PageOp *row = findText(doc, p, lastRow))
            QVERIFY(row->rect.bottom() <= t.tableBottom() - 20 || p < pages - 1);
}

// Rows grouped by their date: a header row for each date, a total row after each group with that
// group's sum, and the table's total of everything.
void TestDocumentReports::groupsHaveTheirHeaderAndTotal()
{
    QJsonObject tpl = listTemplate(40);
    QJsonObject table = tpl["table"].toObject();
    // Grouping is by an expression over the row's fields. The rows below arrive with equal dates
    // next to each other.
    table["groupBy"] = "{ALI_Data}";
    table["groupHeader"] = "Movimenti del {ALI_Data}";
    table["groupTotalsLabel"] = "Totale del giorno";
    table["columns"] = QJsonArray{
        QJsonObject{{"title", "Descrizione"}, {"width", 0}, {"expression", "{ALI_Descrizione}"}},
        QJsonObject{{"title", "Importo"}, {"width", 35}, {"align", "right"}, {"expression", "{ALI_Importo}"},
                    {"format", "N2"}, {"total", "sum"}}};
    tpl["table"] = table;
    const QString file = writeTemplate("cassa.lst", tpl);
    // The days 45000, 45001 and 45003 print as 15, 16 and 18 March 2023. Their sums are 50 + 70.5
    // = 120.50, then 1200, then 0 + 300 = 300, and 1620.50 in all.
    const QList<Row> rows{
        {{"Data", "45000", LL_DATE}, {"Descrizione", "Visita"}, {"Importo", "50", LL_NUMERIC}},
        {{"Data", "45000", LL_DATE}, {"Descrizione", "Ablazione"}, {"Importo", "70.5", LL_NUMERIC}},
        {{"Data", "45001", LL_DATE}, {"Descrizione", "Otturazione"}, {"Importo", "1200", LL_NUMERIC}},
        {{"Data", "45003", LL_DATE}, {"Descrizione", "Controllo"}, {"Importo", "0", LL_NUMERIC}},
        {{"Data", "45003", LL_DATE}, {"Descrizione", "Sbiancamento"}, {"Importo", "300", LL_NUMERIC}},
    };
    ReportEngine e;
    QCOMPARE(printList(e, file, rows, LL_PRINT_PREVIEW).end, LL_OK);
    const QStringList texts = pageTexts(*e.document(), 0);
    auto at = [&](const QString &t) { return texts.indexOf(t); };
    const QStringList expected{"Movimenti del 15/03/2023", "Visita", "Ablazione", "Totale del giorno", "120,50",
                               "Movimenti del 16/03/2023", "Otturazione", "Totale del giorno", "1.200,00",
                               "Movimenti del 18/03/2023", "Controllo", "Sbiancamento", "Totale del giorno", "300,00",
                               "Totale", "1.620,50"};
    // Each search starts after the previous hit, so the order is checked while other texts, such
    // as the single amounts, may stand between. Repeated labels are matched one after the other.
    int from = 0;
    for (const QString &t : expected) {
        const int i = texts.indexOf(t, from);
        QVERIFY2(i >= 0, qPrintable(t + " after position " + QString::number(from) + ": " + texts.join(" | ")));
        from = i + 1;
    }
    // One total row per date; a further one, for example an empty group at the end, would be
    // missed by the ordered search.
    QCOMPARE(texts.count("Totale del giorno"), 3);
    QVERIFY(at("Movimenti del 15/03/2023") >= 0);
}

// The shipped list of municipalities prints a long name whole.
void TestDocumentReports::shippedMunicipalityListWrapsLongNames()
{
    const QString shipped = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/REPORT");
    // QFile::copy() does not create folders. The template and its part keep the same places
    // relative to each other as in the source tree, so the reference still resolves.
    QDir().mkpath(m_dir->filePath("parti"));
    QVERIFY(QFile::copy(shipped + "/comuni.lst", m_dir->filePath("comuni.lst")));
    QVERIFY(QFile::copy(shipped + "/parti/intestazione_studio.json", m_dir->filePath("parti/intestazione_studio.json")));
    const QString name = QStringLiteral("Castelnuovo della Daunia Superiore e San Marco in Lamis di Sopra");
    ReportEngine e;
    // The print loop is written out because this template reads COM_ fields, while printList()
    // defines its cells under ALI_.
    e.LlDefineVariableStart();
    e.LlDefineFieldStart();
    defineHeader(e, 1);
    QCOMPARE(e.LlPrintWithBoxStart(LL_PROJECT_LIST, m_dir->filePath("comuni.lst"), LL_PRINT_PREVIEW, LL_BOXTYPE_NONE,
                                   nullptr, "Stampa"),
             LL_OK);
    e.LlPrint();
    e.LlDefineFieldExt("COM_Comune", name, LL_TEXT);
    while (e.LlPrintFields() == LL_WRN_REPEAT_DATA)
        e.LlPrint();
    while (e.LlPrintFieldsEnd() == LL_WRN_REPEAT_DATA) {
    }
    QCOMPARE(e.LlPrintEnd(0), LL_OK);
    const PageOp *cell = findText(*e.document(), 0, name);
    QVERIFY2(cell && (cell->flags & Qt::TextWordWrap), qPrintable(pageTexts(*e.document(), 0).join(" | ")));
    const QString pdf = m_dir->filePath("comuni.pdf");
    QCOMPARE(e.exportPdf(pdf), LL_OK);
    // simplified() turns line breaks and runs of spaces into single blanks, so a name broken over
    // several lines still matches as one text.
    QVERIFY2(pdfText(pdf).simplified().contains(name), qPrintable(pdfText(pdf)));
}

// A long invoice: the document's totals box once, on its last page; every page has its footer.
void TestDocumentReports::shippedInvoiceTotalsOnTheLastPageOnly()
{
    const QString shipped = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder");
    // REPORT and Reports stay side by side as in the source tree, since the invoice takes its
    // header part from the other folder.
    QDir().mkpath(m_dir->filePath("REPORT/parti"));
    QDir().mkpath(m_dir->filePath("Reports"));
    QVERIFY(QFile::copy(shipped + "/Reports/Fattura.lst", m_dir->filePath("Reports/Fattura.lst")));
    QVERIFY(QFile::copy(shipped + "/REPORT/parti/intestazione_studio.json",
                        m_dir->filePath("REPORT/parti/intestazione_studio.json")));
    ReportEngine e;
    e.LlDefineVariableStart();
    e.LlDefineFieldStart();
    defineHeader(e, 1);
    // The amount belongs to the whole document, so it is a variable defined once before the start,
    // while the RIG_ values are fields defined anew for each row.
    e.LlDefineVariableExt("DOC_ImportoDovuto", "1234.5", LL_NUMERIC);
    QCOMPARE(e.LlPrintWithBoxStart(LL_PROJECT_LIST, m_dir->filePath("Reports/Fattura.lst"), LL_PRINT_PREVIEW,
                                   LL_BOXTYPE_NONE, nullptr, "Stampa"),
             LL_OK);
    e.LlPrint();
    for (int i = 1; i <= 80; ++i) {
        e.LlDefineFieldExt("RIG_Descrizione", QStringLiteral("Prestazione %1").arg(i), LL_TEXT);
        e.LlDefineFieldExt("RIG_Totale", "10", LL_NUMERIC);
        while (e.LlPrintFields() == LL_WRN_REPEAT_DATA)
            e.LlPrint();
    }
    while (e.LlPrintFieldsEnd() == LL_WRN_REPEAT_DATA) {
    }
    QCOMPARE(e.LlPrintEnd(0), LL_OK);
    const ReportDocument &doc = *e.document();
    // Guards the test's purpose: on a single page the checks on the last page would prove nothing
    // about the pages before it.
    QVERIFY(doc.pageCount() > 1);
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QStringList texts = pageTexts(doc, p);
        // The label must be present on the last page and absent from the earlier ones.
        QCOMPARE(texts.contains("Importo dovuto"), p == doc.pageCount() - 1);
        QVERIFY(texts.contains("Studio Dentistico Rossi"));
    }
    QVERIFY(pageTexts(doc, doc.pageCount() - 1).contains("1.234,50 €"));
}

// The title (the preview's caption, the PDF's title, the printer's document name) may name the print's
// values: it reads them as the first page does.
void TestDocumentReports::titleReadsThePrintsValues()
{
    QJsonObject tpl = listTemplate(10);
    tpl["title"] = QStringLiteral("{INT_AppTitle} - {INT_CognomeRS}");
    const QString file = writeTemplate("titolo.lst", tpl);
    ReportEngine e;
    QCOMPARE(printList(e, file, vatRows(2), LL_PRINT_PREVIEW).end, LL_OK);
    QCOMPARE(e.document()->title, QStringLiteral("Clinora 5 - Studio Dentistico Rossi"));
}

// QTEST_MAIN supplies main() and the application object that fonts and dialogs need. The moc file
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDocumentReports)
#include "tst_documentreports.moc"
