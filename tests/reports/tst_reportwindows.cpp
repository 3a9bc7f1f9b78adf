// The report engine's windows: the preview (navigation, zoom, print, PDF export) and the
// designer (names of the print, editing, live preview, saving for the next print).

#include "ReportTestSupport.h"

#include "reports/engine/ReportDesigner.h"
#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportPreview.h"
#include "reports/engine/ReportTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QPushButton>
#include <QtTest>

using namespace reports;
using namespace reporttest;

namespace {
// The texts of a laid-out page.
QStringList pageTexts(const ReportDocument &doc, int page)
{
    // A page number out of range gives an empty list, since value() then returns an empty page.
    // The loop refers to a member of that temporary page, which keeps the whole copy alive until
    // the loop ends.
    QStringList t;
    for (const PageOp &op : doc.pages.value(page).ops)
        if (op.kind == PageOp::Text)
            t.append(op.text);
    return t;
}

// Finds a control by object name at any depth below the window. The callers use the result at
// once, so the warning is what tells which name or type no longer fits.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("missing control %s", name);
    return c;
}
}  // namespace

// Opens the preview and the designer through the engine's own calls. Those calls do not return
// until the window is done, so the checks run inside them: in a dialog hook that receives the
// window, or in a timer that fires in the window's own loop. Results needed afterwards are carried
// out in local variables.
class TestReportWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void previewNavigatesZoomsPrintsAndExports();
    void designerEditsAndTheNextPrintShowsIt();
    void designerStartsANewTemplate();
    void designerLeavesADamagedFileAlone();
    void previewIsNotCoveredByTheProgressBox_data();
    void previewIsNotCoveredByTheProgressBox();

private:
    QString writeTemplate(const QString &name);
    void defineRow(ReportEngine &e);
    QTemporaryDir m_dir;
};

void TestReportWindows::initTestCase() { QVERIFY(m_dir.isValid()); }

// Qt Test runs this after each test function, also after a failed one. The hooks are static and
// their lambdas refer to local variables of the test, so they must not stay installed once it has
// returned.
void TestReportWindows::cleanup()
{
    ReportEngine::setDialogHook({});
    ReportEngine::setPrintDialogHook({});
    ReportPreview::setSaveFileHook({});
}

QString TestReportWindows::writeTemplate(const QString &name)
{
    const QString path = m_dir.filePath(name);
    writeJson(path, listTemplate(10));
    return path;
}

// Gives the engine one row of sample values. The order of the fields matters: the designer tests
// read its list by position and expect ALI_Descrizione at index 1 and ALI_Note at index 3.
void TestReportWindows::defineRow(ReportEngine &e)
{
    e.LlDefineVariableStart();
    e.LlDefineFieldStart();
    defineHeader(e, 1);
    e.LlDefineVariableExt("INT_Nome", "Mario", LL_TEXT);
    e.LlDefineFieldExt("ALI_Codice", "A1", LL_TEXT);
    e.LlDefineFieldExt("ALI_Descrizione", "Ordinaria", LL_TEXT);
    e.LlDefineFieldExt("ALI_Percentuale", "22", LL_NUMERIC);
    e.LlDefineFieldExt("ALI_Note", "nota uno", LL_TEXT);
}

void TestReportWindows::previewNavigatesZoomsPrintsAndExports()
{
    const QString file = writeTemplate("preview.lst");
    ReportEngine e;
    ReportEngine::setDialogHook([](QDialog *) {});
    // 25 rows at 10 lines give the three pages that the checks on navigation and export rely on.
    QCOMPARE(printList(e, file, vatRows(25), LL_PRINT_PREVIEW).end, LL_OK);

    const QString exported = m_dir.filePath("esportato.pdf");
    const QString printed = m_dir.filePath("stampato.pdf");
    // Answers in place of the file dialog. With a wrong caption or suggested name it returns an
    // empty path, so no PDF is exported and the page count at the end fails.
    ReportPreview::setSaveFileHook([&](QWidget *, const QString &caption, const QString &suggested) {
        return caption == "Esporta PDF" && suggested.endsWith(".pdf") ? exported : QString();
    });
    // Stands in for the print dialog: it sends the output to a PDF and chooses pages 2 to 3, so no
    // printer is needed and the page range is tested too.
    ReportEngine::setPrintDialogHook([&](QPrinter *printer, QWidget *) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printed);
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(2, 3);
        return true;
    });

    // A failed check inside the lambda leaves just the lambda. The flag shows afterwards that the
    // hook was called and got a window of the right type.
    bool shown = false;
    // Replaces the empty hook used while printing, which had to keep the progress box out of these
    // checks.
    ReportEngine::setDialogHook([&](QDialog *dlg) {
        auto *p = qobject_cast<ReportPreview *>(dlg);
        QVERIFY(p);
        shown = true;
        QCOMPARE(p->objectName(), QString("frmAnteprima"));
        QCOMPARE(p->pageCount(), 3);
        QCOMPARE(p->currentPage(), 1);
        QCOMPARE(child<QLabel>(p, "lblPagine")->text(), QString("di 3"));
        // The buttons follow the position: back is off on the first page, and forward is off on
        // the last one further down.
        QVERIFY(!child<QToolButton>(p, "btnPaginaPrecedente")->isEnabled());

        child<QToolButton>(p, "btnPaginaSuccessiva")->click();
        QCOMPARE(p->currentPage(), 2);
        child<QToolButton>(p, "btnUltimaPagina")->click();
        QCOMPARE(p->currentPage(), 3);
        QVERIFY(!child<QToolButton>(p, "btnPaginaSuccessiva")->isEnabled());
        // Changing the number in the box moves the page just as the buttons do.
        child<QSpinBox>(p, "txtPagina")->setValue(2);
        QCOMPARE(p->currentPage(), 2);
        child<QToolButton>(p, "btnPrimaPagina")->click();
        QCOMPARE(p->currentPage(), 1);

        // The page on screen is the rendered page, not a blank sheet.
        QWidget *page = child<QWidget>(p, "picPagina");
        const QImage shot = page->grab().toImage();
        int dark = 0;
        // Looks at every second pixel in both directions and counts the dark ones; printed text
        // gives plenty, an empty sheet practically none.
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                dark += qGray(shot.pixel(x, y)) < 100;
        QVERIFY(dark > 50);

        child<QToolButton>(p, "btnLarghezzaPagina")->click();
        // Kept to compare the two fitting modes in the same window size, without relying on an
        // exact factor.
        const double widthZoom = p->zoom();
        child<QToolButton>(p, "btnPaginaIntera")->click();
        QCOMPARE(p->zoomMode(), ReportPreview::ZoomMode::FitPage);
        QVERIFY(p->zoom() < widthZoom);   // a portrait page fits its height first
        const double before = p->zoom();
        child<QToolButton>(p, "btnIngrandisci")->click();
        QVERIFY(p->zoom() > before);
        // Two steps out after one step in end below the starting zoom, which also shows that
        // zooming out goes past the fitted size.
        child<QToolButton>(p, "btnRiduci")->click();
        child<QToolButton>(p, "btnRiduci")->click();
        QVERIFY(p->zoom() < before);
        QVERIFY(page->width() > 0);

        // Both actions run while the preview is open and are answered by the hooks above; the
        // files they write are checked after it closes.
        child<QToolButton>(p, "btnEsportaPDF")->click();
        child<QToolButton>(p, "btnStampa")->click();
    });
    QCOMPARE(e.LlPreviewDisplay(file, QString(), nullptr), LL_OK);
    QVERIFY(shown);
    QCOMPARE(pdfPages(exported), 3);
    QVERIFY(pdfText(exported, 3).contains("Pagina 3 di 3"));
    // The two printed pages are pages 2 and 3 of the report, so the first sheet still says "Pagina
    // 2 di 3": a range does not renumber.
    QCOMPARE(pdfPages(printed), 2);
    QVERIFY(pdfText(printed, 1).contains("Pagina 2 di 3"));

    // Another report's preview is not this one; deleting the files drops it.
    QCOMPARE(e.LlPreviewDisplay(m_dir.filePath("other.lst"), QString(), nullptr), LL_ERR_NO_PREVIEW);
    QCOMPARE(e.LlPreviewDeleteFiles(file, QString()), LL_OK);
    // Deleting the preview files also releases the document in memory, so the same report can no
    // longer be displayed.
    QVERIFY(!e.document());
    QCOMPARE(e.LlPreviewDisplay(file, QString(), nullptr), LL_ERR_NO_PREVIEW);
}

void TestReportWindows::designerEditsAndTheNextPrintShowsIt()
{
    const QString file = writeTemplate("designer.lst");
    ReportEngine e;
    // The names and values must be defined before the designer opens, because its lists and its
    // live preview are filled from them.
    defineRow(e);
    bool shown = false;
    ReportEngine::setDialogHook([&](QDialog *dlg) {
        auto *d = qobject_cast<ReportDesigner *>(dlg);
        QVERIFY(d);
        shown = true;
        QCOMPARE(d->objectName(), QString("frmDesigner"));
        auto *fields = child<QListWidget>(d, "lstCampi");
        auto *vars = child<QListWidget>(d, "lstVariabili");
        QCOMPARE(fields->count(), 4);
        QCOMPARE(fields->item(3)->text(), QString("ALI_Note"));
        QVERIFY(!vars->findItems("INT_CognomeRS", Qt::MatchExactly).isEmpty());
        // The live preview shows the values the print defined.
        QVERIFY(pageTexts(*d->previewDocument(), 0).contains("Studio Dentistico Rossi"));
        QVERIFY(pageTexts(*d->previewDocument(), 0).contains("22,00"));

        // Table: remove "Codice", add a "Note" column before the percentage, with a count.
        child<QTabWidget>(d, "tabDesigner")->setCurrentIndex(2);
        auto *grid = child<QTableWidget>(d, "grdColonne");
        QCOMPARE(grid->rowCount(), 3);
        // The designer's buttons act on the current cell's row, so a row is chosen before each
        // press. Row 0 is the Codice column.
        grid->setCurrentCell(0, 0);
        child<QPushButton>(d, "btnRimuoviColonna")->click();
        QCOMPARE(grid->rowCount(), 2);
        // The new column goes below the current row and becomes the current one: after the removal
        // the percentage is row 1, so the new column is row 2.
        grid->setCurrentCell(1, 0);
        child<QPushButton>(d, "btnAggiungiColonna")->click();
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(d->currentColumn(), 2);
        // Grid column 0 is the title, 1 the width in the template and 3 the expression; the total
        // is chosen in a combo box of its own.
        grid->item(2, 0)->setText("Note");
        grid->item(2, 1)->setText("40");
        grid->item(2, 3)->setText("{ALI_Note}");
        // The combo's name ends with the row number, so it must be looked up by the row the column
        // has now, before it is moved up.
        child<QComboBox>(d, "cmbTotaleColonna_2")->setCurrentIndex(2);
        child<QPushButton>(d, "btnSpostaSu")->click();
        // The selection moves with the column, so further edits would still go to Note, now
        // between the description and the percentage.
        QCOMPARE(d->currentColumn(), 1);
        QCOMPARE(d->reportTemplate().table.columns[1].title, QString("Note"));
        QCOMPARE(d->reportTemplate().table.columns[1].total, QString("count"));

        // Header: a new text with a variable inserted from the list.
        child<QTabWidget>(d, "tabDesigner")->setCurrentIndex(1);
        child<QComboBox>(d, "cmbBanda")->setCurrentIndex(0);
        // Object indexes start at zero, so the old number of objects is the index of the one added
        // next.
        const int before = int(d->reportTemplate().header.objects.size());
        child<QPushButton>(d, "btnAggiungiTesto")->click();
        QCOMPARE(d->currentObject(), before);
        child<QLineEdit>(d, "txtTesto")->setText("Responsabile: ");
        vars->setCurrentItem(vars->findItems("INT_Nome", Qt::MatchExactly).first());
        // Sends the signal a double click would cause, without needing the item's position on
        // screen. The name goes into the text field edited last, wrapped in braces.
        emit vars->itemDoubleClicked(vars->currentItem());
        child<QDoubleSpinBox>(d, "spnY")->setValue(14);
        child<QDoubleSpinBox>(d, "spnLarghezza")->setValue(100);
        child<QCheckBox>(d, "chkGrassetto")->setChecked(true);
        // Refers to the object inside the designer's template, so it shows that the edits reached
        // the template itself and not just the controls.
        const ReportObject &added = d->reportTemplate().header.objects.last();
        QCOMPARE(added.text, QString("Responsabile: {INT_Nome}"));
        QCOMPARE(added.y, 14.0);
        QVERIFY(added.font.bold);

        // Updates the preview at once, so the texts read next include the edits made above.
        d->refreshPreview();
        const QStringList texts = pageTexts(*d->previewDocument(), 0);
        QVERIFY(texts.contains("Responsabile: Mario"));
        QVERIFY(texts.contains("nota uno"));
        QVERIFY(d->isModified());
        child<QPushButton>(d, "btnSalva")->click();
        // Saving clears the changed state, and the label tells the user so; the window stays open
        // in between.
        QVERIFY(!d->isModified());
        QCOMPARE(child<QLabel>(d, "lblStato")->text(), QString("Modello salvato"));
    });
    QCOMPARE(e.LlDefineLayout(nullptr, "Designer", LL_PROJECT_LIST, file), LL_OK);
    QVERIFY(shown);
    ReportEngine::setDialogHook([](QDialog *) {});

    ReportTemplate saved;
    // Reads the file back from disk, so the checks below cover what was written and not the
    // designer's memory.
    QCOMPARE(ReportTemplate::load(file, &saved), LL_OK);
    QCOMPARE(saved.table.columns.size(), 3);
    QCOMPARE(saved.table.columns[0].title, QString("Descrizione"));
    QCOMPARE(saved.table.columns[1].expression, QString("{ALI_Note}"));
    QCOMPARE(saved.table.columns[1].width, 40.0);
    // The percentage column was moved by the edits but not touched, and its format has to survive
    // the saving.
    QCOMPARE(saved.table.columns[2].format, QString("N2"));

    // The next print uses the saved template.
    const QString pdf = m_dir.filePath("designer.pdf");
    e.setExportFile(pdf);
    QList<Row> rows = vatRows(2);
    // The sample rows have no note, so each gets one more cell for the column added in the
    // designer.
    rows[0].append(Cell{"Note", "nota uno"});
    rows[1].append(Cell{"Note", "nota due"});
    QCOMPARE(printList(e, file, rows, LL_PRINT_FILE).end, LL_OK);
    const QString text = pdfText(pdf);
    QVERIFY(text.contains("Note"));
    QVERIFY(text.contains("nota due"));
    QVERIFY(!text.contains("Codice"));
    // The new column counts its values: two rows with a note make the totals line show 2.
    QVERIFY(text.split('\n').filter("Totale").value(0).contains("2"));
}

void TestReportWindows::designerStartsANewTemplate()
{
    // Nothing is written at this path beforehand. Unlike a damaged file, a missing one lets the
    // designer open with a new template titled after the file name.
    const QString file = m_dir.filePath("nuovo.lst");
    ReportEngine e;
    defineRow(e);
    ReportEngine::setDialogHook([&](QDialog *dlg) {
        auto *d = qobject_cast<ReportDesigner *>(dlg);
        QVERIFY(d);
        QCOMPARE(d->reportTemplate().title, QString("nuovo"));
        child<QTabWidget>(d, "tabDesigner")->setCurrentIndex(2);
        // With no column chosen, a field double-clicked becomes a new column.
        auto *fields = child<QListWidget>(d, "lstCampi");
        // Index 1 is ALI_Descrizione as defined by defineRow; the new column's title is the name
        // without its prefix.
        emit fields->itemDoubleClicked(fields->item(1));
        QCOMPARE(d->reportTemplate().table.columns.size(), 1);
        QCOMPARE(d->reportTemplate().table.columns[0].title, QString("Descrizione"));
        // Calls the save directly to see its result code; the file must exist before the print
        // below can load it.
        QCOMPARE(d->save(), LL_OK);
    });
    QCOMPARE(e.LlDefineLayout(nullptr, "Designer", LL_PROJECT_LIST, file), LL_OK);
    ReportEngine::setDialogHook([](QDialog *) {});
    const QString pdf = m_dir.filePath("nuovo.pdf");
    e.setExportFile(pdf);
    QCOMPARE(printList(e, file, vatRows(3), LL_PRINT_FILE).end, LL_OK);
    const QString text = pdfText(pdf);
    QVERIFY(text.contains("Aliquota numero 3"));
    // The test added no footer, so the page number comes from what a new template contains at the
    // start.
    QVERIFY(text.contains("Pagina 1 di 1"));
}

void TestReportWindows::designerLeavesADamagedFileAlone()
{
    const QString file = m_dir.filePath("rotto.lst");
    const QByteArray damaged("{\"format\": \"clinora-report\", \"table\": ");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    ReportEngine e;
    bool shown = false;
    // The hook should not be reached: the error has to come before a window opens, where a save
    // could replace the user's file.
    ReportEngine::setDialogHook([&](QDialog *) { shown = true; });
    QCOMPARE(e.LlDefineLayout(nullptr, "Designer", LL_PROJECT_LIST, file), LL_ERR_BAD_TEMPLATE);
    QVERIFY(!shown);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compares byte by byte, so even a harmless rewrite of the file would be noticed.
    QCOMPARE(f.readAll(), damaged);
    // The file is still damaged, yet the project type is what gets reported: it is checked before
    // the template is loaded.
    QCOMPARE(e.LlDefineLayout(nullptr, "Designer", 1, file), LL_ERR_BAD_PROJECT_TYPE);
}

// The slots defined further down are run as well: main() and the generated code need just their
// declarations in the class.
QTEST_MAIN(TestReportWindows)
#include "tst_reportwindows.moc"

void TestReportWindows::previewIsNotCoveredByTheProgressBox_data()
{
    QTest::addColumn<int>("rows");
    // The two cases differ in time as well as size: with 3 rows the job ends before the box would
    // appear, with 4000 it is slowed until the box is on screen.
    QTest::newRow("quick job (box never shown)") << 3;
    QTest::newRow("long job (box shown)") << 4000;
}

// The whole job as the program runs it: started from a slot of the running program (an event loop
// below it), with the progress box and the preview's own modal loop (no dialog hook). Once the preview
// is up, no progress box comes back over it, and its buttons answer.
void TestReportWindows::previewIsNotCoveredByTheProgressBox()
{
    QFETCH(int, rows);
    // A visible window owns both the progress box and the preview, as in the running program; the
    // test waits until it is really on screen.
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    const QString file = writeTemplate("box.lst");
    ReportEngine e;

    QString modal;
    // Starts with the failing value, like the -1 values below: if the timer finds no preview, the
    // checks at the end fail instead of passing unnoticed.
    bool boxVisible = true;
    int pageBefore = -1, pageAfter = -1, pages = 0, shown = -1;
    auto job = [&] {
        e.LlDefineVariableStart();
        e.LlDefineFieldStart();
        defineRow(e);
        if (e.LlPrintWithBoxStart(LL_PROJECT_LIST, file, LL_PRINT_PREVIEW, LL_BOXTYPE_PROGRESS, &owner, "Stampa") != LL_OK)
            return;
        e.LlPrint();
        QElapsedTimer slow;
        slow.start();
        for (int i = 0; i < rows; ++i) {
            // The percentage is whole-number division: 3 rows give 33, 66 and 100, while 4000 rows
            // begin at 0 and also end at 100.
            e.LlPrintSetBoxText("Stampa", 100 * (i + 1) / rows);
            defineRow(e);
            // The answer to repeat means that the page is full and this row has not been printed:
            // LlPrint begins the next page and the same row is offered again.
            while (e.LlPrintFields() == LL_WRN_REPEAT_DATA)
                e.LlPrint();
            // Row i may not finish before i/5 milliseconds, so the last of 4000 rows comes at
            // about 800 ms. Handling events meanwhile lets the box's own timer run.
            if (rows > 100)
                while (slow.elapsed() < i / 5) // long enough for the box to show
                    QCoreApplication::processEvents();
        }
        // The body is empty because the call itself does the work again until the end of the table
        // fits.
        while (e.LlPrintFieldsEnd() == LL_WRN_REPEAT_DATA) {
        }
        if (e.LlPrintEnd(0) != LL_OK)
            return;
        pages = e.document()->pageCount();

        // Queued before the preview opens, since LlPreviewDisplay does not return while it is up.
        // The timer then fires inside the preview's loop.
        QTimer::singleShot(0, [&] {
            auto *preview = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            // Longer than the box's delay before it shows itself, in the preview's loop.
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 700)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // The topmost modal window takes the input, so a progress box that came back would be
            // named here in place of the preview.
            if (QWidget *w = QApplication::activeModalWidget())
                modal = QString::fromLatin1(w->metaObject()->className());
            // Cleared first and set again if a visible progress box is found, so a hidden one left
            // over from the job does no harm.
            boxVisible = false;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<QProgressDialog *>(w) && w->isVisible())
                    boxVisible = true;
            auto *pageBox = preview->findChild<QSpinBox *>("txtPagina");
            pageBefore = pageBox->value();
            // With 4000 rows at 10 lines this goes from page 1 to page 400. With 3 rows the only
            // page is also the last, and the number stays 1.
            QTest::mouseClick(preview->findChild<QToolButton *>("btnUltimaPagina"), Qt::LeftButton);
            pageAfter = pageBox->value();
            QTest::mouseClick(preview->findChild<QToolButton *>("btnChiudi"), Qt::LeftButton);
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                    d->reject(); // never leave the test in a modal loop
        });
        // Blocks until the preview is closed by the timer above; without that click the test would
        // wait here.
        shown = e.LlPreviewDisplay(file, QString(), &owner);
    };
    // Plays the part of the program's main loop, so the job runs from a slot with an event loop
    // below it, and the windows open their loops on top.
    QEventLoop program;
    QTimer::singleShot(0, [&] {
        job();
        // Reached after each early return of the job as well, so a failed start ends the loop and
        // is then reported by the checks.
        program.quit();
    });
    program.exec();

    // Still -1 if the job stopped before the preview, which separates that from an error returned
    // by the preview itself.
    QCOMPARE(shown, LL_OK);
    QCOMPARE(modal, QStringLiteral("reports::ReportPreview"));
    QVERIFY(!boxVisible);
    QCOMPARE(pageBefore, 1);
    QCOMPARE(pageAfter, pages);
}
