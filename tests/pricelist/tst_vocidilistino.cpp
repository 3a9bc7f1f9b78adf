// The price-list window: the checks of Salva, a new item's stock and its load movements written with the
// item in one transaction (broken at every statement), the stock position and its colour, the stock
// fields' locks, the picture from a file and from SANE's test scanner, the three prints, and the
// under-stock list's Seleziona reaching the window.

#include "pricelist/PriceListArchive.h"
#include "reports/PrintArchiveSupport.h"
#include "reports/ReportTestSupport.h"

#include "archive/testing/FaultyConnection.h"
#include "pricelist/ui/PriceListWindows.h"
#include "pricelist/ui/frmVociDiListino.h"
#include "reports/driver/ReportDriver.h"
#include "reports/engine/ReportEngine.h"
#include "core/Messages.h"
#include "ui/WindowManager.h"
#include "ui/forms/ImageButton.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/system/SystemServices.h"
#include "ui/testing/ScriptedMessageService.h"
#include "warehouse/StockMovements.h"
#include "warehouse/ui/frmSottoscorta.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace pricelisttest;

namespace {

// The two tables a save writes to. Snapshots of them show whether a refused save left anything
// behind.
const QStringList Tables{QStringLiteral("tblVociDiListino"), QStringLiteral("tblMovimentiMagazzino")};

// Answers the file dialogs without opening a window. It registers itself for as long as it lives,
// so it has to be created before the first dialog is asked for and must outlast the window under
// test.
class FakeFileDialogs : public ui::system::FileDialogService
{
public:
    FakeFileDialogs() { setInstance(this); }
    ~FakeFileDialogs() override { setInstance(nullptr); }
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &filter) override
    {
        filters << filter;
        return answer;
    }
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &filter) override
    {
        filters << filter;
        return answer;
    }
    // The path handed back by both dialogs; empty plays a dialog that was cancelled.
    QString answer;
    // One entry for each dialog asked for, so an empty list proves that none was.
    QStringList filters;
};

// SANE reads SANE_CONFIG_DIR once per process and dll.conf at every start: one folder for the whole test,
// the backends written by each case.
class SaneConfig
{
public:
    // The variable has to be set before SANE is first used in this process. The list starts empty,
    // so no scanner exists until a case asks for one. Where SANE is not installed the copy simply
    // fails.
    SaneConfig()
    {
        QFile::copy(QStringLiteral("/etc/sane.d/test.conf"), m_dir.filePath(QStringLiteral("test.conf")));
        qputenv("SANE_CONFIG_DIR", m_dir.path().toLocal8Bit());
        setBackends({});
    }
    // Replaces the whole list, one backend on each line: {"test"} writes "test" and a line end,
    // and an empty list leaves a single blank line.
    void setBackends(const QStringList &backends)
    {
        QFile dll(m_dir.filePath(QStringLiteral("dll.conf")));
        if (dll.open(QIODevice::WriteOnly | QIODevice::Truncate))
            dll.write(backends.join(QLatin1Char('\n')).toUtf8() + '\n');
    }

private:
    QTemporaryDir m_dir;
};

// Looks for the backend's library in two usual places, so that the scanning case can be skipped
// where it is missing.
bool saneTestBackendInstalled()
{
    return QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1"))
           || QFile::exists(QStringLiteral("/usr/lib/sane/libsane-test.so.1"));
}

} // namespace

class tst_VociDiListino : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveChecks_data();
    void saveChecks();
    void checksInTheirOrder();
    void editedItemKeepsItsOwnCodes();
    void codeTakenMeanwhileIsRefused();
    void newItemStock_data();
    void newItemStock();
    void pricesTyped_data();
    void pricesTyped();
    void faultAtEveryStatement();
    void stockPosition_data();
    void stockPosition();
    void stockLockedInEdit();
    void movedToAnItemShowsItsStockNow();
    void pictureFromFile();
    void pictureFromScanner();
    void prints();
    void selezionaInUnderStockListShowsTheItem();
    void gridPricesAndZeroRatesByName();

private:
    void seed();
    std::unique_ptr<frmVociDiListino> openForm(bool faulty = false);
    // Gives null when the control is not a line edit, so the name must be that of a text field.
    static QLineEdit *field(frmVociDiListino &form, const char *name)
    {
        return qobject_cast<QLineEdit *>(form.fieldControl(QString::fromLatin1(name)));
    }
    // Chooses by the key stored with an entry, not by position. A key that is not found falls back
    // to the first entry, which is how the save checks get "class not chosen" with key 0.
    static void choose(frmVociDiListino &form, const char *combo, int key)
    {
        auto *c = qobject_cast<QComboBox *>(form.fieldControl(QString::fromLatin1(combo)));
        c->setCurrentIndex(qMax(0, fnIndexOfItemData(c, key)));
    }
    static void click(frmVociDiListino &form, const char *name)
    {
        QTest::mouseClick(form.button(QString::fromLatin1(name)), Qt::LeftButton);
    }
    // Nuovo with a complete material: class 2, VAT 1, unit 2.
    static void startMaterial(frmVociDiListino &form, const QString &description)
    {
        // Nuovo comes first, since it puts the window into adding; the fields are filled after
        // that. Codes, stock and picture are left for each case to set.
        click(form, "Nuovo");
        field(form, "txtDescrizione")->setText(description);
        choose(form, "cmbClasse", 2);
        choose(form, "cmbAliquotaIVA", 1);
        choose(form, "cmbUnitaDiMisura", 2);
        field(form, "txtPrezzo")->setText(QStringLiteral("2,5"));
    }
    // Reads through the fixture's connection and not through the faulty one, so an armed fault
    // cannot disturb the check itself.
    archivetest::TableRows archive() { return snapshot(m_fixture->db(), Tables); }

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    std::unique_ptr<SaneConfig> m_sane;
    // Shared with the window's data control; the test keeps its own hold on it to arm and disarm
    // the fault.
    std::shared_ptr<FaultyConnection> m_faulty;
    // Lives as long as the test object, so the files made in initTestCase serve all the cases, and
    // each scan is written here too.
    QTemporaryDir m_files;
};

void tst_VociDiListino::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // Made before any window is opened, because SANE looks at its folder setting only once.
    m_sane = std::make_unique<SaneConfig>();
    // The size of 30 x 20 is what the picture case later expects to find in the window.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(m_files.filePath(QStringLiteral("garze.png")), "PNG"));
    QFile text(m_files.filePath(QStringLiteral("note.jpg"))); // a picture's name, no picture inside
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
}

void tst_VociDiListino::init()
{
    // Unlike a read-only check, these cases save, so each one gets an archive of its own. Seeding
    // comes last because it writes through the fixture's connection.
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    seed();
}

void tst_VociDiListino::cleanup()
{
    // The faulty connection is let go before the fixture whose archive it leads to.
    m_faulty.reset();
    m_boxes.reset();
    m_fixture.reset();
}

// Item 1 a material in two warehouses, item 2 a treatment, item 3 a product below its minimum.
void tst_VociDiListino::seed()
{
    Connection &c = m_fixture->db();
    // The four numbers after the price are the stock in warehouses 1 to 3 and the minimum. The
    // stock position is what is held less the minimum, here 4 + 3 + 0 - 2 = 5.
    QVERIFY(insertItem(c, {1, "GARZE", "8001234", 2, "Garze sterili", 1.5, 4, 3, 0, 2, 1, 2}));
    QVERIFY(insertItem(c, {2, "ABLAZ", "8002", 1, "Ablazione tartaro", 60, 0, 0, 0, 0, 5, 5}));
    // Its position is 1 + 0 + 1 - 5 = -3. It is the only seeded item below its minimum and the
    // only one without a barcode.
    QVERIFY(insertItem(c, {3, "CEM", "", 3, "Cemento", 10, 1, 0, 1, 5, 1, 6}));
}

std::unique_ptr<frmVociDiListino> tst_VociDiListino::openForm(bool faulty)
{
    auto form = std::make_unique<frmVociDiListino>();
    form->fnInit();
    if (faulty) {
        // Wraps the connection the window already has, so that faults strike only the window's own
        // statements. The refresh makes the data control load its records again through the
        // wrapper.
        m_faulty = std::make_shared<FaultyConnection>(form->dcMain.connection());
        form->dcMain.setConnection(m_faulty);
        form->dcMain.refresh();
    }
    // Every case starts on item 1. The window is then shown, since mouse clicks and focus need
    // visible controls.
    form->fnCallFindRecord(1);
    form->resize(1000, 760);
    form->show();
    return form;
}

void tst_VociDiListino::saveChecks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("description empty") << "txtDescrizione" << "   " << msg::CampoOmesso << "Descrizione";
    QTest::newRow("class not chosen") << "cmbClasse" << "" << msg::CampoOmesso << "Classe";
    QTest::newRow("price not a number") << "txtPrezzo" << "12a" << msg::FormatoDati << "Prezzo";
    QTest::newRow("price above 9.999.999,99") << "txtPrezzo" << "10.000.000" << msg::FormatoDati << "Prezzo";
    QTest::newRow("internal code of another item") << "txtCodiceInterno" << "GARZE" << msg::RecordDuplicato
                                                   << "Codice Interno - GARZE - Garze sterili";
    QTest::newRow("internal code in other letters") << "txtCodiceInterno" << "garze" << msg::RecordDuplicato
                                                    << "Codice Interno - garze - Garze sterili";
    QTest::newRow("barcode of another item") << "txtCodiceABarre" << " 8001234 " << msg::RecordDuplicato
                                             << "Codice a Barre - 8001234 - Garze sterili";
    QTest::newRow("minimum not a number") << "txtMinima" << "tre" << msg::FormatoDati << "Minima";
    QTest::newRow("unreadable picture") << "txtImmagine" << "note.jpg" << msg::FormatoDati << "Immagine - ";
    QTest::newRow("missing picture") << "txtImmagine" << "manca.png" << msg::FormatoDati << "Immagine - ";
}

void tst_VociDiListino::saveChecks()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, title);
    // The picture rows carry bare file names, which become full paths here. manca.png is never
    // created, so it is the missing file.
    const QString value = control == "txtImmagine" ? m_files.filePath(typed) : typed;
    // The same checks must hold for a new item and for an edited one, so each row runs through
    // both.
    for (const bool adding : {true, false}) {
        auto form = openForm();
        // Item 1 would not do for the duplicate rows: GARZE and 8001234 are its own codes and
        // raise no objection there.
        form->fnCallFindRecord(3); // edit: the product, whose codes are its own
        const auto before = archive();
        if (adding)
            startMaterial(*form, QStringLiteral("Nuova voce"));
        else
            click(*form, "Modifica");
        if (control == "cmbClasse")
            choose(*form, "cmbClasse", 0);
        else
            field(*form, qPrintable(control))->setText(value);
        m_boxes->clear();
        // If a check let the value through, this Yes would store the item. The box's text and the
        // unchanged archive below both show that it did not.
        m_boxes->enqueue(ui::AnswerYes); // would confirm the save
        click(*form, "Salva");
        QCOMPARE(m_boxes->count(), 1);
        QCOMPARE(m_boxes->last().text, fnMessageText(message));
        QVERIFY2(m_boxes->last().title.contains(title), qPrintable(m_boxes->last().title));
        // Operation() is 1 while adding, 2 while editing and 0 when browsing; a refusal leaves it
        // as it was, so the user can correct the field.
        QCOMPARE(form->Operation(), adding ? 1 : 2);
        QVERIFY_SAME_ROWS(archive(), before);

        // Corrected, the item is saved.
        if (control == "cmbClasse")
            choose(*form, "cmbClasse", 3);
        else
            field(*form, qPrintable(control))->setText(control == "txtDescrizione" ? QStringLiteral("Corretta") : QString());
        // Price, codes, minimum and picture may be empty, so clearing the field was a valid
        // correction. The one box now expected is the question that comes before a save.
        m_boxes->clear();
        m_boxes->enqueue(ui::AnswerYes);
        click(*form, "Salva");
        QCOMPARE(m_boxes->count(), 1);
        QCOMPARE(m_boxes->last().text, fnMessageText(msg::Confermi));
        QCOMPARE(form->Operation(), 0);
        // The window is closed before the archive and the boxes it uses are replaced. The second
        // round needs a fresh archive, because this one now holds the first round's saved item.
        form.reset();
        cleanup();
        init();
    }
}

// With everything wrong at once, Salva names the description first, then the class, the price and the
// two codes, each as soon as the one before is put right.
void tst_VociDiListino::checksInTheirOrder()
{
    auto form = openForm();
    // The price is an amount: right-aligned in its field and in the grid.
    QVERIFY(field(*form, "txtPrezzo")->alignment() & Qt::AlignRight);
    const int priceColumn = 3;
    QCOMPARE(form->grid()->model()->headerData(priceColumn, Qt::Horizontal).toString(), QStringLiteral("Prezzo"));
    QVERIFY(form->grid()->model()->index(0, priceColumn).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    click(*form, "Nuovo");
    field(*form, "txtCodiceInterno")->setText(QStringLiteral("GARZE"));
    field(*form, "txtCodiceABarre")->setText(QStringLiteral("8001234"));
    field(*form, "txtPrezzo")->setText(QStringLiteral("12a"));
    choose(*form, "cmbClasse", 0);
    const QList<std::pair<QString, std::function<void()>>> steps{
        {QStringLiteral("Descrizione"), [&] { field(*form, "txtDescrizione")->setText(QStringLiteral("Nuova")); }},
        {QStringLiteral("Classe"), [&] { choose(*form, "cmbClasse", 2); }},
        {QStringLiteral("Prezzo"), [&] { field(*form, "txtPrezzo")->setText(QStringLiteral("3")); }},
        {QStringLiteral("Codice Interno"), [&] { field(*form, "txtCodiceInterno")->clear(); }},
        {QStringLiteral("Codice a Barre"), [&] { field(*form, "txtCodiceABarre")->clear(); }},
    };
    for (const auto &[label, fix] : steps) {
        m_boxes->clear();
        click(*form, "Salva");
        QCOMPARE(m_boxes->count(), 1);
        const QString title = m_boxes->last().title;
        QVERIFY2(title.startsWith(label) || title.startsWith(QStringLiteral("[ ") + label), qPrintable(label + ": " + title));
        fix();
    }
    m_boxes->clear();
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::Confermi));
    QCOMPARE(form->Operation(), 0);
}

void tst_VociDiListino::editedItemKeepsItsOwnCodes()
{
    auto form = openForm();
    QCOMPARE(form->dcMain.value("IDVoceDiListino").toInt(), 1);
    // GARZE and 8001234 are in the archive already, under this very item; the duplicate check must
    // leave the item's own row out of account.
    click(*form, "Modifica");
    field(*form, "txtDescrizione")->setText(QStringLiteral("Garze 10x10"));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    ResultSet rs;
    QVERIFY(m_fixture->db().query("SELECT [sCodiceInterno], [sCodiceABarre], [sDescrizione], [dScorta1], [dScorta2] "
                                  "FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 1", rs));
    QCOMPARE(rs.rows[0].value(0).toString(), QStringLiteral("GARZE"));
    QCOMPARE(rs.rows[0].value(1).toString(), QStringLiteral("8001234"));
    QCOMPARE(rs.rows[0].value(2).toString(), QStringLiteral("Garze 10x10"));
    // The stock is read back as well: saving an edit must leave both warehouses at their seeded 4
    // and 3.
    QCOMPARE(rs.rows[0].value(3).toDouble(), 4.0);
    QCOMPARE(rs.rows[0].value(4).toDouble(), 3.0);
    // An edit writes no movement.
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblMovimentiMagazzino]").toInt(), 0);
}

void tst_VociDiListino::codeTakenMeanwhileIsRefused()
{
    // Another workstation stores an item with the same barcode while the save is being confirmed.
    QLoggingCategory::setFilterRules(QStringLiteral("clinora.*.warning=false"));
    // Runs on every way out, including the early return of a failed QCOMPARE, so warnings are
    // silenced in this case only.
    const auto restoreLog = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    auto form = openForm();
    startMaterial(*form, QStringLiteral("Guanti"));
    field(*form, "txtCodiceABarre")->setText(QStringLiteral("8009999"));
    // With stock typed, a successful save would also write a load movement. Finding none
    // afterwards shows that nothing of the failed save remained.
    field(*form, "txtScorta1")->setText(QStringLiteral("5"));
    bool asked = false;
    // The duplicate check has already passed when this question appears, so the other item slips
    // in between check and write. That is why the refusal is NonRiuscita and not RecordDuplicato.
    m_boxes->setResponder([&](const ui::MessageRequest &) {
        // The message about the failure passes through here as well, and must not insert item 9 a
        // second time.
        if (!asked)
            insertItem(m_fixture->db(), {9, "ALTRO", "8009999", 2, "Altra postazione"});
        asked = true;
        return int(ui::AnswerYes);
    });
    click(*form, "Salva");
    // The responder refers to a local variable, so it must not outlive this function; the later
    // question is answered from the queue.
    m_boxes->setResponder({});
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::NonRiuscita));
    QCOMPARE(form->Operation(), 1);
    // The one row found is the other workstation's. The window stays in adding, with its values
    // ready for another try.
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblVociDiListino] WHERE [sCodiceABarre] = '8009999'").toInt(), 1);
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblMovimentiMagazzino]").toInt(), 0);
    // With a code of its own the same item is stored.
    field(*form, "txtCodiceABarre")->setText(QStringLiteral("8009998"));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    // Stock was typed for warehouse 1 only, hence a single movement.
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblMovimentiMagazzino]").toInt(), 1);
}

void tst_VociDiListino::newItemStock_data()
{
    QTest::addColumn<int>("classKey");
    QTest::addColumn<QStringList>("typed");  // stock 1, 2, 3 and minimum
    QTest::addColumn<QStringList>("stored"); // the same as stored
    // Each entry reads warehouse|description|quantity loaded.
    QTest::addColumn<QStringList>("movements");
    // Neither the empty field nor the typed 0 gives a movement; both are stored as 0.
    QTest::newRow("material in warehouse 1") << 2 << QStringList{"5", "", "0", "1"} << QStringList{"5", "0", "0", "1"}
                                             << QStringList{"1|[Magazzino 1] Carico n. 5|5"};
    // The description carries the quantity in Italian form, "2,5", while the last part is the
    // stored number printed with a point.
    QTest::newRow("material in two warehouses") << 3 << QStringList{"0", "7", "2,5", ""} << QStringList{"0", "7", "2.5", "0"}
                                                << QStringList{"2|[Magazzino 2] Carico n. 7|7", "3|[Magazzino 3] Carico n. 2,5|2.5"};
    // The minimum is only a threshold, so a 4 there loads nothing.
    QTest::newRow("material without stock") << 2 << QStringList{"", "", "", "4"} << QStringList{"0", "0", "0", "4"}
                                            << QStringList{};
    // Class 1 keeps no stock: all that was typed, the minimum included, is stored as 0 and no
    // movement is written.
    QTest::newRow("treatment with stock typed") << 1 << QStringList{"5", "3", "0", "2"} << QStringList{"0", "0", "0", "0"}
                                                << QStringList{};
}

// An implant at 1.250,00: the price typed key by key, in every form the practice writes it.
void tst_VociDiListino::pricesTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::newRow("1.250,00") << "1.250,00" << 1250.0;
    QTest::newRow("1250,00") << "1250,00" << 1250.0;
    QTest::newRow("1250.00") << "1250.00" << 1250.0;
    QTest::newRow("9.999.999,99") << "9.999.999,99" << 9999999.99;
}

void tst_VociDiListino::pricesTyped()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    auto form = openForm();
    startMaterial(*form, QStringLiteral("Impianto"));
    QLineEdit *price = field(*form, "txtPrezzo");
    price->clear();
    price->setFocus();
    QTest::keyClicks(price, typed);
    QCOMPARE(price->text(), typed);
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(m_fixture->db().scalar("SELECT [dPrezzo] FROM [tblVociDiListino] WHERE [sDescrizione] = 'Impianto'").toDouble(), stored);
}

void tst_VociDiListino::newItemStock()
{
    QFETCH(int, classKey);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, movements);
    auto form = openForm();
    startMaterial(*form, QStringLiteral("Guanti"));
    // Replaces the class 2 that startMaterial chose.
    choose(*form, "cmbClasse", classKey);
    const char *fields[] = {"txtScorta1", "txtScorta2", "txtScorta3", "txtMinima"};
    for (int i = 0; i < 4; ++i)
        field(*form, fields[i])->setText(typed[i]);
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    // The seeded items have keys 1 to 3, so the new one gets 4, and the window stands on it after
    // the save.
    QCOMPARE(form->dcMain.value("IDVoceDiListino").toInt(), 4);
    ResultSet rs;
    QVERIFY(m_fixture->db().query("SELECT [dScorta1], [dScorta2], [dScorta3], [dMinima], [IDClasse], [IDUnitaDiMisura], [dPrezzo] "
                                  "FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 4", rs));
    QCOMPARE(rs.rows.size(), 1);
    // QString::number writes a decimal point whatever the locale, so 2.5 matches the "2.5"
    // expected.
    QStringList got;
    for (int i = 0; i < 4; ++i)
        got << QString::number(rs.rows[0].value(i).toDouble());
    QCOMPARE(got, stored);
    QCOMPARE(rs.rows[0].value(4).toInt(), classKey);
    QCOMPARE(rs.rows[0].value(5).toInt(), 2);
    QCOMPARE(rs.rows[0].value(6).toDouble(), 2.5);
    ResultSet log;
    // Sorted by key, the movements come in the order they were written, which must be that of the
    // warehouses.
    QVERIFY(m_fixture->db().query("SELECT [iMagazzino], [sDescrizione], [dQuantitaIN], [dtData], [IDVoceDiListino] "
                                  "FROM [tblMovimentiMagazzino] ORDER BY [IDMovimentoMagazzino]", log));
    QStringList written;
    for (const auto &r : std::as_const(log.rows)) {
        // A plain %3 is not localized, so the quantity appears with a point here.
        written << QStringLiteral("%1|%2|%3").arg(r.value(0).toInt()).arg(r.value(1).toString()).arg(r.value(2).toDouble());
        QCOMPARE(r.value(3).toDate(), QDate::currentDate());
        QCOMPARE(r.value(4).toInt(), 4);
    }
    QCOMPARE(written, movements);
    // The window shows what was stored and not what was typed: the treatment's 5 has turned into
    // 0, and an empty field reads 0.
    QCOMPARE(field(*form, "txtScorta1")->text(), stored[0] == "0" ? QStringLiteral("0") : stored[0]);
}

void tst_VociDiListino::faultAtEveryStatement()
{
    const auto seeded = archive();
    QLoggingCategory::setFilterRules(QStringLiteral("clinora.*.warning=false"));
    const auto restoreLog = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    // The fault is armed when the save is confirmed, so statement n is the n-th of the save's
    // transaction; the first n that finds the archive changed lies past the COMMIT.
    int committedAt = 0;
    // The rounds need no new archive, since each failed save has to leave it as seeded. The limit
    // of 60 ends the search if no save ever succeeds; committedAt then stays 0 and the last check
    // fails.
    for (int n = 1; n <= 60 && !committedAt; ++n) {
        auto form = openForm(true);
        startMaterial(*form, QStringLiteral("Guanti"));
        // Two warehouses are stocked, so the transaction holds the item and two movements.
        field(*form, "txtScorta1")->setText(QStringLiteral("5"));
        field(*form, "txtScorta3")->setText(QStringLiteral("2"));
        m_boxes->clear();
        bool asked = false;
        m_boxes->setResponder([&, n](const ui::MessageRequest &) {
            if (!asked) // the save's question; a refusal's message after it arms nothing
                m_faulty->arm(n);
            asked = true;
            return int(ui::AnswerYes);
        });
        click(*form, "Salva");
        // Taken away before the round ends, because the responder refers to that round's own
        // variable.
        m_boxes->setResponder({});
        // Read before disarm(), so that the round's result is noted while the fault is still in
        // place.
        const bool fired = m_faulty->fired();
        m_faulty->disarm();
        const QString where = QStringLiteral("statement %1").arg(n);
        // Any change counts as a commit and must then be a whole one. A save that stored the item
        // with fewer than two movements would land here and fail the count.
        if (archive() != seeded) {
            committedAt = n;
            QCOMPARE(form->Operation(), 0);
            QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblMovimentiMagazzino]").toInt(), 2);
        } else {
            // An unchanged archive is only proof if the fault really struck; otherwise the save
            // failed for some other reason.
            QVERIFY2(fired, qPrintable(where));
            QCOMPARE(m_boxes->last().text, fnMessageText(msg::NonRiuscita));
            QCOMPARE(form->Operation(), 1);
            // The typed values stay for another try.
            QCOMPARE(field(*form, "txtDescrizione")->text(), QStringLiteral("Guanti"));
            QCOMPARE(field(*form, "txtScorta3")->text(), QStringLiteral("2"));
        }
    }
    // Item, its key, two movements with theirs: several statements were broken one by one.
    QVERIFY2(committedAt > 5, qPrintable(QString::number(committedAt)));
}

void tst_VociDiListino::stockPosition_data()
{
    QTest::addColumn<QStringList>("stock"); // stock 1, 2, 3 and minimum
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("red");
    // What is held less the minimum: 2 - 3 = -1. The position is red only below zero, so the next
    // row's 0 stays black.
    QTest::newRow("one below the minimum") << QStringList{"2", "0", "0", "3"} << "-1" << true;
    QTest::newRow("at the minimum") << QStringList{"2", "0", "0", "2"} << "0" << false;
    // 1.5 + 2 + 0.5 - 1 = 3, shown without decimals.
    QTest::newRow("over three warehouses") << QStringList{"1,5", "2", "0,5", "1"} << "3" << false;
    // Empty fields count as 0, which gives 0 - 0.5 = -0.5.
    QTest::newRow("nothing and a minimum") << QStringList{"", "", "", "0,5"} << "-0,5" << true;
}

void tst_VociDiListino::stockPosition()
{
    QFETCH(QStringList, stock);
    QFETCH(QString, shown);
    QFETCH(bool, red);
    // While typed into a new item (each field left as a user leaves it).
    auto form = openForm();
    startMaterial(*form, QStringLiteral("Guanti"));
    const char *fields[] = {"txtScorta1", "txtScorta2", "txtScorta3", "txtMinima"};
    // Giving the next field the focus takes it from the one before. The minimum comes last and
    // keeps the focus, so the position has to follow the typing itself.
    for (int i = 0; i < 4; ++i) {
        QLineEdit *f = field(*form, fields[i]);
        f->setFocus();
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Delete);
        QTest::keyClicks(f, stock[i]);
    }
    QCOMPARE(form->stockPosition()->text(), shown);
    QCOMPARE(form->stockPositionIsRed(), red);
    QVERIFY(form->stockPosition()->styleSheet().contains(red ? "red" : "black"));
    // As stored.
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    // Going to item 1 (4 + 3 - 2 = 5, not red) and back makes the window work the position out
    // from the stored record, not from what was typed.
    form->fnCallFindRecord(1);
    QCOMPARE(form->stockPosition()->text(), QStringLiteral("5"));
    QVERIFY(!form->stockPositionIsRed());
    form->fnCallFindRecord(4);
    QCOMPARE(form->stockPosition()->text(), shown);
    QCOMPARE(form->stockPositionIsRed(), red);
}

void tst_VociDiListino::stockLockedInEdit()
{
    auto form = openForm();
    click(*form, "Modifica");
    // Stock changes only through movements once an item exists, and an edit writes none; so the
    // three quantities are read-only while the minimum stays open.
    for (const char *name : {"txtScorta1", "txtScorta2", "txtScorta3"})
        QVERIFY2(field(*form, name)->isReadOnly(), name);
    QVERIFY(!field(*form, "txtMinima")->isReadOnly());
    QVERIFY(field(*form, "txtMinima")->styleSheet().contains("palette(button)"));
    // Typing into a locked stock field changes nothing; the minimum does.
    QTest::keyClicks(field(*form, "txtScorta1"), "9");
    // Item 1's seeded stock in warehouse 1.
    QCOMPARE(field(*form, "txtScorta1")->text(), QStringLiteral("4"));
    field(*form, "txtMinima")->setText(QStringLiteral("10"));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(m_fixture->db().scalar("SELECT [dMinima] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 1").toDouble(), 10.0);
    QCOMPARE(m_fixture->db().scalar("SELECT [dScorta1] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 1").toDouble(), 4.0);
    // 4 + 3 - 10 = -3: raising the minimum alone turns the position red.
    QCOMPARE(form->stockPosition()->text(), QStringLiteral("-3"));
    QVERIFY(form->stockPositionIsRed());
    // New: everything writable; browse: nothing.
    click(*form, "Nuovo");
    for (const char *name : {"txtScorta1", "txtScorta2", "txtScorta3", "txtMinima"})
        QVERIFY2(!field(*form, name)->isReadOnly(), name);
    // The list cannot be filtered while a new item is being entered.
    QVERIFY(!form->classFilter()->isEnabled());
    // Annulla asks before it drops the new item; Yes returns the window to browsing, where the
    // fields lock and the filter opens again.
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Annulla");
    QVERIFY(field(*form, "txtMinima")->isReadOnly());
    QVERIFY(form->classFilter()->isEnabled());
}

void tst_VociDiListino::movedToAnItemShowsItsStockNow()
{
    // The warehouse dialog moves the window to the item it just loaded: the window shows the new stock.
    auto form = openForm();
    // Leaves item 1 first, so that coming back to it below is a real move to another record.
    form->fnCallFindRecord(3);
    warehouse::StockMove move;
    move.item = 1;
    move.warehouse = 1;
    move.quantity = 3;
    move.description = QStringLiteral("[Magazzino 1] Carico n. 3");
    // Written straight to the archive, behind the window's back: the records it has loaded still
    // hold the old stock.
    QCOMPARE(warehouse::StockMovements(m_fixture->db()).apply(move), warehouse::MoveResult::Done);
    form->fnCallFindRecord(1);
    // 4 + 3 = 7 in warehouse 1, and the position is 7 + 3 - 2 = 8. fnCallFindRecord therefore has
    // to read the item again and not rely on the rows it had.
    QCOMPARE(field(*form, "txtScorta1")->text(), QStringLiteral("7"));
    QCOMPARE(form->stockPosition()->text(), QStringLiteral("8"));
    // While an edit is pending it is asked first, and No keeps the edit as typed.
    click(*form, "Modifica");
    field(*form, "txtDescrizione")->setText(QStringLiteral("In corso"));
    m_boxes->enqueue(ui::AnswerNo);
    form->fnCallFindRecord(3);
    QCOMPARE(form->Operation(), 2);
    QCOMPARE(field(*form, "txtDescrizione")->text(), QStringLiteral("In corso"));
}

void tst_VociDiListino::pictureFromFile()
{
    // Declared before the window, so it is destroyed after it.
    FakeFileDialogs dialogs;
    auto form = openForm();
    // A picture can be chosen only while the item is being edited, not while browsing.
    QVERIFY(!form->findChild<ImageButton *>("imgBtnApri")->isEnabled());
    click(*form, "Modifica");
    QVERIFY(form->findChild<ImageButton *>("imgBtnApri")->isEnabled());

    // A file that is no picture: told, the path as it was.
    dialogs.answer = m_files.filePath(QStringLiteral("note.jpg"));
    QTest::mouseClick(form->findChild<ImageButton *>("imgBtnApri"), Qt::LeftButton);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::FormatoDati));
    // The title names the file that was refused.
    QVERIFY(m_boxes->last().title.contains(dialogs.answer));
    QCOMPARE(field(*form, "txtImmagine")->text(), QString());
    QVERIFY(dialogs.filters.last().contains("*.bmp *.dib") && dialogs.filters.last().contains("*.ico"));
    // Cancelled: nothing changes.
    dialogs.answer.clear();
    // Called directly this time; it does the same work as a click on the button.
    form->fnApri();
    QCOMPARE(field(*form, "txtImmagine")->text(), QString());
    // A picture: the path and the box show it, Salva stores the path.
    dialogs.answer = m_files.filePath(QStringLiteral("garze.png"));
    form->fnApri();
    QCOMPARE(field(*form, "txtImmagine")->text(), dialogs.answer);
    // The box holds the picture at its own size, the 30 x 20 drawn in initTestCase.
    QVERIFY(form->pictureBox()->pixmap().size() == QSize(30, 20));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(m_fixture->db().scalar("SELECT [sImmagine] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 1").toString(),
             dialogs.answer);
    // Another item: no picture; back: the picture again.
    form->fnCallFindRecord(2);
    // Item 2 has no picture, so the box must be emptied and not keep the one of item 1.
    QVERIFY(form->pictureBox()->pixmap().isNull());
    form->fnCallFindRecord(1);
    QVERIFY(!form->pictureBox()->pixmap().isNull());
}

void tst_VociDiListino::pictureFromScanner()
{
    FakeFileDialogs dialogs;
    auto form = openForm();
    click(*form, "Modifica");
    // A path is set beforehand, so that a failed scan which cleared it would be noticed.
    field(*form, "txtImmagine")->setText(m_files.filePath(QStringLiteral("garze.png")));

    // No scanner: told at once, before any file name is asked; the path as it was.
    m_sane->setBackends({});
    dialogs.answer = m_files.filePath(QStringLiteral("scansione"));
    QTest::mouseClick(form->findChild<ImageButton *>("imgBtnScan"), Qt::LeftButton);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::NonRiuscita));
    QCOMPARE(m_boxes->last().title, QStringLiteral("[ Acquisisci ]"));
    // No filter was recorded, so the save dialog was never reached.
    QVERIFY(dialogs.filters.isEmpty());
    QCOMPARE(field(*form, "txtImmagine")->text(), m_files.filePath(QStringLiteral("garze.png")));

    // Everything up to here runs without the backend; only a real scan needs it.
    if (!saneTestBackendInstalled())
        QSKIP("SANE's test backend is not installed");
    // SANE's test device: a page scanned into the JPEG named, the bitmap beside it.
    m_sane->setBackends({QStringLiteral("test")});
    m_boxes->clear();
    form->fnAcquisisci();
    QCOMPARE(m_boxes->count(), 0);
    // The save dialog answered "scansione" with no extension, so ".jpg" is added to the name. The
    // bitmap beside it is then scansione.jpg.bmp.
    const QString jpeg = m_files.filePath(QStringLiteral("scansione.jpg"));
    QCOMPARE(field(*form, "txtImmagine")->text(), jpeg);
    QImage scanned;
    // The format is given explicitly, so the load succeeds only if the content really is a JPEG.
    QVERIFY(scanned.load(jpeg, "JPEG"));
    QVERIFY(QFile::exists(jpeg + QStringLiteral(".bmp")));
    QVERIFY(!form->pictureBox()->pixmap().isNull());
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(m_fixture->db().scalar("SELECT [sImmagine] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 1").toString(), jpeg);

    // Cancelled in the save dialog: the path stays.
    click(*form, "Modifica");
    dialogs.answer.clear();
    form->fnAcquisisci();
    QCOMPARE(field(*form, "txtImmagine")->text(), jpeg);
}

void tst_VociDiListino::prints()
{
    const QString shipped = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/REPORT/");
    const QString report = m_fixture->folder() + QStringLiteral("/REPORT/");
    QDir(m_fixture->folder()).mkpath(QStringLiteral("REPORT/parti"));
    for (const QString &file : QDir(shipped).entryList(QDir::Files))
        QVERIFY(QFile::copy(shipped + file, report + file));
    for (const QString &file : QDir(shipped + "parti").entryList(QDir::Files))
        QVERIFY(QFile::copy(shipped + "parti/" + file, report + "parti/" + file));
    QStringList templates;
    QString pdf = m_fixture->folder() + QStringLiteral("/stampa.pdf");
    reports::setPreviewHandler([&](reports::ReportEngine &engine, const QString &file, QWidget *) {
        templates << QFileInfo(file).fileName();
        reporttest::keepPrintedRows();
        return engine.exportPdf(pdf);
    });
    const auto restore = qScopeGuard([] { reports::setPreviewHandler({}); });
    auto column = [](const QList<QVariantHash> &rows, const char *name) {
        QStringList out;
        for (const auto &r : rows)
            out << r.value(QString::fromLatin1(name)).toString();
        return out;
    };

    // The item card: the item on screen with its list texts and its stock position.
    auto form = openForm();
    QTest::mouseClick(form->button("Stampa"), Qt::LeftButton);
    QCOMPARE(templates, QStringList{"voci_di_listino.lst"});
    auto rows = reporttest::printedRows(reports::printtable::VociDiListino);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("Codice").toInt(), 1);
    QCOMPARE(rows[0].value("Classe").toString(), QStringLiteral("Materiali"));
    QCOMPARE(rows[0].value("UnitaDiMisura").toString(), QStringLiteral("PZ"));
    QCOMPARE(rows[0].value("AliquotaIVA").toDouble(), 22.0);
    QCOMPARE(rows[0].value("Situazione").toDouble(), 5.0);
    QVERIFY2(reporttest::pdfText(pdf).contains("Garze sterili"), qPrintable(reporttest::pdfText(pdf)));
    QCOMPARE(rows[0].value("DescrizioneIVA").toString(), QStringLiteral("22 %")); // the rate by its name, printed
    QVERIFY2(reporttest::pdfText(pdf).contains("22 %"), qPrintable(reporttest::pdfText(pdf)));

    // The inventory: the listed items that keep stock, valued at price times quantity held.
    form->fnCallFindRecord(3);
    QTest::mouseClick(form->findChild<ImageButton *>("imgBtnInventario"), Qt::LeftButton);
    QCOMPARE(templates.last(), QStringLiteral("inventario.lst"));
    rows = reporttest::printedRows(reports::printtable::VociDiListino);
    QCOMPARE(column(rows, "Descrizione"), (QStringList{"Cemento", "Garze sterili"}));
    QCOMPARE(column(rows, "Situazione"), (QStringList{"2", "7"}));
    auto header = reporttest::printedRows(QStringLiteral("tblAzienda"));
    QCOMPARE(header.size(), 1);
    QCOMPARE(header[0].value("numField1").toDouble(), 10 * 2 + 1.5 * 7);
    QCOMPARE(form->dcMain.value("IDVoceDiListino").toInt(), 3);

    // The price list: every listed item, treatments too, without stock.
    QTest::mouseClick(form->findChild<ImageButton *>("imgBtnStLista"), Qt::LeftButton);
    QCOMPARE(templates.last(), QStringLiteral("listino.lst"));
    rows = reporttest::printedRows(reports::printtable::VociDiListino);
    QCOMPARE(column(rows, "Descrizione"), (QStringList{"Ablazione tartaro", "Cemento", "Garze sterili"}));
    QCOMPARE(column(rows, "Prezzo"), (QStringList{"60", "10", "1.5"}));
    QCOMPARE(column(rows, "Scorta1"), (QStringList{"0", "0", "0"}));
    const QString listed = reporttest::pdfText(pdf);
    for (const QString &rate : column(rows, "DescrizioneIVA")) // a 0 % rate printed with its name, never a bare 0
        QVERIFY2(!rate.isEmpty() && listed.contains(rate), qPrintable(rate + QLatin1Char('\n') + listed));

    // The class filter lists one class; with only treatments the inventory has no rows and no value.
    form->classFilter()->setCurrentIndex(fnIndexOfItemData(form->classFilter(), 1));
    emit form->classFilter()->activated(form->classFilter()->currentIndex());
    QCOMPARE(form->dcMain.recordCount(), 1);
    form->fnInventario();
    QVERIFY(reporttest::printedRows(reports::printtable::VociDiListino).isEmpty());
    QCOMPARE(reporttest::printedRows(QStringLiteral("tblAzienda")).value(0).value("numField1").toDouble(), 0.0);
}

void tst_VociDiListino::selezionaInUnderStockListShowsTheItem()
{
    // The window must be registered first, because the list reaches it by name through the window
    // manager and not through openForm().
    pricelist::registerWindows(WindowManager::instance());
    frmSottoscorta list;
    list.fnInit();
    list.show();
    auto *grid = list.findChild<QTableView *>(QStringLiteral("grdMain"));
    QCOMPARE(grid->model()->rowCount(), 1); // the product below its minimum
    grid->selectRow(0);
    QTest::mouseClick(list.findChild<QPushButton *>(QStringLiteral("cmdSeleziona")), Qt::LeftButton);
    // The cast gives null if the window was not opened or is of another type; the next check stops
    // the case before the pointer is used.
    auto *form = qobject_cast<frmVociDiListino *>(WindowManager::instance().loadedForm(QStringLiteral("frmVociDiListino")));
    QVERIFY(form);
    QCOMPARE(form->dcMain.value("IDVoceDiListino").toInt(), 3);
    QCOMPARE(field(*form, "txtDescrizione")->text(), QStringLiteral("Cemento"));
    // This window was opened through the manager and no smart pointer here owns it, so it is
    // unloaded by hand before cleanup() takes the archive away.
    WindowManager::instance().fnUnloadForm(form);
}

// The grid shows prices as amounts (1.250,00 and 1,50, never 1250 or 1,5); the rate combo tells the two
// 0 % rates apart.
void tst_VociDiListino::gridPricesAndZeroRatesByName()
{
    QVERIFY(m_fixture->db().execute("UPDATE [tblVociDiListino] SET [dPrezzo] = 1250 WHERE [IDVoceDiListino] = 2"));
    auto form = openForm();
    QAbstractItemModel *grid = form->grid()->model();
    QHash<QString, QString> prices;
    for (int r = 0; r < grid->rowCount(); ++r)
        prices.insert(grid->index(r, 2).data().toString(), grid->index(r, 3).data().toString());
    QCOMPARE(prices.value("Ablazione tartaro"), QStringLiteral("1.250,00"));
    QCOMPARE(prices.value("Garze sterili"), QStringLiteral("1,50"));
    auto *rates = qobject_cast<QComboBox *>(form->fieldControl("cmbAliquotaIVA"));
    QVERIFY(rates);
    QVERIFY(fnIndexOfItemData(rates, 5) >= 0 && fnIndexOfItemData(rates, 6) >= 0);
    QCOMPARE(rates->itemText(fnIndexOfItemData(rates, 5)), QStringLiteral("0 % Esente art. 10"));
    QCOMPARE(rates->itemText(fnIndexOfItemData(rates, 6)), QStringLiteral("0 % Escluso art. 15"));
    QCOMPARE(rates->itemText(fnIndexOfItemData(rates, 1)), QStringLiteral("22 %"));
}

QTEST_MAIN(tst_VociDiListino)
#include "tst_vocidilistino.moc"
