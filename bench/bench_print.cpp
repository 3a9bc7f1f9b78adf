// The whole print path of a list: staging the rows into the print archive (PrintCommand), reading them
// back, the print loop and the PDF of the preview, with the shipped VAT-rate template. Prints each run
// and a summary line with the median pages per second.
//   bench_print [rows = 10000] [runs = 5] [--per-row]
// --per-row stages every row in a transaction of its own (fnStageRow), as a print did before it had one
// transaction, for the same-run comparison.

#include "archive/ArchiveFixture.h"
#include "reports/driver/PrintCommand.h"
#include "reports/driver/PrintStaging.h"
#include "reports/driver/ReportDriver.h"
#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportEngine.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace reports;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    const bool perRow = argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("--per-row");

    ArchiveFixture fixture;
    if (!fixture.ok()) {
        std::fprintf(stderr, "could not create the archive\n");
        return 1;
    }
    const QString pdf = QDir(fixture.folder()).filePath("bench.pdf");
    const QString file = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/REPORT/aliquote_iva.lst");
    ReportEngine::setDialogHook([](QDialog *) {}); // the progress box is not shown
    ReportEngine engine;
    int pages = 0;
    double pdfMs = 0;
    setPreviewHandler([&](ReportEngine &e, const QString &, QWidget *) {
        pages = e.document() ? e.document()->pageCount() : 0;
        QElapsedTimer t;
        t.start();
        const int rc = e.exportPdf(pdf);
        pdfMs = t.nsecsElapsed() / 1e6;
        return rc;
    });

    std::vector<double> pagesPerSecond, stagingMs;
    for (int run = 1; run <= runs; ++run) {
        QElapsedTimer total;
        total.start();
        PrintCommand cmd(file, QString::fromLatin1(printtable::AliquoteIVA), QStringLiteral("ALI"));
        cmd.setEngine(&engine);
        if (perRow ? !fnStageHeader(true) || !fnClearPrintTable(QString::fromLatin1(printtable::AliquoteIVA))
                   : !cmd.begin()) {
            std::fprintf(stderr, "begin failed\n");
            return 1;
        }
        for (int i = 1; i <= rows; ++i) {
            const QVariantHash row{{QStringLiteral("ID"), i}, {QStringLiteral("Codice"), i},
                                   {QStringLiteral("Descrizione"), QStringLiteral("Aliquota di prova numero %1").arg(i)},
                                   {QStringLiteral("Percentuale"), (i % 23) * 1.25}};
            if (perRow ? !fnStageRow(QString::fromLatin1(printtable::AliquoteIVA), false, row) : !cmd.addRow(row)) {
                std::fprintf(stderr, "row %d not staged\n", i);
                return 1;
            }
        }
        const double staged = total.nsecsElapsed() / 1e6;
        if (cmd.run(Qt::NoModifier) != PrintCommand::Result::Printed) {
            std::fprintf(stderr, "print failed\n");
            return 1;
        }
        const double ms = total.nsecsElapsed() / 1e6;
        pagesPerSecond.push_back(pages / (ms / 1000.0));
        stagingMs.push_back(staged);
        std::printf("run %d: %d rows, %d pages, staging %.1f ms, read back + loop %.1f ms, PDF %.1f ms, "
                    "total %.1f ms, %.1f pages/s\n",
                    run, rows, pages, staged, ms - staged - pdfMs, pdfMs, ms, pagesPerSecond.back());
    }
    setPreviewHandler({});
    std::printf("SUMMARY bench_print%s: %d rows, median of %d runs: %.1f pages/s (staging %.1f ms), floor 200 pages/s\n",
                perRow ? " --per-row" : "", rows, runs, median(pagesPerSecond), median(stagingMs));
    return 0;
}
