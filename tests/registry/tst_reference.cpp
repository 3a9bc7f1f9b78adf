#include "archive/ArchiveFixture.h"
#include "registry/ui/RegistryWindows.h"
#include "registry/reference/ui/frmClassiVoci.h"
#include "registry/reference/ui/frmComuni.h"
#include "core/Messages.h"
#include "ui/WindowManager.h"
#include "ui/forms/ImageButton.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <memory>

// The tests follow Operation() through the edit cycle: 0 while browsing, 1 after Nuovo, 2 after
// Modifica, and 0 again once Salva succeeds.
class tst_Reference : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowsByName_data();
    void windowsByName();
    void emptyTableLeavesNuovoAiutoChiudi_data();
    void emptyTableLeavesNuovoAiutoChiudi();
    void vatRateWithoutPercentage();
    void vatPercentageHasTwoDigits();
    void unitNamesTheDescriptionFirst_data();
    void unitNamesTheDescriptionFirst();
    void lockedClassCannotBeChangedOrDeleted();
    void findByCodeThroughTheSearchDialog();
    void municipalitiesByLetterAndOrder();
    void municipalityListsLockedWhileEditing();
    void municipalitySaveKeepsSelection();
    void longValuesShowWhole_data();
    void longValuesShowWhole();

private:
    // Gives null when no window opens under that name or when it is not a RecordForm.
    RecordForm *open(const QString &name);
    // The click is delivered synchronously, so its effects can be checked on the next line; a
    // modal dialog holds the call until it closes.
    static void click(RecordForm *form, const QString &name) { QTest::mouseClick(form->button(name), Qt::LeftButton); }
    static QLineEdit *line(RecordForm *form, const QString &name) { return form->findChild<QLineEdit *>(name); }

    // Both members are renewed for each test and for each data row, so rows changed by one run do
    // not reach the next.
    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
};

void tst_Reference::initTestCase()
{
    // Set before any window exists, so that default-locale formatting does not depend on the
    // machine running the tests.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // Registration is needed once for the whole run; open() relies on it to find windows by name.
    registry::registerWindows(WindowManager::instance());
}

void tst_Reference::init()
{
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
}

void tst_Reference::cleanup()
{
    // Windows go first, while the archive and the message service they work with still exist.
    WindowManager::instance().fnUnloadAll();
    // Deletions requested with deleteLater wait for an event loop; sending them here destroys the
    // widgets before the fixture goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_boxes.reset();
    m_fixture.reset();
}

RecordForm *tst_Reference::open(const QString &name)
{
    auto *form = qobject_cast<RecordForm *>(WindowManager::instance().fnOpenForm(name));
    // A known size keeps the layout the same for each test; longValuesShowWhole shrinks it
    // further.
    if (form)
        form->resize(800, 600);
    return form;
}

void tst_Reference::windowsByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("headers");
    // False just for municipalities, whose list has no Codice column and whose window has no
    // button to find by code.
    QTest::addColumn<bool>("findByCode");
    QTest::newRow("VAT") << "frmAliquoteIVA" << "Aliquote I.V.A." << QStringList{"Codice", "Descrizione", "Percentuale"} << true;
    QTest::newRow("classes") << "frmClassiVoci" << "Classi Voci" << QStringList{"Codice", "Descrizione"} << true;
    QTest::newRow("units") << "frmUnitaDiMisura" << "Unità di Misura" << QStringList{"Codice", "Descrizione", "Abbreviazione"} << true;
    QTest::newRow("titles") << "frmTitoliAnagrafici" << "Titoli Anagrafici" << QStringList{"Codice", "Descrizione"} << true;
    QTest::newRow("municipalities") << "frmComuni" << "Comuni"
                                    << QStringList{"Comune", "Provincia", "Regione", "Nazione", "Prefisso", "C.a.p.",
                                                   "C.a.p. Max", "C.A.B.", "Codice Catastale"}
                                    << false;
}

void tst_Reference::windowsByName()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QStringList, headers);
    QFETCH(bool, findByCode);
    RecordForm *form = open(name);
    QVERIFY(form);
    QCOMPARE(form->objectName(), name);
    QCOMPARE(form->windowTitle(), title);
    QCOMPARE(form->findChild<QLabel *>("lblFrmTitle")->text(), title);
    // Headers are read from the grid's model, so both their text and their order are compared.
    QStringList shown;
    for (int c = 0; c < form->grid()->model()->columnCount(); ++c)
        shown << form->grid()->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(shown, headers);
    // The button must be absent, not merely disabled, where finding by code is not offered.
    QCOMPARE(form->findChild<ImageButton *>("imgBtnID") != nullptr, findByCode);
    if (findByCode)
        QCOMPARE(form->button("ID")->toolTip(), QStringLiteral("Esegui [Codice]"));
    QCOMPARE(form->button("Salva")->toolTip(), QStringLiteral("Salva"));
    // The rows that come with a fresh archive are listed.
    QVERIFY(form->grid()->model()->rowCount() > 0 || name == "frmComuni");
}

void tst_Reference::emptyTableLeavesNuovoAiutoChiudi_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    QTest::newRow("VAT") << "frmAliquoteIVA" << "tblAliquoteIVA";
    QTest::newRow("classes") << "frmClassiVoci" << "tblClassi";
    QTest::newRow("units") << "frmUnitaDiMisura" << "tblUnitaDiMisura";
    QTest::newRow("titles") << "frmTitoliAnagrafici" << "tblTitoli";
    QTest::newRow("municipalities") << "frmComuni" << "tblComuni";
}

void tst_Reference::emptyTableLeavesNuovoAiutoChiudi()
{
    QFETCH(QString, name);
    QFETCH(QString, table);
    // The table is emptied before the window opens, because the state of the buttons on opening is
    // what is tested.
    QVERIFY(m_fixture->db().execute("DELETE FROM [" + table + "]"));
    RecordForm *form = open(name);
    QVERIFY(form);
    const auto buttons = form->findChildren<ImageButton *>();
    for (ImageButton *b : buttons) {
        const bool expected = b->name() == "Nuovo" || b->name() == "Aiuto" || b->name() == "Chiudi";
        // Compares in both directions: the three named buttons must be enabled and the others
        // disabled. The button's name is printed on failure, since the loop alone would not tell
        // which one differed.
        QVERIFY2(b->isEnabled() == expected, qPrintable(b->name()));
    }
}

void tst_Reference::vatRateWithoutPercentage()
{
    // With no rates left, the new record gets code 1 and lands in grid row 0, as the checks below
    // expect.
    QVERIFY(m_fixture->db().execute("DELETE FROM [tblAliquoteIVA]"));
    RecordForm *form = open("frmAliquoteIVA");
    click(form, "Nuovo");
    // Where the test window is not active no widget has the focus, and that is accepted too; focus
    // on another field is not.
    QVERIFY(line(form, "txtDescrizione")->hasFocus() || !QApplication::focusWidget());
    QTest::keyClicks(line(form, "txtDescrizione"), "Esente art. 10");
    // Queued first because Salva asks for confirmation during the click.
    m_boxes->enqueue(ui::AnswerYes);
    click(form, "Salva");
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(line(form, "txtID")->text(), QStringLiteral("1"));
    // A percentage left out is stored as NULL and not as 0, which would be a real rate; the field
    // and the grid then show it as blank.
    QVERIFY(m_fixture->db().scalar("SELECT [dPercentuale] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 1").isNull());
    QVERIFY(line(form, "txtPercentuale")->text().isEmpty());
    // Column 2 is Percentuale.
    QVERIFY(form->grid()->model()->index(0, 2).data().toString().isEmpty());
}

void tst_Reference::vatPercentageHasTwoDigits()
{
    RecordForm *form = open("frmAliquoteIVA");
    click(form, "Modifica");
    QLineEdit *percent = line(form, "txtPercentuale");
    percent->clear();
    // Of these keys just the two 2s may remain. A field that refused the letter and the comma but
    // took a third digit would show 225.
    QTest::keyClicks(percent, "2a2,5");
    QCOMPARE(percent->text(), QStringLiteral("22"));
    // Locked in browse state.
    m_boxes->enqueue(ui::AnswerYes);
    // Annulla asks before it drops the changes, hence the answer queued above.
    click(form, "Annulla");
    QVERIFY(percent->isReadOnly());
}

void tst_Reference::unitNamesTheDescriptionFirst_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("abbreviation");
    QTest::addColumn<QString>("title");
    // With both fields empty the description is the one named, which fixes the order of the
    // checks.
    QTest::newRow("both empty") << "" << "" << "[ Descrizione ]";
    QTest::newRow("abbreviation empty") << "Pezzi" << "" << "[ Abbreviazione ]";
}

void tst_Reference::unitNamesTheDescriptionFirst()
{
    QFETCH(QString, description);
    QFETCH(QString, abbreviation);
    QFETCH(QString, title);
    RecordForm *form = open("frmUnitaDiMisura");
    click(form, "Nuovo");
    QTest::keyClicks(line(form, "txtDescrizione"), description);
    QTest::keyClicks(line(form, "txtAbbreviazione"), abbreviation);
    // No answer is queued, as the save must stop at the omitted field.
    click(form, "Salva");
    // Exactly one box: the check ends at the first empty field and does not go on to report the
    // second.
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText("Campo Omesso"));
    QCOMPARE(m_boxes->last().title, title);
    // The refused save leaves the form in insertion, so the user can fill in the field and try
    // again.
    QCOMPARE(form->Operation(), 1);
}

void tst_Reference::lockedClassCannotBeChangedOrDeleted()
{
    Connection &db = m_fixture->db();
    QVERIFY(db.execute("DELETE FROM [tblClassi]"));
    // The locked class has the lower code, so it is the one shown when the window opens.
    QVERIFY(db.execute("INSERT INTO [tblClassi] ([IDClasse], [sDescrizione], [bLocked]) VALUES (1, 'Servizi', 1)"));
    QVERIFY(db.execute("INSERT INTO [tblClassi] ([IDClasse], [sDescrizione], [bLocked]) VALUES (2, 'Materiali', 0)"));
    auto *form = qobject_cast<frmClassiVoci *>(open("frmClassiVoci"));
    QVERIFY(form);
    QCOMPARE(line(form, "txtID")->text(), QStringLiteral("1"));
    QVERIFY(!form->button("Modifica")->isEnabled());
    QVERIFY(!form->button("Elimina")->isEnabled());
    QVERIFY(form->button("Successivo")->isEnabled());
    // The check box for the lock exists as a control but is not shown to the user.
    QVERIFY(!form->findChild<QWidget *>("chkLocked")->isVisible());
    // The shortcut does not get round it either.
    form->activateWindow();
    // Shortcuts work in the active window; without this wait the key could be lost and the check
    // below would pass for the wrong reason.
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::keyClick(form, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form->Operation(), 0);

    // Moving to class 2 must enable the buttons again, so their state follows the current record
    // and is not fixed on opening.
    click(form, "Successivo");
    QVERIFY(form->button("Modifica")->isEnabled());
    QVERIFY(form->button("Elimina")->isEnabled());
    // Back on the locked class by a click in the grid.
    form->grid()->setCurrentIndex(form->grid()->model()->index(0, 0));
    QVERIFY(!form->button("Modifica")->isEnabled());
    // Saving an unlocked class keeps its mark off; the lock of the other stays.
    form->fnCallFindRecord(2);
    click(form, "Modifica");
    // Confirms the save of class 2, which is made without changing a field.
    m_boxes->enqueue(ui::AnswerYes);
    click(form, "Salva");
    QCOMPARE(db.scalar("SELECT [bLocked] FROM [tblClassi] WHERE [IDClasse] = 2").toInt(), 0);
    QCOMPARE(db.scalar("SELECT [bLocked] FROM [tblClassi] WHERE [IDClasse] = 1").toInt(), 1);
}

void tst_Reference::findByCodeThroughTheSearchDialog()
{
    RecordForm *form = open("frmTitoliAnagrafici");
    // The second row is searched for because the window opens on the first; finding the first
    // would prove nothing.
    QVERIFY(form->dcMain.recordCount() >= 2);
    const QString wanted = form->dcMain.rowValue(1, "IDTitolo").toString();
    bool answered = false;
    // The click on ID does not return while the search dialog is open, so the steps that fill it
    // in are scheduled beforehand. The timer fires inside the dialog's own event loop, when it is
    // the active modal widget.
    QTimer::singleShot(0, this, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        // A failed check here leaves just the lambda, not the test method.
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("frmCerca"));
        QTest::keyClicks(dialog->findChild<QLineEdit *>("txtCerca"), wanted);
        QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        // Set last, so the check after the click also fails when the dialog did not appear or a
        // step stopped early.
        answered = true;
    });
    click(form, "ID");
    QVERIFY(answered);
    QCOMPARE(line(form, "txtID")->text(), wanted);
}

void tst_Reference::municipalitiesByLetterAndOrder()
{
    Connection &db = m_fixture->db();
    // Neither the names nor the provinces are in order, so sorted results cannot come from the
    // order of insertion. Four names begin with B and one with A.
    const QList<QStringList> rows{{"Bari", "BA"}, {"Bologna", "BO"}, {"Bergamo", "BG"}, {"Ancona", "AN"}, {"Brescia", "BS"}};
    for (int i = 0; i < rows.size(); ++i)
        QVERIFY(db.execute("INSERT INTO [tblComuni] ([IDComune], [sComune], [sProvincia]) VALUES (?, ?, ?)",
                           {i + 1, rows[i][0], rows[i][1]}));
    auto *form = qobject_cast<frmComuni *>(open("frmComuni"));
    auto *letters = form->findChild<QComboBox *>("cmbSelezione");
    auto *order = form->findChild<QComboBox *>("cmbOrdinamento");
    // An empty entry for no filter plus the 26 letters, which puts B at index 2.
    QCOMPARE(letters->count(), 27);
    QCOMPARE(letters->itemText(0), QString());
    QCOMPARE(letters->itemText(2), QStringLiteral("B"));
    // An empty entry plus one for each of the nine grid columns.
    QCOMPARE(order->count(), 10);
    QCOMPARE(order->currentIndex(), 0);
    QStringList texts;
    for (int i = 1; i < order->count(); ++i)
        texts << order->itemText(i);
    // The entries are sorted by their text and not in grid order; the empty one at the top is left
    // out of the comparison.
    QStringList sorted = texts;
    sorted.sort(Qt::CaseInsensitive);
    QCOMPARE(texts, sorted);
    QCOMPARE(form->dcMain.recordCount(), 5);

    // Reads a field from each record in turn, giving the order of the record set itself and not
    // that of the grid.
    auto column = [form](const QString &field) {
        QStringList values;
        for (int r = 0; r < form->dcMain.recordCount(); ++r)
            values << form->dcMain.rowValue(r, field).toString();
        return values;
    };
    auto choose = [](QComboBox *combo, const QString &text) {
        combo->setCurrentIndex(combo->findText(text));
        // Qt emits activated when the user picks an entry, not when code sets the index, so the
        // signal is sent by hand.
        emit combo->activated(combo->currentIndex());
    };
    choose(letters, "B");
    choose(order, "Provincia");
    // Letter and order work together: Ancona is filtered out and the rest are sorted by province,
    // BG before BO.
    QCOMPARE(column("sProvincia"), (QStringList{"BA", "BG", "BO", "BS"}));
    // The fields follow the new list and show its first record.
    QCOMPARE(line(form, "txtComune")->text(), QStringLiteral("Bari"));
    choose(letters, "");
    // Clearing the letter brings Ancona back while the order by province stays in force.
    QCOMPARE(column("sProvincia"), (QStringList{"AN", "BA", "BG", "BO", "BS"}));
    choose(order, "");
    QCOMPARE(form->dcMain.recordCount(), 5);
}

void tst_Reference::municipalityListsLockedWhileEditing()
{
    RecordForm *form = open("frmComuni");
    auto *letters = form->findChild<QComboBox *>("cmbSelezione");
    QVERIFY(letters->isEnabled());
    click(form, "Nuovo");
    // Both lists reload the records, so they are locked while a new one is being entered.
    QVERIFY(!letters->isEnabled());
    QVERIFY(!form->findChild<QComboBox *>("cmbOrdinamento")->isEnabled());
    QVERIFY(line(form, "txtComune")->hasFocus() || !QApplication::focusWidget());
    m_boxes->enqueue(ui::AnswerYes);
    click(form, "Annulla");
    // Cancelling must unlock them again.
    QVERIFY(letters->isEnabled());
}

void tst_Reference::municipalitySaveKeepsSelection()
{
    Connection &db = m_fixture->db();
    // Inserted before the window opens, so both are in its first list; the codes 1 and 2 make the
    // next new one 3.
    QVERIFY(db.execute("INSERT INTO [tblComuni] ([IDComune], [sComune], [sProvincia]) VALUES (1, 'Roma', 'RM')"));
    QVERIFY(db.execute("INSERT INTO [tblComuni] ([IDComune], [sComune], [sProvincia]) VALUES (2, 'Milano', 'MI')"));
    RecordForm *form = open("frmComuni");
    auto *letters = form->findChild<QComboBox *>("cmbSelezione");
    letters->setCurrentIndex(letters->findText("R"));
    emit letters->activated(letters->currentIndex());
    // Of Roma and Milano, just Roma begins with R.
    QCOMPARE(form->dcMain.recordCount(), 1);
    click(form, "Nuovo");
    // The longest Italian name fits whole.
    const QString longName = QStringLiteral("San Valentino in Abruzzo Citeriore");
    QTest::keyClicks(line(form, "txtComune"), longName);
    QTest::keyClicks(line(form, "txtProvincia"), "pe");
    // The province is typed in lower case and turned into capitals by the field.
    QCOMPARE(line(form, "txtProvincia")->text(), QStringLiteral("PE"));
    m_boxes->enqueue(ui::AnswerYes);
    click(form, "Salva");
    QCOMPARE(form->Operation(), 0);
    // Read from the archive, since the filter on R hides the new row from the window.
    QCOMPARE(db.scalar("SELECT [sComune] FROM [tblComuni] WHERE [IDComune] = 3").toString(), longName);
    // The list keeps the letter R: the new name (S) is saved but not listed, and the first row is shown.
    QCOMPARE(letters->currentText(), QStringLiteral("R"));
    QCOMPARE(form->dcMain.recordCount(), 1);
    QCOMPARE(line(form, "txtComune")->text(), QStringLiteral("Roma"));
    // The record set agrees: its current row is the one shown, and Modifica edits it.
    QVERIFY(form->dcMain.hasCurrent());
    // Fields and record set could disagree after the reload; Modifica would then change a row
    // other than the one on screen.
    QCOMPARE(form->dcMain.value("IDComune").toString(), line(form, "txtID")->text());
    click(form, "Modifica");
    QCOMPARE(form->Operation(), 2);
    line(form, "txtProvincia")->setText("RO");
    m_boxes->enqueue(ui::AnswerYes);
    click(form, "Salva");
    // The edit went to Roma, code 1; the next check shows that the row saved just before, code 3,
    // was not touched.
    QCOMPARE(db.scalar("SELECT [sProvincia] FROM [tblComuni] WHERE [IDComune] = 1").toString(), QStringLiteral("RO"));
    QCOMPARE(db.scalar("SELECT [sComune] FROM [tblComuni] WHERE [IDComune] = 3").toString(), longName);
    // A letter without names: the saved name is not listed, nothing is current, and the buttons say so.
    letters->setCurrentIndex(letters->findText("Z"));
    emit letters->activated(letters->currentIndex());
    click(form, "Nuovo");
    QTest::keyClicks(line(form, "txtComune"), "Ancona");
    // Ancona is saved with code 4 although the letter Z keeps it out of the list.
    m_boxes->enqueue(ui::AnswerYes);
    click(form, "Salva");
    QCOMPARE(form->dcMain.recordCount(), 0);
    // With nothing listed the fields are cleared, so the values just typed do not stay behind as
    // if they were a current record.
    QVERIFY(line(form, "txtID")->text().isEmpty());
    QVERIFY(line(form, "txtComune")->text().isEmpty());
    QVERIFY(!form->button("Modifica")->isEnabled());
    QVERIFY(!form->button("Elimina")->isEnabled());
    letters->setCurrentIndex(letters->findText("R"));
    emit letters->activated(letters->currentIndex());
    // A name of the chosen letter is listed and becomes current.
    click(form, "Nuovo");
    QTest::keyClicks(line(form, "txtComune"), "Rieti");
    m_boxes->enqueue(ui::AnswerYes);
    click(form, "Salva");
    // Roma and the new Rieti; code 5 follows the 3 and 4 given to the two names that were saved
    // but not listed.
    QCOMPARE(form->dcMain.recordCount(), 2);
    QCOMPARE(line(form, "txtID")->text(), QStringLiteral("5"));
    QCOMPARE(line(form, "txtComune")->text(), QStringLiteral("Rieti"));
}

void tst_Reference::longValuesShowWhole_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    // The three descriptions are 30 characters long; capitals and bold type take more width than
    // the same text in plain lower case.
    QTest::newRow("bold description in capitals") << "frmAliquoteIVA" << "txtDescrizione" << "OPERAZIONI ESENTI ART.10 DPR 6";
    QTest::newRow("class description") << "frmClassiVoci" << "txtDescrizione" << "Materiali di consumo monouso e";
    QTest::newRow("unit description") << "frmUnitaDiMisura" << "txtDescrizione" << "CONFEZIONE DA DIECI PEZZI MONO";
    QTest::newRow("longest municipality") << "frmComuni" << "txtComune" << "San Valentino in Abruzzo Citeriore";
    QTest::newRow("cadastral code") << "frmComuni" << "txtCodiceCatastale" << "M297";
}

void tst_Reference::longValuesShowWhole()
{
    // At 800 x 600 a document window gets about 570 x 530 pixels beside the today panel.
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, value);
    RecordForm *form = open(window);
    // Slightly less than the room stated above, so a field that passes here also has some margin
    // in use.
    form->resize(560, 520);
    // Field widths are final once the window has been laid out and shown, so measuring waits for
    // that.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QLineEdit *edit = line(form, control);
    edit->setText(value);
    // Eight pixels of the field are not counted as room for text: a field 200 wide passes for a
    // text of up to 192. The field's own font metrics are used, so bold type is measured as bold.
    QVERIFY2(edit->width() - 8 >= edit->fontMetrics().horizontalAdvance(value),
             qPrintable(QStringLiteral("%1 < %2").arg(edit->width()).arg(edit->fontMetrics().horizontalAdvance(value))));
}

// The windows are widgets and need a QApplication, which this macro creates.
QTEST_MAIN(tst_Reference)
#include "tst_reference.moc"
