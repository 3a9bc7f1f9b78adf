#include "pricelist/PriceListArchive.h"

#include "ui/FormProtocol.h"
#include "core/Messages.h"
#include "ui/WindowManager.h"
#include "ui/pickers/ListHelpers.h"
#include "core/testing/FixedClock.h"
#include "ui/testing/ScriptedMessageService.h"
#include "warehouse/ui/WarehouseWindows.h"
#include "warehouse/ui/frmCaricoScarico.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace pricelisttest;

namespace {

// Stands in for the price-list window: remembers the items it was moved to.
class PriceListWindow : public QWidget, public FormProtocol
{
public:
    using QWidget::QWidget;
    void fnInit(const QVariant &) override {}
    void fnCallFindRecord(const QVariant &key) override { shown << key.toInt(); }
    // Static because the window manager creates the window through a factory and the tests hold no
    // pointer to it.
    static inline QList<int> shown;
};

} // namespace

// The load/unload dialog driven through its controls on a real archive.
class tst_CaricoScarico : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scannedBarcodeAndEnterUnloads();
    void loadCorrectsVatAndUnit();
    void emptyQuantityLogsZero();
    void refusals_data();
    void refusals();
    void onlyItemsWithStockOffered();
    void openPriceListFollowsTheMovement();
    void menuOpensTheDialogs();

private:
    void open();
    // The name must match the control's object name: the callers use the result without a null
    // check.
    QLineEdit *line(const char *name) const { return m_dialog->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    QComboBox *box(const char *name) const { return m_dialog->findChild<QComboBox *>(QString::fromLatin1(name)); }
    // Replaces a field's text by keystrokes, as a user would. Delete is sent separately so that
    // the old text goes even when the new one is empty, and Tab leaves the field.
    void type(const char *name, const QString &text) const
    {
        QLineEdit *f = line(name);
        f->setFocus();
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Delete);
        QTest::keyClicks(f, text);
        QTest::keyClick(f, Qt::Key_Tab);
    }
    void clickOk() const { QTest::mouseClick(m_dialog->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton); }
    // One string per movement, its columns joined as key|item|date|warehouse|in|out|text.
    QStringList movements() { return rows(m_fixture->db(), QStringLiteral("tblMovimentiMagazzino")); }
    // Returns the three stocks followed by the VAT rate key and the unit key, or an empty vector
    // when the item does not exist. Tests that care only about stock take mid(0, 3).
    QVector<double> stock(int item)
    {
        ResultSet rs;
        m_fixture->db().query(QStringLiteral("SELECT [dScorta1], [dScorta2], [dScorta3], [IDAliquotaIVA], [IDUnitaDiMisura] "
                                             "FROM [tblVociDiListino] WHERE [IDVoceDiListino] = ?"),
                              rs, {item});
        if (rs.rows.isEmpty())
            return {};
        QVector<double> out;
        for (const QVariant &v : rs.rows[0])
            out << v.toDouble();
        return out;
    }

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    std::unique_ptr<core::FixedClock> m_clock;
    std::unique_ptr<frmCaricoScarico> m_dialog;
};

// Registration happens once per run because the window manager is one object shared by all tests;
// cleanup() unloads windows but leaves the registrations.
void tst_CaricoScarico::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    WindowManager::instance().registerForm(QStringLiteral("frmVociDiListino"), WindowManager::Kind::Document,
                                           [](QWidget *parent) -> QWidget * { return new PriceListWindow(parent); });
    warehouse::registerWindows(WindowManager::instance());
}

void tst_CaricoScarico::init()
{
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    Connection &c = m_fixture->db();
    QVERIFY(insertItem(c, {1, "GARZE", "8001234", 2, "Garze sterili", 1.5, 4, 3, 0, 2}));
    QVERIFY(insertItem(c, {2, "ABLAZ", "8002", 1, "Ablazione tartaro", 60}));
    QVERIFY(insertItem(c, {3, "GUANTI", "80012345", 3, "Guanti", 8, 0, 0, 7, 0}));
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    m_clock = std::make_unique<core::FixedClock>(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
}

// Takes things down in the reverse order of use: the dialog and the windows go while the archive
// they work on is still open, and the archive goes last.
void tst_CaricoScarico::cleanup()
{
    m_dialog.reset();
    WindowManager::instance().fnUnloadAll();
    // Objects released with deleteLater() wait for an event loop that does not run between these
    // calls, so their deletion is forced here, before the archive closes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PriceListWindow::shown.clear();
    m_clock.reset();
    m_boxes.reset();
    m_fixture.reset();
}

void tst_CaricoScarico::open()
{
    m_dialog = std::make_unique<frmCaricoScarico>();
    m_dialog->fnInit();
    m_dialog->show();
    // Keyboard focus takes effect only in the active window, and the tests type into focused
    // fields.
    QApplication::setActiveWindow(m_dialog.get());
}

void tst_CaricoScarico::scannedBarcodeAndEnterUnloads()
{
    open();
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Carico/Scarico Magazzino"));
    QCOMPARE(line("txtQuantita")->text(), QStringLiteral("1"));
    box("cmbOperazione")->setCurrentIndex(1); // Scarico
    box("cmbMagazzino")->setCurrentIndex(1);  // 2
    line("txtQuantita")->setText(QStringLiteral("5"));
    // The reader types the code and Enter: the exact code wins over a longer one beginning with it.
    line("txtCodiceABarre")->setFocus();
    QTest::keyClicks(line("txtCodiceABarre"), QStringLiteral("8001234"));
    QTest::keyClick(line("txtCodiceABarre"), Qt::Key_Return);

    QCOMPARE(m_boxes->count(), 0);
    QVERIFY(m_dialog->isVisible()); // open for the next movement
    QCOMPARE(m_dialog->itemKey(), 1);
    QCOMPARE(box("cmbDescrizione")->currentText(), QStringLiteral("Garze sterili"));
    // The stock floors at 0, the movement logs the whole quantity.
    QCOMPARE(stock(1).mid(0, 3), (QVector<double>{4, 0, 0}));
    QCOMPARE(movements(), (QStringList{"1|1|2026-12-18|2|0|5|[Magazzino 2] Scarico n. 5"}));
    auto *grid = m_dialog->findChild<QTableView *>(QStringLiteral("grdMovimenti"));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("[Magazzino 2] Scarico n. 5"));
    // The notice blinks, white on green, then stays shown until the next movement is typed.
    auto *notice = m_dialog->findChild<QLabel *>(QStringLiteral("lblUpdated"));
    QVERIFY(notice->styleSheet().contains(QStringLiteral("color: white; background: #1e7b34")));
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 1000);
    QTest::qWait(2600);
    QVERIFY(notice->isVisible());
    QTest::keyClicks(line("txtQuantita"), QStringLiteral("2"));
    QVERIFY(!notice->isVisible());
}

void tst_CaricoScarico::loadCorrectsVatAndUnit()
{
    // The last two values are the VAT rate key 99 and the unit key 98. The row is added before
    // open(), as the dialog may read the items when it starts.
    QVERIFY(insertItem(m_fixture->db(), {5, "FILO", "", 2, "Filo", 2, 0, 0, 0, 0, 99, 98}));
    open();
    line("txtID")->setFocus();
    QTest::keyClicks(line("txtID"), QStringLiteral("3"));
    QTest::keyClick(line("txtID"), Qt::Key_Tab);
    QCOMPARE(line("txtCodiceInterno")->text(), QStringLiteral("GUANTI"));
    QCOMPARE(line("txtPrezzo")->text(), QStringLiteral("8"));
    line("txtQuantita")->setText(QStringLiteral("10"));
    // Price 8 times quantity 10, recalculated as soon as the quantity changes.
    QCOMPARE(line("txtTotale")->text(), QStringLiteral("80"));
    QComboBox *vat = box("cmbAliquotaIVA");
    // The list position is looked up from the key 2, because position and key need not agree.
    vat->setCurrentIndex(fnIndexOfItemData(vat, 2));
    clickOk();
    QCOMPARE(m_boxes->count(), 0);
    // Warehouse 1 goes from 0 to 10, warehouse 3 keeps its 7, the VAT rate becomes the chosen 2
    // and the unit stays 1.
    QCOMPARE(stock(3), (QVector<double>{10, 0, 7, 2, 1}));
    QCOMPARE(movements(), (QStringList{"1|3|2026-12-18|1|10|0|[Magazzino 1] Carico n. 10"}));

    // An item whose VAT rate and unit are not in the lists keeps them when they are left alone.
    type("txtID", QStringLiteral("5"));
    QCOMPARE(vat->currentIndex(), 0);
    // The quantity is not typed again: the 10 of the first movement is still in the field, which
    // is why item 5 also ends with 10.
    clickOk();
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(stock(5), (QVector<double>{10, 0, 0, 99, 98}));
}

void tst_CaricoScarico::emptyQuantityLogsZero()
{
    open();
    QComboBox *items = box("cmbDescrizione");
    items->setCurrentIndex(items->findText(QStringLiteral("Guanti")));
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(), so
    // the signal is sent by hand.
    emit items->activated(items->currentIndex());
    QCOMPARE(line("txtID")->text(), QStringLiteral("3"));
    line("txtQuantita")->clear();
    clickOk();
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(stock(3).mid(0, 3), (QVector<double>{0, 0, 7}));
    // An empty quantity is accepted as 0: a load of nothing is logged and the stock stays 0, 0, 7.
    QCOMPARE(movements(), (QStringList{"1|3|2026-12-18|1|0|0|[Magazzino 1] Carico n. 0"}));
}

// The first three rows all leave the dialog without an item, whether the barcode is empty, belongs
// to the stockless item 2 or matches nothing, so they share one message and one field. The last
// two choose item 1 and then spoil a number.
void tst_CaricoScarico::refusals_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");

    QTest::newRow("no item") << "" << "" << "1" << msg::CampoOmesso << "Descrizione";
    QTest::newRow("item without stock") << "8002" << "" << "1" << msg::CampoOmesso << "Descrizione";
    QTest::newRow("unknown barcode") << "999" << "" << "1" << msg::CampoOmesso << "Descrizione";
    QTest::newRow("price not a number") << "8001234" << "1,5x" << "1" << msg::FormatoDati << "Prezzo";
    QTest::newRow("quantity not a number") << "8001234" << "" << "2a" << msg::FormatoDati << "Q.tà";
}

void tst_CaricoScarico::refusals()
{
    QFETCH(QString, barcode);
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(QString, message);
    QFETCH(QString, field);

    open();
    line("txtCodiceABarre")->setFocus();
    QTest::keyClicks(line("txtCodiceABarre"), barcode);
    QTest::keyClick(line("txtCodiceABarre"), Qt::Key_Tab);
    // An empty price column means the price filled in from the item is left alone.
    if (!price.isEmpty())
        line("txtPrezzo")->setText(price);
    line("txtQuantita")->setText(quantity);
    clickOk();
    // Exactly one box: the first refusal has to end the save.
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(message));
    QVERIFY2(m_boxes->last().title.contains(field), qPrintable(m_boxes->last().title));
    QVERIFY(m_dialog->isVisible());
    QVERIFY(movements().isEmpty());
    QCOMPARE(stock(1).mid(0, 3), (QVector<double>{4, 3, 0}));
}

void tst_CaricoScarico::onlyItemsWithStockOffered()
{
    open();
    QComboBox *items = box("cmbDescrizione");
    QStringList names;
    for (int i = 0; i < items->count(); ++i)
        names << items->itemText(i);
    QCOMPARE(names, (QStringList{"", "Garze sterili", "Guanti"}));
    // The key of an item without stock finds nothing and empties the fields.
    line("txtID")->setFocus();
    // Item 1 is looked up first so that there are filled fields for the failed lookup to empty.
    QTest::keyClicks(line("txtID"), QStringLiteral("1"));
    QTest::keyClick(line("txtID"), Qt::Key_Tab);
    QCOMPARE(line("txtCodiceInterno")->text(), QStringLiteral("GARZE"));
    line("txtID")->setFocus();
    // Without the selection the 2 would be added to the 1 already there.
    line("txtID")->selectAll();
    QTest::keyClicks(line("txtID"), QStringLiteral("2"));
    QTest::keyClick(line("txtID"), Qt::Key_Tab);
    QCOMPARE(m_dialog->itemKey(), 0);
    QVERIFY(line("txtCodiceInterno")->text().isEmpty());
    QCOMPARE(items->currentIndex(), 0);
    QCOMPARE(line("txtPrezzo")->text(), QStringLiteral("0"));
}

void tst_CaricoScarico::openPriceListFollowsTheMovement()
{
    // The price list must be open before the movement is saved, since only then is there a window
    // to follow it.
    QVERIFY(WindowManager::instance().fnOpenForm(QStringLiteral("frmVociDiListino")));
    open();
    line("txtCodiceInterno")->setFocus();
    // GUANTI is the only internal code beginning with GU, so two letters are enough to find item
    // 3.
    QTest::keyClicks(line("txtCodiceInterno"), QStringLiteral("GU"));
    clickOk();
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(PriceListWindow::shown, QList<int>{3});
    // The quantity was left at its initial 1, so warehouse 1 goes from 0 to 1.
    QCOMPARE(stock(3).mid(0, 3), (QVector<double>{1, 0, 7}));
}

void tst_CaricoScarico::menuOpensTheDialogs()
{
    // The main menu's commands open them by name as modal dialogs, ready to use.
    for (const QString &name : {QStringLiteral("frmCaricoScarico"), QStringLiteral("frmSottoscorta")}) {
        QString shown;
        // fnOpenForm() does not return until the modal dialog closes, so the timer that closes it
        // must already be running. It fires inside the dialog's own event loop.
        QTimer closer;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, this, [&shown, &closer] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<DialogForm *>(w);
                if (dialog && dialog->isVisible()) {
                    // The timer is stopped and the name and title are copied before the unload,
                    // after which the dialog must not be touched.
                    closer.stop();
                    shown = dialog->objectName() + QLatin1Char('|') + dialog->windowTitle();
                    dialog->fnCallUnload();
                    return;
                }
            }
        });
        closer.start();
        QVERIFY(WindowManager::instance().isRegistered(name));
        WindowManager::instance().fnOpenForm(name, true);
        QCOMPARE(shown.section(QLatin1Char('|'), 0, 0), name);
        QVERIFY(!shown.section(QLatin1Char('|'), 1).isEmpty());
    }
    // Opening and closing the dialogs without a confirmation must log nothing.
    QVERIFY(movements().isEmpty());
}

QTEST_MAIN(tst_CaricoScarico)
#include "tst_caricoscarico.moc"
