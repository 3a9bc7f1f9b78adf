#include "pricelist/PriceListArchive.h"

#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "pricelist/ui/frmRiga.h"
#include "core/Messages.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace pricelisttest;

namespace {

// The owner of the dialog: keeps the lines it is handed.
class Owner : public QWidget, public LineReceiver
{
public:
    // Keeps each line handed over and answers true, so a case can check how many lines arrived as
    // well as what they hold.
    bool fnAddItem(const LineValues &line) override
    {
        received << line;
        return true;
    }
    QList<LineValues> received;
};

} // namespace

// The line dialog driven through its controls, over a small price list.
class tst_Riga : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scannedBarcodeAndEnterGivesTheItem();
    void lookUps_data();
    void lookUps();
    void refusals_data();
    void refusals();
    void pricesAsAPracticeWritesThem_data();
    void pricesAsAPracticeWritesThem();
    void unknownCodeRefusedUntilSlega();
    void typedLineWithoutLookUpIsFree();
    void unchangedListedLineKeepsItsItem();
    void listRowAndClassFilter();
    void annullaHandsNothing();
    void textsFromTheLanguageFile();
    void zeroRatesToldApart();

private:
    // With no argument the dialog opens for a new line; with a filled row it opens on a line that
    // is already listed.
    void open(const LineValues &row = {});
    // The name must be the object name of a control in the open dialog: findChild gives null
    // otherwise, and the callers use the result at once.
    QLineEdit *line(const char *name) const { return m_dialog->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    QPushButton *button(const char *name) const { return m_dialog->findChild<QPushButton *>(QString::fromLatin1(name)); }
    // Types into a field and leaves it, as a user does.
    void type(const char *name, const QString &text) const
    {
        // The field needs the focus first, because the closing Tab has to make it lose it again.
        // Select and Delete empty it, so an empty text really leaves an empty field.
        QLineEdit *f = line(name);
        f->setFocus();
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Delete);
        QTest::keyClicks(f, text);
        QTest::keyClick(f, Qt::Key_Tab);
    }
    void clickOk() const { QTest::mouseClick(button("cmdOK"), Qt::LeftButton); }

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    std::unique_ptr<Owner> m_owner;
    std::unique_ptr<frmRiga> m_dialog;
};

void tst_Riga::initTestCase()
{
    // Numbers are typed and shown with a decimal comma in the cases below, such as "37,5".
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    Connection &c = m_fixture->db();
    // The items are chosen to be confusable: barcode 8001234 is the start of item 3's 80012345,
    // and ABLAZ and ABUTM share their first two letters. Items 2 and 4 are both of class 1, and
    // item 4 has no barcode.
    QVERIFY(insertItem(c, {1, "GARZE", "8001234", 2, "Garze sterili", 1.5, 4, 3, 0, 2, 1, 2}));
    QVERIFY(insertItem(c, {2, "ABLAZ", "8002", 1, "Ablazione tartaro", 60, 0, 0, 0, 0, 5, 5}));
    QVERIFY(insertItem(c, {3, "GUANTI", "80012345", 3, "Guanti", 8, 0, 0, 7, 0, 1, 6}));
    QVERIFY(insertItem(c, {4, "ABUTM", "", 1, "Abutment", 12.5, 0, 0, 0, 0, 1, 3}));
}

void tst_Riga::init()
{
    // New for each case, so the counts of boxes and of received lines start at zero.
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    m_owner = std::make_unique<Owner>();
}

void tst_Riga::cleanup()
{
    // The dialog goes first, since it holds a plain pointer to the owner.
    m_dialog.reset();
    m_owner.reset();
    m_boxes.reset();
}

void tst_Riga::open(const LineValues &row)
{
    // The owner and the row are set before fnInit. Activation comes last, because only a field in
    // the active window can hold the keyboard focus that the cases type into and compare.
    m_dialog = std::make_unique<frmRiga>();
    m_dialog->prForm = m_owner.get();
    m_dialog->fnLetRiga(row);
    m_dialog->fnInit();
    m_dialog->show();
    QApplication::setActiveWindow(m_dialog.get());
}

void tst_Riga::scannedBarcodeAndEnterGivesTheItem()
{
    open();
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Inserimento/Modifica Voci di Listino"));
    QCOMPARE(line("txtQuantita")->text(), QStringLiteral("1"));
    // The reader types the code and Enter, nothing else: the exact barcode, not the longer one.
    line("txtCodiceABarre")->setFocus();
    // No Tab is sent, so the single Return has to do both steps: look the item up and confirm the
    // line.
    QTest::keyClicks(line("txtCodiceABarre"), QStringLiteral("8001234"));
    QTest::keyClick(line("txtCodiceABarre"), Qt::Key_Return);

    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_owner->received.size(), 1);
    // The quantity was never typed, so it is the 1 the dialog opened with, and the total is 1 x
    // 1.5. Notes and row key are left at their defaults here.
    LineValues expected;
    expected.itemKey = 1;
    expected.internalCode = QStringLiteral("GARZE");
    expected.description = QStringLiteral("Garze sterili");
    expected.price = 1.5;
    expected.quantity = 1;
    expected.total = 1.5;
    expected.barcode = QStringLiteral("8001234");
    expected.unitKey = 2;
    expected.vatKey = 1;
    QCOMPARE(m_owner->received.first(), expected);
}

void tst_Riga::lookUps_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("total");

    // The total is the item's price times the quantity: 2 x 8 gives 16, and 3 x 12.5 gives "37,5"
    // below. "ABU" is enough for item 4, since ABLAZ differs from it at the third letter.
    QTest::newRow("code") << "txtCodice" << "3" << "2" << 3 << "Guanti" << "16";
    QTest::newRow("internal-code prefix") << "txtCodiceInterno" << "ABU" << "3" << 4 << "Abutment" << "37,5";
    QTest::newRow("internal code in any case") << "txtCodiceInterno" << "garze" << "1" << 1 << "Garze sterili" << "1,5";
    QTest::newRow("barcode") << "txtCodiceABarre" << "8002" << "1" << 2 << "Ablazione tartaro" << "60";
}

void tst_Riga::lookUps()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, quantity);
    QFETCH(int, item);
    QFETCH(QString, description);
    QFETCH(QString, total);

    open();
    type(qPrintable(field), text);
    QCOMPARE(line("txtDescrizione")->text(), description);
    QVERIFY(!line("txtDescrizione")->isEnabled()); // it comes from the item
    // The total is read only after the quantity field has been left, and it must then follow the
    // new quantity.
    type("txtQuantita", quantity);
    QCOMPARE(line("txtTotale")->text(), total);
    clickOk();
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(m_owner->received.size(), 1);
    QCOMPARE(m_owner->received.first().itemKey, item);
    QCOMPARE(m_owner->received.first().description, description);
    // The expected total is text in the Italian form, so it is parsed back: "37,5" is compared as
    // 37.5.
    QCOMPARE(m_owner->received.first().total, values::parseNumber(total));
}

void tst_Riga::refusals_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("focused");

    QTest::newRow("quantity 0") << "8001234" << "" << "0" << msg::FormatoDati << "Q.tà" << "txtQuantita";
    QTest::newRow("empty quantity") << "8001234" << "" << "" << msg::CampoOmesso << "Q.tà" << "txtQuantita";
    QTest::newRow("price above 9.999.999,99") << "8001234" << "10000000,00" << "1" << msg::FormatoDati << "Prezzo"
                                              << "txtPrezzo";
    QTest::newRow("price with a point and one decimal") << "8001234" << "1250.5" << "1" << msg::FormatoDati << "Prezzo"
                                                        << "txtPrezzo";
    QTest::newRow("quantity with a point and one decimal") << "8001234" << "" << "1.5" << msg::FormatoDati << "Q.tà"
                                                           << "txtQuantita";
    QTest::newRow("nothing chosen") << "" << "" << "1" << msg::CampoOmesso << "Descrizione" << "txtDescrizione";
}

void tst_Riga::refusals()
{
    QFETCH(QString, barcode);
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(QString, message);
    QFETCH(QString, field);
    QFETCH(QString, focused);

    open();
    // An empty column means that the field is not touched at all, which for the barcode leaves the
    // line without an item.
    if (!barcode.isEmpty())
        type("txtCodiceABarre", barcode);
    if (!price.isEmpty())
        type("txtPrezzo", price);
    // The seven characters must still be there, so that the refusal comes from OK and not from a
    // limit while typing. Rows without a price compare the field with itself.
    QCOMPARE(line("txtPrezzo")->text(), price.isEmpty() ? line("txtPrezzo")->text() : price); // not cut short
    type("txtQuantita", quantity);
    clickOk();
    // A refusal shows one box, keeps the dialog open, hands nothing over and puts the focus on the
    // field at fault.
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(message));
    QVERIFY2(m_boxes->last().title.contains(field), qPrintable(m_boxes->last().title));
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_owner->received.isEmpty());
    // focusWidget() is null when no widget has the focus; the empty name then makes the comparison
    // fail instead of crashing.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focused);
}

// Typed key by key through the field filter: with or without thousands separators, a point before two
// decimals, up to 9.999.999,99; quantities with decimals.
void tst_Riga::pricesAsAPracticeWritesThem_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<double>("unitPrice");
    QTest::addColumn<double>("total");
    QTest::newRow("1250,00") << "1250,00" << "1" << 1250.0 << 1250.0;
    QTest::newRow("1.250,00") << "1.250,00" << "1" << 1250.0 << 1250.0;
    QTest::newRow("1250.00") << "1250.00" << "1" << 1250.0 << 1250.0;
    QTest::newRow("1.250") << "1.250" << "2" << 1250.0 << 2500.0;
    QTest::newRow("the largest") << "9.999.999,99" << "1" << 9999999.99 << 9999999.99;
    QTest::newRow("quantity 1,5") << "80,00" << "1,5" << 80.0 << 120.0;
    QTest::newRow("quantity 0,25") << "1.000" << "0,25" << 1000.0 << 250.0;
}

void tst_Riga::pricesAsAPracticeWritesThem()
{
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(double, unitPrice);
    QFETCH(double, total);
    open();
    type("txtDescrizione", QStringLiteral("Impianto"));
    type("txtPrezzo", price);
    QCOMPARE(line("txtPrezzo")->text(), price); // every character taken, none cut off
    type("txtQuantita", quantity);
    QCOMPARE(line("txtQuantita")->text(), quantity);
    clickOk();
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(m_owner->received.size(), 1);
    QCOMPARE(m_owner->received.first().price, unitPrice);
    QCOMPARE(m_owner->received.first().total, total);
}

void tst_Riga::unknownCodeRefusedUntilSlega()
{
    open();
    // A known code comes first, so that there are values for the unknown one to clear.
    type("txtCodice", QStringLiteral("3"));
    QCOMPARE(line("txtDescrizione")->text(), QStringLiteral("Guanti"));
    type("txtCodice", QStringLiteral("99"));
    QVERIFY(line("txtDescrizione")->text().isEmpty());
    QVERIFY(line("txtPrezzo")->text().isEmpty());
    QVERIFY(line("txtCodiceInterno")->text().isEmpty());
    clickOk();
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY(m_boxes->last().title.contains(QLatin1String("Descrizione")));
    QVERIFY(m_owner->received.isEmpty());

    // cmdSlega cuts the line loose from the price list: the code becomes 0, the three code fields
    // are locked and the description opens for free text.
    QTest::mouseClick(button("cmdSlega"), Qt::LeftButton);
    QCOMPARE(line("txtCodice")->text(), QStringLiteral("0"));
    QVERIFY(!line("txtCodice")->isEnabled());
    QVERIFY(!line("txtCodiceInterno")->isEnabled());
    QVERIFY(!line("txtCodiceABarre")->isEnabled());
    QVERIFY(!button("cmdSlega")->isEnabled());
    QVERIFY(line("txtDescrizione")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), line("txtDescrizione"));
    // Typed directly, because the click has already moved the focus here.
    QTest::keyClicks(line("txtDescrizione"), QStringLiteral("Sbiancamento"));
    type("txtPrezzo", QStringLiteral("80"));
    type("txtQuantita", QStringLiteral("2"));
    clickOk();
    QCOMPARE(m_owner->received.size(), 1);
    const LineValues &l = m_owner->received.first();
    // Key 0 marks a line without an item. Its total still follows the typed values: 2 x 80 = 160.
    QCOMPARE(l.itemKey, 0);
    QCOMPARE(l.description, QStringLiteral("Sbiancamento"));
    QVERIFY(l.internalCode.isEmpty() && l.barcode.isEmpty());
    QCOMPARE(l.total, 160.0);
}

void tst_Riga::typedLineWithoutLookUpIsFree()
{
    open();
    QVERIFY(line("txtDescrizione")->isEnabled());
    line("txtDescrizione")->setFocus();
    QTest::keyClicks(line("txtDescrizione"), QStringLiteral("  Consulenza  "));
    // No price has been typed, and the line is accepted all the same. The spaces around the
    // description are dropped on the way to the owner.
    clickOk();
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(m_owner->received.size(), 1);
    QCOMPARE(m_owner->received.first().itemKey, 0);
    QCOMPARE(m_owner->received.first().description, QStringLiteral("Consulenza"));
    QCOMPARE(m_owner->received.first().quantity, 1.0);
}

void tst_Riga::unchangedListedLineKeepsItsItem()
{
    // A listed line whose price was changed in the owner: confirmed unchanged it comes back as it was.
    LineValues row;
    // Price 7 and VAT key 2 differ from the list's 8 and 1 for this item, so a look-up made by
    // mistake would show in the final comparison. The total is 4 x 7 = 28.
    row.itemKey = 3;
    row.internalCode = QStringLiteral("GUANTI");
    row.description = QStringLiteral("Guanti");
    row.price = 7;
    row.quantity = 4;
    row.total = 28;
    row.barcode = QStringLiteral("80012345");
    row.unitKey = 6;
    row.vatKey = 2;
    row.notes = QStringLiteral("misura M");
    row.rowKey = QStringLiteral("ITM01-3");
    open(row);
    QCOMPARE(line("txtCodice")->text(), QStringLiteral("3"));
    QCOMPARE(line("txtPrezzo")->text(), QStringLiteral("7"));
    QCOMPARE(line("txtTotale")->text(), QStringLiteral("28"));
    // The code field entered and left untouched looks nothing up.
    line("txtCodice")->setFocus();
    QTest::keyClick(line("txtCodice"), Qt::Key_Tab);
    clickOk();
    QCOMPARE(m_owner->received.size(), 1);
    // Notes and row key have to survive too, although no control is checked for them above.
    QCOMPARE(m_owner->received.first(), row);
}

void tst_Riga::listRowAndClassFilter()
{
    open();
    auto *grid = m_dialog->findChild<QTableView *>(QStringLiteral("grdMain"));
    QCOMPARE(grid->model()->rowCount(), 4);
    QVERIFY(line("txtDescrizione")->text().isEmpty()); // the first row is not chosen by itself
    auto *classes = m_dialog->findChild<QComboBox *>(QStringLiteral("cmbClasse"));
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // signal is emitted by hand on the next line.
    classes->setCurrentIndex(fnIndexOfItemData(classes, 1));
    emit classes->activated(classes->currentIndex());
    QCOMPARE(grid->model()->rowCount(), 2);
    // Row 1, column 2 is the description of the second of the two class 1 items. It is checked
    // first, so that the click below is known to hit item 4.
    const QModelIndex second = grid->model()->index(1, 2);
    QCOMPARE(second.data().toString(), QStringLiteral("Abutment"));
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
    // table itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
    QCOMPARE(line("txtCodice")->text(), QStringLiteral("4"));
    QCOMPARE(line("txtDescrizione")->text(), QStringLiteral("Abutment"));
    clickOk();
    QCOMPARE(m_owner->received.size(), 1);
    QCOMPARE(m_owner->received.first().itemKey, 4);
    QCOMPARE(m_owner->received.first().unitKey, 3);
}

void tst_Riga::annullaHandsNothing()
{
    open();
    // The line is complete at this point and OK would accept it, so the empty owner below is due
    // to cmdAnnulla alone.
    type("txtCodiceABarre", QStringLiteral("8001234"));
    QTest::mouseClick(button("cmdAnnulla"), Qt::LeftButton);
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QVERIFY(m_owner->received.isEmpty());
    QCOMPARE(m_boxes->count(), 0);
}

void tst_Riga::textsFromTheLanguageFile()
{
    const QString file = AppSettings.LanguageFile;
    QDir().mkpath(QFileInfo(file).absolutePath());
    fnWriteIni(QStringLiteral("frmRiga"), QStringLiteral("Titolo Finestra"), QStringLiteral("Riga"), file);
    fnWriteIni(QStringLiteral("frmRiga"), QStringLiteral("Quantita"), QStringLiteral("Quantità"), file);
    fnWriteIni(QStringLiteral("frmRiga"), QStringLiteral("Slega"), QStringLiteral("Libera"), file);
    // The texts must be in the file before the dialog is opened. The file is removed straight
    // after, ahead of the first comparison, because a failing QCOMPARE returns at once and would
    // leave the texts for later cases.
    open();
    QFile::remove(file);
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Riga"));
    QCOMPARE(button("cmdSlega")->text(), QStringLiteral("Libera"));
    // A refusal names the field by the label shown.
    type("txtCodiceABarre", QStringLiteral("8002"));
    type("txtQuantita", QStringLiteral("0"));
    clickOk();
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY2(m_boxes->last().title.contains(QStringLiteral("Quantità")), qPrintable(m_boxes->last().title));
}

// The two 0 % rates by their names, in the list and for the line shown.
void tst_Riga::zeroRatesToldApart()
{
    LineValues row;
    row.description = QStringLiteral("Marca da bollo anticipata");
    row.price = 2;
    row.quantity = 1;
    row.total = 2;
    row.vatKey = 6;
    row.rowKey = QStringLiteral("ITM010000000000000000000001"); // a listed line
    open(row);
    auto *rates = m_dialog->findChild<QComboBox *>(QStringLiteral("cmbAliquotaIVA"));
    QVERIFY(rates);
    QStringList texts;
    for (int i = 0; i < rates->count(); ++i)
        texts << rates->itemText(i);
    QVERIFY2(texts.contains(QStringLiteral("0 % Esente art. 10")) && texts.contains(QStringLiteral("0 % Escluso art. 15"))
                 && texts.contains(QStringLiteral("22 %")) && !texts.contains(QStringLiteral("0")),
             qPrintable(texts.join(" | ")));
    QCOMPARE(rates->currentText(), QStringLiteral("0 % Escluso art. 15"));
}

QTEST_MAIN(tst_Riga)
#include "tst_riga.moc"
