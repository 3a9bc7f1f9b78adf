// File, Imposta Stampante: what the user chooses there (printer, paper, orientation, margins) is what
// the next print is laid out on and printed with.

#include "ReportTestSupport.h"

#include "app/system/PrinterSetup.h"
#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportEngine.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace reports;
using namespace reporttest;

namespace {
QString programPrinterName() { return app::programPrinter().printerName(); }
} // namespace

class TestPrinterSetup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void theNextPrintUsesTheChoice();
    void cancelledSetupChangesNothing();

private:
    QTemporaryDir m_dir;
};

void TestPrinterSetup::cleanup()
{
    app::setPrinterDialogHook({});
    ReportEngine::setPrintDialogHook({});
    ReportEngine::setDialogHook({});
    ReportEngine::setPrintSetup({});
}

void TestPrinterSetup::theNextPrintUsesTheChoice()
{
    const QString file = m_dir.filePath("setup.lst");
    writeJson(file, listTemplate(0)); // A4 portrait, as many rows as fit
    ReportEngine::setDialogHook([](QDialog *) {});
    ReportEngine before;
    QCOMPARE(printList(before, file, vatRows(40), LL_PRINT_PREVIEW).end, LL_OK);
    const int a4Pages = before.document()->pageCount();

    // The user picks a printer, A5 landscape and wider margins.
    app::setPrinterDialogHook([](QPrinter *printer, QWidget *) {
        const QStringList installed = QPrinterInfo::availablePrinterNames();
        if (!installed.isEmpty())
            printer->setPrinterName(installed.last());
        printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape,
                                           QMarginsF(25, 20, 25, 20), QPageLayout::Millimeter));
        return true;
    });
    app::fnPrinterSetup(nullptr);

    ReportEngine e;
    QCOMPARE(printList(e, file, vatRows(40), LL_PRINT_PREVIEW).end, LL_OK);
    const auto doc = e.document();
    QCOMPARE(doc->pageSize.id(), QPageSize::A5);
    QCOMPARE(doc->orientation, QPageLayout::Landscape);
    QVERIFY2(doc->pageCount() > a4Pages, qPrintable(QString::number(doc->pageCount())));
    // The page starts at the chosen margins.
    for (const PageOp &op : doc->pages.value(0).ops) {
        if (op.kind == PageOp::Text)
            QVERIFY2(op.rect.left() >= 25 - 0.01 && op.rect.top() >= 20 - 0.01, qPrintable(op.text));
    }

    // And it goes to the chosen printer, on that paper.
    QString printerName;
    QPageLayout printed;
    ReportEngine::setPrintDialogHook([&](QPrinter *printer, QWidget *) {
        printerName = printer->printerName();
        printed = printer->pageLayout();
        return false;
    });
    QCOMPARE(ReportEngine::printWithDialog(*doc, nullptr), LL_ERR_USER_ABORTED);
    QCOMPARE(printed.pageSize().id(), QPageSize::A5);
    QCOMPARE(printed.orientation(), QPageLayout::Landscape);
    // QPrinter keeps only the names of printers the system has (the test machine has none), so the
    // name chosen is checked only where such a printer exists.
    if (!programPrinterName().isEmpty())
        QCOMPARE(printerName, programPrinterName());
}

void TestPrinterSetup::cancelledSetupChangesNothing()
{
    app::setPrinterDialogHook([](QPrinter *printer, QWidget *) {
        printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape, QMarginsF(),
                                           QPageLayout::Millimeter));
        return false;
    });
    app::fnPrinterSetup(nullptr);
    QVERIFY(!ReportEngine::printSetup().page.isValid());

    const QString file = m_dir.filePath("cancel.lst");
    writeJson(file, listTemplate(10));
    ReportEngine::setDialogHook([](QDialog *) {});
    ReportEngine e;
    QCOMPARE(printList(e, file, vatRows(3), LL_PRINT_PREVIEW).end, LL_OK);
    QCOMPARE(e.document()->pageSize.id(), QPageSize::A4);
    QCOMPARE(e.document()->orientation, QPageLayout::Portrait);
}

QTEST_MAIN(TestPrinterSetup)
#include "tst_printersetup.moc"
