#include "pricelist/PriceListArchive.h"
#include "reports/PrintArchiveSupport.h"

#include "reports/driver/ReportDriver.h"
#include "reports/engine/ReportEngine.h"
#include "ui/FormProtocol.h"
#include "ui/WindowManager.h"
#include "ui/testing/ScriptedMessageService.h"
#include "warehouse/ui/frmSottoscorta.h"

#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace pricelisttest;

namespace {

// Stands in for the price-list window: remembers the item it was moved to.
class PriceListWindow : public QWidget, public FormProtocol
{
public:
    using QWidget::QWidget;
    void fnInit(const QVariant &) override {}
    void fnCallFindRecord(const QVariant &key) override { shown << key.toInt(); }
    // Shared by all instances and kept after a window is gone, so init() has to empty it before
    // each test.
    static inline QList<int> shown;
};

} // namespace

// The under-stock list: what it lists, Seleziona and the print.
class tst_Sottoscorta : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsItemsBelowTheirMinimum();
    void selezionaShowsTheItemInThePriceList();
    void emptyListLeavesSelezionaDisabled();
    void printStagesTheListedRows();

private:
    void open();
    QTableView *grid() const { return m_dialog->findChild<QTableView *>(QStringLiteral("grdMain")); }
    QPushButton *button(const char *name) const { return m_dialog->findChild<QPushButton *>(QString::fromLatin1(name)); }

    // Declared so that the dialog, being last, is also destroyed first, ahead of the archive it
    // reads.
    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    std::unique_ptr<frmSottoscorta> m_dialog;
};

void tst_Sottoscorta::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    WindowManager::instance().registerForm(QStringLiteral("frmVociDiListino"), WindowManager::Kind::Document,
                                           [](QWidget *parent) -> QWidget * { return new PriceListWindow(parent); });
}

void tst_Sottoscorta::init()
{
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    PriceListWindow::shown.clear();
}

void tst_Sottoscorta::cleanup()
{
    // The dialog goes before the archive it shows; the archive is released last.
    m_dialog.reset();
    // The print test's handler holds a reference to a local counter. Removing it here covers the
    // case of a failed check that left the test early.
    reports::setPreviewHandler({});
    WindowManager::instance().fnUnloadAll();
    // Carries out pending deleteLater() calls now, while the archive still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_boxes.reset();
    m_fixture.reset();
}

void tst_Sottoscorta::open()
{
    m_dialog = std::make_unique<frmSottoscorta>();
    m_dialog->fnInit();
    m_dialog->show();
}

void tst_Sottoscorta::listsItemsBelowTheirMinimum()
{
    // The values run key, internal code, barcode, class, description, price, three stocks and
    // minimum. The situation shown is the sum of the stocks less the minimum, as in 0 + 1 + 2 - 10
    // = -7 for item 4. Item 3 has nothing against a minimum of 5 but is of class 1, so it must not
    // appear.
    Connection &c = m_fixture->db();
    QVERIFY(insertItem(c, {1, "GARZE", "", 2, "Garze", 1, 1, 0, 0, 2}));        // 1 below 2: listed, -1
    QVERIFY(insertItem(c, {2, "GUANTI", "", 2, "Guanti", 1, 1, 1, 0, 2}));      // 2, not below
    QVERIFY(insertItem(c, {3, "ABLAZ", "", 1, "Ablazione", 60, 0, 0, 0, 5}));   // no stock kept
    QVERIFY(insertItem(c, {4, "CEMENTO", "", 3, "Cemento", 9, 0, 1, 2, 10}));   // 3 below 10: -7
    open();
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Controllo Scorte"));
    QAbstractItemModel *m = grid()->model();
    QCOMPARE(m->columnCount(), 8);
    QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Scorta 1"));
    QCOMPARE(m->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Situazione"));
    QCOMPARE(m->rowCount(), 2);
    // EditRole reads the number itself, so the check does not hang on how the grid formats it. The
    // rows are expected in key order: item 4 comes second although Cemento sorts before Garze.
    QCOMPARE(m->index(0, 0).data(Qt::EditRole).toInt(), 1);
    QCOMPARE(m->index(0, 7).data(Qt::EditRole).toDouble(), -1.0);
    QCOMPARE(m->index(1, 0).data(Qt::EditRole).toInt(), 4);
    QCOMPARE(m->index(1, 7).data(Qt::EditRole).toDouble(), -7.0);
    QVERIFY(button("cmdSeleziona")->isEnabled());
    QCOMPARE(button("cmdSeleziona")->text(), QStringLiteral("Seleziona"));
}

void tst_Sottoscorta::selezionaShowsTheItemInThePriceList()
{
    Connection &c = m_fixture->db();
    QVERIFY(insertItem(c, {1, "GARZE", "", 2, "Garze", 1, 1, 0, 0, 2}));
    QVERIFY(insertItem(c, {4, "CEMENTO", "", 3, "Cemento", 9, 0, 1, 2, 10}));
    open();
    // The second row is chosen so that a dialog which just takes the first one would fail.
    grid()->selectRow(1);
    QTest::mouseClick(button("cmdSeleziona"), Qt::LeftButton);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());
    // The test did not open the price list beforehand, so the dialog must have loaded it.
    QVERIFY(WindowManager::instance().fnIsLoaded(QStringLiteral("frmVociDiListino")));
    QCOMPARE(PriceListWindow::shown, QList<int>{4});
}

void tst_Sottoscorta::emptyListLeavesSelezionaDisabled()
{
    // The stocks add up to 2, exactly the minimum, so the only item is not listed.
    QVERIFY(insertItem(m_fixture->db(), {2, "GUANTI", "", 2, "Guanti", 1, 1, 1, 0, 2}));
    open();
    QCOMPARE(grid()->model()->rowCount(), 0);
    QVERIFY(!button("cmdSeleziona")->isEnabled());
    // Return in a dialog presses its default button; with nothing listed it must open nothing.
    QTest::keyClick(m_dialog.get(), Qt::Key_Return);
    QVERIFY(!WindowManager::instance().fnIsLoaded(QStringLiteral("frmVociDiListino")));
    QVERIFY(PriceListWindow::shown.isEmpty());
}

void tst_Sottoscorta::printStagesTheListedRows()
{
    // The program folder's template, as the build ships it.
    QDir(m_fixture->folder()).mkpath(QStringLiteral("REPORT/parti"));
    const QString shipped = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/REPORT/");
    // QFile::copy() does not create folders, so the target folders have to exist by now.
    for (const QString &file : {QStringLiteral("sottoscorta.lst"), QStringLiteral("parti/intestazione_studio.json")})
        QVERIFY(QFile::copy(shipped + file, m_fixture->folder() + QStringLiteral("/REPORT/") + file));
    Connection &c = m_fixture->db();
    QVERIFY(insertItem(c, {1, "GARZE", "", 2, "Garze", 1, 1, 0, 0, 2}));
    QVERIFY(insertItem(c, {4, "CEMENTO", "", 3, "Cemento", 9, 0, 1, 2, 10}));
    int previews = 0;
    reports::ReportEngine::setDialogHook([](QDialog *) {});
    // Takes the place of the preview window and runs during the click on cmdStampa. It has the
    // printed rows kept at that moment, for printedRows() to read once the print is over.
    reports::setPreviewHandler([&previews](reports::ReportEngine &, const QString &, QWidget *) {
        ++previews;
        reporttest::keepPrintedRows();
        return 0;
    });
    open();
    QTest::mouseClick(button("cmdStampa"), Qt::LeftButton);
    // Taken out directly after the click so that it does not reach later tests.
    reports::ReportEngine::setDialogHook({});
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(previews, 1);
    const QList<QVariantHash> rows = reporttest::printedRows(QStringLiteral("tblVociDiListino"));
    QCOMPARE(rows.size(), 2);
    // The second printed row must carry the same figures as the grid: 0 + 1 + 2 - 10 = -7.
    QCOMPARE(rows[1].value(QStringLiteral("Codice")).toInt(), 4);
    QCOMPARE(rows[1].value(QStringLiteral("CodiceInterno")).toString(), QStringLiteral("CEMENTO"));
    QCOMPARE(rows[1].value(QStringLiteral("Scorta3")).toDouble(), 2.0);
    QCOMPARE(rows[1].value(QStringLiteral("Minima")).toDouble(), 10.0);
    QCOMPARE(rows[1].value(QStringLiteral("Situazione")).toDouble(), -7.0);
    // Unlike Seleziona, printing leaves the dialog open.
    QVERIFY(m_dialog->isVisible());
}

QTEST_MAIN(tst_Sottoscorta)
#include "tst_sottoscorta.moc"
