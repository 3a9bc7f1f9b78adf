// Lays out and renders a 10,000-row list with the shipped VAT-rate template and prints
// pages per second for PDF output, and how soon the preview's first page is on screen.
//   bench_report_render [rows] [template.lst]

#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace reports;

// Runs one job in the order the print calls need: declarations, start, page count, row loop,
// footer, end. Only then is the finished document rendered and exported. Each phase has a timer of
// its own, so the preview picture never counts towards the PDF figures. Returns 1 when the job
// cannot start or the PDF cannot be written.
int main(int argc, char **argv)
{
    // Qt reads the platform name while QApplication is constructed, so it has to be set before
    // that. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                  : QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/REPORT/aliquote_iva.lst");
    QTemporaryDir dir;
    ReportEngine::setDialogHook([](QDialog *) {});   // no progress box

    ReportEngine engine;
    // Called twice: before the start with 1 page, because the lines per page are known only once
    // the job has started, and again with the real count before the first LlPrint.
    auto defineHeader = [&](int pages) {
        engine.LlDefineVariableExt("INT_CognomeRS", "Studio Dentistico Associato Bianchi", LL_TEXT);
        engine.LlDefineVariableExt("INT_Indirizzo", "Via Garibaldi 12", LL_TEXT);
        engine.LlDefineVariableExt("INT_Citta", "Torino", LL_TEXT);
        engine.LlDefineVariableExt("INT_AppTitle", "Clinora 5", LL_TEXT);
        engine.LlDefineVariableExt("INT_nPagine", QString::number(pages), LL_NUMERIC);
    };

    QElapsedTimer t;
    t.start();
    engine.LlDefineVariableStart();
    engine.LlDefineFieldStart();
    defineHeader(1);
    if (int rc = engine.LlPrintWithBoxStart(LL_PROJECT_LIST, file, LL_PRINT_PREVIEW, LL_BOXTYPE_PROGRESS, nullptr,
                                            "Stampa");
        rc != LL_OK) {
        std::fprintf(stderr, "LlPrintWithBoxStart: %d %s\n", rc, qPrintable(errorText(rc)));
        return 1;
    }
    const int perTable = engine.LlPrintGetItemsPerTable();
    // Rounds up, so a part-filled last page counts: at 40 lines per page, 10000 rows give 10039 /
    // 40 = 250 and 10001 rows give 10040 / 40 = 251.
    defineHeader((rows + perTable - 1) / perTable);
    engine.LlPrint();
    for (int i = 0; i < rows; ++i) {
        engine.LlPrintSetBoxText("Stampa", int(100.0 * (i + 1) / rows));
        engine.LlDefineFieldExt("ALI_Codice", QString::number(1000 + i), LL_TEXT);
        engine.LlDefineFieldExt("ALI_Descrizione", QStringLiteral("Aliquota di prova numero %1").arg(i), LL_TEXT);
        engine.LlDefineFieldExt("ALI_Percentuale", QString::number((i % 23) * 1.25), LL_NUMERIC);
        // The warning means that the row did not fit. LlPrint opens the next page and the same
        // fields are offered again, so no row is lost at a page break.
        while (engine.LlPrintFields() == LL_WRN_REPEAT_DATA)
            engine.LlPrint();
    }
    // The call in the condition does the work; it is repeated until the end of the table has found
    // room.
    while (engine.LlPrintFieldsEnd() == LL_WRN_REPEAT_DATA) {
    }
    engine.LlPrintEnd(0);
    const double layoutMs = t.nsecsElapsed() / 1e6;

    // What the preview does before the first page shows: one page picture at screen size.
    QElapsedTimer tp;
    tp.start();
    const QImage first = engine.document()->renderImage(0, 96);
    const double firstRenderMs = tp.nsecsElapsed() / 1e6;
    const int pages = engine.document()->pageCount();

    const QString pdf = dir.filePath("bench.pdf");
    QElapsedTimer te;
    te.start();
    if (engine.exportPdf(pdf) != LL_OK) {
        std::fprintf(stderr, "PDF export failed\n");
        return 1;
    }
    const double pdfMs = te.nsecsElapsed() / 1e6;
    // Leaves the preview picture out: 400 ms of layout and 600 ms of PDF writing make 1.0 s, so
    // 250 pages are 250 pages per second.
    const double totalS = (layoutMs + pdfMs) / 1000.0;

    std::printf("rows: %d, lines per page: %d, pages: %d\n", rows, perTable, pages);
    std::printf("layout (print loop): %.1f ms\n", layoutMs);
    std::printf("first preview page on screen after the job: %.1f ms (loop + render %.1f ms), %dx%d px\n",
                layoutMs + firstRenderMs, firstRenderMs, first.width(), first.height());
    std::printf("PDF writing: %.1f ms, %lld bytes\n", pdfMs, QFileInfo(pdf).size());
    std::printf("pages/second (loop + PDF): %.1f\n", pages / totalS);
    return 0;
}
