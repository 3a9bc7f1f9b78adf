#include "archive/ArchiveFixture.h"
#include "archive/ArchiveHelpers.h"
#include "core/Messages.h"
#include "ui/ShellService.h"
#include "ui/help/HelpWindow.h"
#include "ui/WindowManager.h"
#include "ui/forms/ImageButton.h"
#include "ui/forms/RecordForm.h"
#include "ui/frame/FormFrame.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// A record form over the VAT rates, declared as the windows of the program declare theirs.
class VatForm : public RecordForm
{
public:
    // The name is a parameter so that two windows over the same table can be registered side by
    // side. The default, frmProva, is also the section that the language file tests write, so the
    // two must stay equal.
    explicit VatForm(QWidget *parent = nullptr, const QString &name = QStringLiteral("frmProva"))
        : RecordForm(spec(name), parent)
    {
    }
    // Takes a finished specification, so that a derived window can change the one from spec()
    // before the base class is built from it.
    explicit VatForm(const FormSpec &declared) : RecordForm(declared) {}
    // Static because the constructor calls it while initialising the base class, when there is no
    // object yet to call a member on.
    static FormSpec spec(const QString &name)
    {
        FormSpec s;
        s.name = name;
        s.table = QStringLiteral("tblAliquoteIVA");
        s.title = QStringLiteral("Prova");
        s.helpPage = QStringLiteral("prova.html");
        s.findByCode = true;
        // The validation tests rest on two rules declared here: the description is required and
        // the percentage must be a number. When both are broken at once, the description is the
        // field expected in the message.
        s.fields = {
            FieldSpec::key(QStringLiteral("IDAliquotaIVA")).at(0, 0),
            FieldSpec::line(QStringLiteral("txtDescrizione"), QStringLiteral("sDescrizione"), QStringLiteral("Standard"),
                            30, QStringLiteral("Descrizione")).required().at(1, 0),
            FieldSpec::line(QStringLiteral("txtPercentuale"), QStringLiteral("dPercentuale"), QStringLiteral("Integer"),
                            2, QStringLiteral("Percentuale")).numeric().at(1, 1),
            FieldSpec::memo(QStringLiteral("txtNote"), QStringLiteral("sNote"), QStringLiteral("Standard"), 255,
                            QStringLiteral("Note")).at(2, 0, 1, 2),
        };
        // Each pair is a column and its heading. Tests address the columns by position, 0 for the
        // key, 1 for the description and 2 for the percentage, so inserting one before the end
        // shifts their checks.
        s.gridColumns = {{QStringLiteral("IDAliquotaIVA"), QStringLiteral("Codice")},
                         {QStringLiteral("sDescrizione"), QStringLiteral("Descrizione")},
                         {QStringLiteral("dPercentuale"), QStringLiteral("Percentuale")}};
        return s;
    }

    // The form learns of it through hasPrint(), so a test that changes it on an open window calls
    // fnSetButtons() afterwards.
    bool printable = false;
    int prints = 0;
    bool lastDesigner = false;
    bool relist = true;

protected:
    bool hasPrint() const override { return printable; }
    // A new record lists again whatever relist says; setting relist to false therefore changes
    // only what follows an edit.
    bool relistAfterSave(bool added) const override { return added || relist; }
    // Counts the call instead of printing. The designer flag is expected to be true for a click
    // with Shift and false for a plain click or the shortcut.
    void fnPrint(bool designer) override
    {
        ++prints;
        lastDesigner = designer;
    }
};

// A window whose toolbar has Invia in place of Stampa and never enables Elimina.
class MailForm : public VatForm
{
public:
    MailForm() : VatForm(mailSpec()) {}
    // Keeps the table, fields and grid of the VAT form and replaces the name and the toolbar, so
    // differences in behaviour come from the declared buttons.
    static FormSpec mailSpec()
    {
        FormSpec s = spec(QStringLiteral("frmProvaInvio"));
        // The list replaces the toolbar as a whole: a name left out, here Stampa, gets no button
        // and button() returns null for it. narrowButtons() adds the remaining ones after the six
        // named here.
        s.buttons = QStringList{"Nuovo", "Modifica", "Annulla", "Salva", "Elimina", "Invia"} + narrowButtons();
        // The button stays on the toolbar but is expected to be disabled even on a current row,
        // where the plain VAT form enables it.
        s.disabledButtons = {"Elimina"};
        return s;
    }
    QStringList pressed;

protected:
    // Only the button without a built-in action is expected here: the test clicks Ultimo after
    // Invia and still finds a single entry in the list.
    void onToolButton(const QString &name) override { pressed << name; }
};

// A person over tblAnagrafiche as the registry declares it: a header above two sections, lists from a
// table (whole-number keys) and fixed (text keys), a computed and a display-only field, a date button.
class PersonForm : public RecordForm
{
public:
    PersonForm() : RecordForm(spec()) {}
    // Uses the column names of tblAnagrafiche, which the test fills with one row of its own before
    // it opens the form.
    static FormSpec spec()
    {
        FormSpec s;
        s.name = QStringLiteral("frmProvaPersona");
        s.table = QStringLiteral("tblAnagrafiche");
        s.title = QStringLiteral("Persona");
        s.sections = {{QStringLiteral("picAnagrafica"), QStringLiteral("Anagrafica")},
                      {QStringLiteral("picLista"), QStringLiteral("Lista")}};
        // Sections are counted from zero, so the grid lies in picLista and is hidden while the
        // first section is shown.
        s.gridSection = 1;
        using F = FieldSpec;
        // cmbTitolo takes its keys from IDTitolo and its texts from sDescrizione of tblTitoli,
        // while cmbSesso holds fixed pairs of key and text. The name given to dateButton becomes
        // part of the button's object name: DataDiNascita is found as imgBtnDataDiNascita.
        s.fields = {
            F::key(QStringLiteral("IDAnagrafica")),
            F::line("txtCognomeRS", "sCognomeRS", "Standard", 60, "CognomeRS", "Cognome").required(),
            F::line("txtNome", "sNome", "Standard", 60, "Nome"),
            F::line("txtNominativo", QString(), QString(), 0, "Nominativo").computed([](const DataSource &dc) {
                // Joins the two columns of the current row with one space, so Rossi and Anna give
                // "Rossi Anna". With an empty first name the trailing space stays in the result.
                // The field names no column of its own, so it has nowhere to be stored.
                return dc.value("sCognomeRS").toString() + QLatin1Char(' ') + dc.value("sNome").toString();
            }),
            F::line("txtCodiceInterno", "sCodiceInterno", "Standard", 10, "Codice Interno").displayOnly(),
            F::combo("cmbTitolo", "IDTitolo", "Titolo").listFrom("tblTitoli", "IDTitolo", "sDescrizione").inSection(0),
            F::combo("cmbSesso", "sSesso", "Sesso").entries({{"M", "M"}, {"F", "F"}}).inSection(0),
            F::line("txtDataDiNascita", "dtDataDiNascita", "Date", 10, "Data di nascita").date().dateButton("DataDiNascita").inSection(0),
        };
        s.gridColumns = {{QStringLiteral("sCognomeRS"), QStringLiteral("CognomeRS")}};
        return s;
    }
};

// A VAT form whose save asks a further question, checks under the write lock and names its refusals.
class CheckedVatForm : public VatForm
{
public:
    // Decides what the hooks below answer. A test may change these between two saves of the same
    // window, as saveHooksOfTheWindow does to let a refused save through.
    bool secondAnswer = true;
    forms::SaveOutcome checkAnswer = forms::SaveOutcome::Saved;
    bool ownDuplicateMessage = false;
    // What the check saw: its calls, the transaction open, the row not yet in the archive, the key.
    int checks = 0;
    bool checkedInTransaction = false;
    bool rowAbsentAtCheck = false;
    qint32 checkedKey = 0;

protected:
    bool confirmSave(forms::RecordSave &) override { return secondAnswer; }
    forms::SaveOutcome checkBeforeWrite(forms::RecordSave &, Connection &connection, qint32 key) override
    {
        ++checks;
        checkedKey = key;
        checkedInTransaction = connection.inTransaction();
        rowAbsentAtCheck =
            connection.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = ?"), {key}).toInt() == 0;
        dcMain.setValue(QStringLiteral("sNote"), QStringLiteral("checked"));
        return checkAnswer;
    }
    RefusalMessage messageForOutcome(const forms::RecordSave &save, forms::SaveOutcome outcome) const override
    {
        if (ownDuplicateMessage && save.saving() && outcome == forms::SaveOutcome::Duplicate)
            return {QStringLiteral("Documento Duplicato"), QStringLiteral("Numero")};
        return {};
    }
    void refusalShown(forms::RecordSave &save, forms::SaveOutcome outcome) override
    {
        refusals << std::make_pair(int(outcome), save.saving());
        operationAtRefusal = Operation();
        descriptionAtRefusal = qobject_cast<QLineEdit *>(fieldControl(QStringLiteral("txtDescrizione")))->text();
    }

public:
    // The refusals told to the window after their message: outcome and saving, and the window then.
    QList<std::pair<int, bool>> refusals;
    // Operation() is 0, 1 or 2 in these tests, so -1 shows that refusalShown was never called.
    int operationAtRefusal = -1;
    QString descriptionAtRefusal;
};

// A VAT form that follows one save through its hooks in the save's own object: each hook adds its name
// to the step's trace, the commit or the refusal hands the trace over.
class TracedVatForm : public VatForm
{
public:
    struct Trace
    {
        QStringList hooks;
    };
    forms::SaveOutcome checkAnswer = forms::SaveOutcome::Saved;
    // The traces of the saves that ended, the adding flag of each, the refusals' traces.
    QList<QStringList> committed;
    QList<bool> adding;
    mutable QList<QStringList> refused;

protected:
    bool confirmSave(forms::RecordSave &save) override
    {
        save.windowState<Trace>().hooks << QStringLiteral("confirm");
        return true;
    }
    forms::SaveOutcome checkBeforeWrite(forms::RecordSave &save, Connection &, qint32 key) override
    {
        save.windowState<Trace>().hooks << QStringLiteral("check %1").arg(key);
        return checkAnswer;
    }
    bool writeDetails(forms::RecordSave &save, Connection &connection, qint32 key) override
    {
        save.windowState<Trace>().hooks << QStringLiteral("write %1").arg(connection.inTransaction());
        return RecordForm::writeDetails(save, connection, key);
    }
    void rowSaved(forms::RecordSave &save, qint32 key) override
    {
        save.windowState<Trace>().hooks << QStringLiteral("saved %1").arg(key);
        committed << save.windowState<Trace>().hooks;
        adding << save.adding();
    }
    RefusalMessage messageForOutcome(const forms::RecordSave &save, forms::SaveOutcome) const override
    {
        const Trace *trace = save.findWindowState<Trace>();
        refused << (trace ? trace->hooks : QStringList());
        return {};
    }
};

// A VAT form whose Nuovo needs a condition of the window and presets a field once the new row started.
class PresetVatForm : public VatForm
{
public:
    // With false the window has to stay exactly as it was, since the question comes before a row
    // is started.
    bool allowNew = true;
    int asked = 0;
    int presets = 0;
    bool addingAtPreset = false;
    // Starts at a value that is no state of the form, so a question that was never asked cannot
    // pass for one asked in browse, which is 0.
    int operationAtAsk = -1;

protected:
    // Called before the form leaves browse; operationAtAsk records that. Returning false also
    // means that newStarted is not called.
    bool prepareNew() override
    {
        ++asked;
        operationAtAsk = Operation();
        return allowNew;
    }
    // Runs when dcMain is already adding, which addingAtPreset confirms.
    void newStarted() override
    {
        ++presets;
        addingAtPreset = dcMain.editMode() == DataSource::EditMode::Adding;
        // The preset goes into the control, as typing would put it there, and not into dcMain;
        // Salva must then store it together with the rest of the record.
        qobject_cast<QLineEdit *>(fieldControl(QStringLiteral("txtPercentuale")))->setText(QStringLiteral("22"));
    }
};

// buttonsByState walks this list to find buttons that are enabled by mistake, so a toolbar button
// missing from it would go unchecked. Invia is left out, because only MailForm has it.
const QStringList AllButtons{"Nuovo", "Modifica", "Annulla", "Salva", "Elimina", "Stampa", "Primo", "Precedente",
                             "Successivo", "Ultimo", "Aiuto", "Chiudi", "ID"};

} // namespace

class tst_RecordForm : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the default locale for the whole run, so that texts formatted through it do not vary
    // with the settings of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void init();
    void cleanup();

    void buttonsByState_data();
    void buttonsByState();
    void navigationStopsAtTheEnds_data();
    void navigationStopsAtTheEnds();
    void gridFollowsTheCurrentRow();
    void saveNewRecordTakesTheFreeKey();
    void saveKeepsAnEmptyNumberEmptyAndTrims();
    void editSaveListsAgainUnlessTheWindowKeepsItsList_data();
    void editSaveListsAgainUnlessTheWindowKeepsItsList();
    void validationNamesTheField_data();
    void validationNamesTheField();
    void saveQuestionOfASmallRecord_data();
    void saveQuestionOfASmallRecord();
    void confirmationsAnsweredNo_data();
    void confirmationsAnsweredNo();
    void saveHooksOfTheWindow_data();
    void saveHooksOfTheWindow();
    void eachSaveHasItsOwnState();
    void newRecordHooksOfTheWindow_data();
    void newRecordHooksOfTheWindow();
    void deleteMakesTheFirstRowCurrent();
    void shortcuts();
    void findRecordDuringEdit();
    void findRecordOfMissingKeyKeepsRow();
    void printButton();
    void helpOpensThePage();
    void leavingAnEditThroughOpenForm();
    void openFormKeepsOneDocument();
    void documentWithoutCloseBox();
    void hoverPictures();
    void missingPicturesPaintAndReportNothing();
    void linkCursorFallsBack();
    void languageFileRenamesButtons();
    void sectionsListsAndShownFields();
    void declaredToolbar();
    void declaredTextsOfExtraControls();

private:
    void setRows(const QList<int> &keys);
    std::unique_ptr<VatForm> openForm();
    // Sends a real press and release, so a disabled button ignores it just as it would for a user.
    // The name must be one the form's toolbar has.
    static void click(RecordForm &form, const QString &name) { QTest::mouseClick(form.button(name), Qt::LeftButton); }
    // Gives null for a field that is not a single-line edit; the memo and the lists are cast
    // separately where they are used.
    static QLineEdit *line(RecordForm &form, const QString &name)
    {
        return qobject_cast<QLineEdit *>(form.fieldControl(name));
    }

    // Holds the archive that the forms read and write, so it has to outlive them.
    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
};

// A failed check here makes Qt Test skip the body of the test, so no test works on an archive that
// did not open.
void tst_RecordForm::init()
{
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    // No form is given this object, yet it answers their questions; it has to exist before a form
    // can show a box.
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
}

void tst_RecordForm::cleanup()
{
    // Windows go first, while the archive and the message service they use still exist.
    WindowManager::instance().fnUnloadAll();
    // Carries out pending deleteLater calls at once. Left to a later event loop, a window could be
    // destroyed after the archive had gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_boxes.reset();
    m_fixture.reset();
    // Removes the handler set by helpOpensThePage, which refers to a list local to that test and
    // must not be called once the test has returned.
    ui::setShellOpenHandler({});
}

// Replaces the rows of the table. Key n gets the text "Aliquota n" and the percentage 2n, so key 3
// reads "Aliquota 3" and 6; several tests compare with these values. An empty list leaves the
// table empty, and sNote is not filled.
void tst_RecordForm::setRows(const QList<int> &keys)
{
    Connection &db = m_fixture->db();
    // A failing QVERIFY returns from this helper only. The test is marked as failed, but the
    // caller goes on with its next line.
    QVERIFY(db.execute(QStringLiteral("DELETE FROM [tblAliquoteIVA]")));
    for (int key : keys)
        QVERIFY(db.execute(QStringLiteral("INSERT INTO [tblAliquoteIVA] ([IDAliquotaIVA], [sDescrizione], [dPercentuale]) "
                                          "VALUES (?, ?, ?)"),
                           {key, QStringLiteral("Aliquota %1").arg(key), key * 2}));
}

// Call it after setRows. Tests that need another form class, or settings in place before fnInit,
// build their form themselves.
std::unique_ptr<VatForm> tst_RecordForm::openForm()
{
    auto form = std::make_unique<VatForm>();
    form->fnInit();
    form->resize(800, 600);
    form->show();
    return form;
}

void tst_RecordForm::buttonsByState_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("operation"); // 0 browse, 1 after Nuovo, 2 after Modifica
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("empty table") << true << 0 << QStringList{"Nuovo", "Aiuto", "Chiudi"};
    QTest::newRow("browse") << false << 0
                            << QStringList{"Nuovo", "Modifica", "Elimina", "Primo", "Precedente", "Successivo", "Ultimo",
                                           "Aiuto", "Chiudi", "ID"};
    QTest::newRow("new") << false << 1 << QStringList{"Annulla", "Salva", "Aiuto"};
    // The same buttons as with rows present: once a new record is started, what the table held
    // before no longer matters.
    QTest::newRow("new in empty table") << true << 1 << QStringList{"Annulla", "Salva", "Aiuto"};
    QTest::newRow("edit") << false << 2 << QStringList{"Annulla", "Salva", "Aiuto"};
}

void tst_RecordForm::buttonsByState()
{
    QFETCH(bool, empty);
    QFETCH(int, operation);
    QFETCH(QStringList, enabled);
    setRows(empty ? QList<int>{} : QList<int>{1, 2});
    auto form = openForm();
    if (operation == 1)
        click(*form, "Nuovo");
    else if (operation == 2)
        click(*form, "Modifica");
    // The numbers of the data column are those of Operation() itself, so the same value picks the
    // button to click and the state expected after it.
    QCOMPARE(form->Operation(), operation);
    // The comparison works both ways: an enabled button missing from the list fails as surely as a
    // listed one that is disabled.
    for (const QString &name : AllButtons)
        QVERIFY2(form->button(name)->isEnabled() == enabled.contains(name), qPrintable(name));
    // Fields are locked in browse and open while editing; the grid the other way round.
    QCOMPARE(line(*form, "txtDescrizione")->isReadOnly(), operation == 0);
    QCOMPARE(form->grid()->isEnabled(), operation == 0);
    // Holds in all three states, because the key is not typed: a new record gets its key when it
    // is saved.
    QVERIFY(form->keyField()->isReadOnly());
}

void tst_RecordForm::navigationStopsAtTheEnds_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("key");
    QTest::newRow("opens on the first") << QStringList{} << "1";
    QTest::newRow("next") << QStringList{"Successivo"} << "2";
    QTest::newRow("last") << QStringList{"Ultimo"} << "3";
    QTest::newRow("next on the last") << QStringList{"Ultimo", "Successivo"} << "3";
    QTest::newRow("previous on the first") << QStringList{"Precedente"} << "1";
    QTest::newRow("first after last") << QStringList{"Ultimo", "Primo"} << "1";
    // The last of the three rows is 3, so one step back must give 2; jumping to the first would
    // give 1.
    QTest::newRow("previous from the last") << QStringList{"Ultimo", "Precedente"} << "2";
}

void tst_RecordForm::navigationStopsAtTheEnds()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, key);
    setRows({1, 2, 3});
    auto form = openForm();
    for (const QString &c : clicks)
        click(*form, c);
    QCOMPARE(form->keyField()->text(), key);
    QCOMPARE(line(*form, "txtDescrizione")->text(), QStringLiteral("Aliquota ") + key);
    // Both stay enabled at the ends too. The state of the buttons says nothing about the position;
    // a click with nowhere to go simply leaves the row as it is.
    QVERIFY(form->button("Successivo")->isEnabled());
    QVERIFY(form->button("Precedente")->isEnabled());
}

// Checks the link in both directions: a toolbar move must shift the current row of the grid, and a
// choice in the grid must move the record.
void tst_RecordForm::gridFollowsTheCurrentRow()
{
    setRows({1, 2, 3});
    auto form = openForm();
    QTableView *grid = form->grid();
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Codice"));
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Percentuale"));
    // Numbers in the Italian form, without needless decimals.
    QCOMPARE(grid->model()->index(2, 2).data().toString(), QStringLiteral("6"));

    click(*form, "Ultimo");
    QCOMPARE(grid->currentIndex().row(), 2);
    // A click in the grid changes the current record.
    grid->setCurrentIndex(grid->model()->index(1, 1));
    // Row 1 of the grid holds key 2, so the fields must read 2 for the key and 4 for the
    // percentage.
    QCOMPARE(form->keyField()->text(), QStringLiteral("2"));
    QCOMPARE(line(*form, "txtPercentuale")->text(), QStringLiteral("4"));
}

void tst_RecordForm::saveNewRecordTakesTheFreeKey()
{
    // The gap decides the result: with 1, 2 and 4 taken the new record must get 3, whereas
    // counting on from the highest key would give 5.
    setRows({1, 2, 4});
    auto form = openForm();
    click(*form, "Nuovo");
    QVERIFY(form->keyField()->text().isEmpty());
    // On a platform where the test window is not activated no widget has the focus at all, and
    // that is accepted; focus on a different field is not.
    QVERIFY(line(*form, "txtDescrizione")->hasFocus() || !QApplication::focusWidget());
    QTest::keyClicks(line(*form, "txtDescrizione"), "Nuova");
    QTest::keyClicks(line(*form, "txtPercentuale"), "10");
    // Queued before the click, because the question is asked and answered inside it.
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().title, QStringLiteral("Salva"));
    QCOMPARE(m_boxes->last().text, fnMessageText("Confermi"));
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(form->keyField()->text(), QStringLiteral("3"));
    QCOMPARE(form->dcMain.value("IDAliquotaIVA").toInt(), 3);
    QCOMPARE(form->dcMain.recordCount(), 4);
    // Looks up the row through the current index instead of assuming a place for the new record in
    // the list.
    QCOMPARE(form->grid()->model()->index(form->grid()->currentIndex().row(), 0).data().toInt(), 3);
    QCOMPARE(m_fixture->db().scalar("SELECT [sDescrizione] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 3").toString(),
             QStringLiteral("Nuova"));
    QCOMPARE(m_fixture->db().scalar("SELECT [dPercentuale] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 3").toDouble(), 10.0);
    QVERIFY(form->button("Modifica")->isEnabled());
}

// After an edit the list is read again (a row another workstation added shows), unless the window keeps
// its list; either way the saved row is current and shown as the archive holds it.
void tst_RecordForm::editSaveListsAgainUnlessTheWindowKeepsItsList_data()
{
    QTest::addColumn<bool>("relist");
    QTest::addColumn<int>("listed");
    QTest::newRow("lists again") << true << 3;
    QTest::newRow("keeps its list") << false << 2;
}

void tst_RecordForm::editSaveListsAgainUnlessTheWindowKeepsItsList()
{
    QFETCH(bool, relist);
    QFETCH(int, listed);
    setRows({1, 2});
    auto form = openForm();
    form->relist = relist;
    // Makes key 2 current. The check after the save needs a row other than the first, since a list
    // read again might otherwise rest on the right row by chance.
    form->dcMain.moveLast();
    // Written past the form, so dcMain still counts two rows until it is read again.
    QVERIFY(m_fixture->db().execute(QStringLiteral("INSERT INTO [tblAliquoteIVA] ([IDAliquotaIVA], [sDescrizione]) VALUES (3, 'Altrove')")));
    click(*form, "Modifica");
    line(*form, "txtDescrizione")->setText(QStringLiteral("  Cambiata  "));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    // The row with key 3 tells the cases apart: a list read again has three rows, a kept one still
    // has two.
    QCOMPARE(form->dcMain.recordCount(), listed);
    QCOMPARE(form->dcMain.value("IDAliquotaIVA").toInt(), 2);
    // The spaces typed around the word must be gone on the screen as well, which shows that the
    // field was filled again from the saved row.
    QCOMPARE(line(*form, "txtDescrizione")->text(), QStringLiteral("Cambiata"));
    QCOMPARE(m_fixture->db().scalar("SELECT [sDescrizione] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 2").toString(),
             QStringLiteral("Cambiata"));
}

void tst_RecordForm::saveKeepsAnEmptyNumberEmptyAndTrims()
{
    setRows({1});
    auto form = openForm();
    click(*form, "Modifica");
    line(*form, "txtDescrizione")->setText("  Esente  ");
    // setRows stored 2 here. Clearing the field must store a null and not a 0, because a rate of
    // zero is a value in its own right and would come back as a figure.
    line(*form, "txtPercentuale")->clear();
    // The memo is a different kind of control, so its trimming is checked separately from that of
    // the line edits.
    qobject_cast<QPlainTextEdit *>(form->fieldControl("txtNote"))->setPlainText(" riga ");
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(line(*form, "txtDescrizione")->text(), QStringLiteral("Esente"));
    Connection &db = m_fixture->db();
    QCOMPARE(db.scalar("SELECT [sDescrizione] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 1").toString(), QStringLiteral("Esente"));
    QVERIFY(db.scalar("SELECT [dPercentuale] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 1").isNull());
    QCOMPARE(db.scalar("SELECT [sNote] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 1").toString(), QStringLiteral("riga"));
    QVERIFY(line(*form, "txtPercentuale")->text().isEmpty());
}

void tst_RecordForm::validationNamesTheField_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("percentage");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::newRow("empty description") << "" << "10" << "Campo Omesso" << "[ Descrizione ]";
    // Spaces alone count as empty for a required field. The percentage is empty as well but is not
    // required, so it cannot be the reason for the refusal.
    QTest::newRow("blank description") << "   " << "" << "Campo Omesso" << "[ Descrizione ]";
    QTest::newRow("percentage not a number") << "IVA" << "1a" << "Formato Dati" << "[ Percentuale ]";
    // Both fields are wrong, and one box about the description is expected, not one for each
    // field.
    QTest::newRow("description first") << "" << "x" << "Campo Omesso" << "[ Descrizione ]";
}

void tst_RecordForm::validationNamesTheField()
{
    QFETCH(QString, description);
    QFETCH(QString, percentage);
    QFETCH(QString, message);
    QFETCH(QString, title);
    setRows({1});
    auto form = openForm();
    click(*form, "Nuovo");
    line(*form, "txtDescrizione")->setText(description);
    line(*form, "txtPercentuale")->setText(percentage); // past the key filter, as a paste of old data would
    click(*form, "Salva");
    QCOMPARE(m_boxes->count(), 1); // the refusal only: no confirmation asked
    QCOMPARE(m_boxes->last().text, fnMessageText(message));
    QCOMPARE(m_boxes->last().title, title);
    // The window stays in its new state and keeps even the faulty text, so the user can correct it
    // in place.
    QCOMPARE(form->Operation(), 1);
    QCOMPARE(line(*form, "txtPercentuale")->text(), percentage);
    // The single row is the one from setRows; the refused record has left nothing behind.
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblAliquoteIVA]").toInt(), 1);
}

// Salva of a small reference record asks "Confermi" only while the workstation's setting says so (on
// when the settings file has none); every other record always asks.
void tst_RecordForm::saveQuestionOfASmallRecord_data()
{
    QTest::addColumn<bool>("optional");
    QTest::addColumn<QString>("setting"); // empty: not in the settings file
    QTest::addColumn<bool>("asked");
    QTest::newRow("small record, no setting") << true << "" << true;
    QTest::newRow("small record, setting on") << true << "1" << true;
    QTest::newRow("small record, setting off") << true << "0" << false;
    QTest::newRow("other record, setting off") << false << "0" << true;
}

void tst_RecordForm::saveQuestionOfASmallRecord()
{
    QFETCH(bool, optional);
    QFETCH(QString, setting);
    QFETCH(bool, asked);
    setRows({1});
    if (!setting.isEmpty())
        QVERIFY(RecordForm::setAskBeforeSave(setting == QLatin1String("1")));
    FormSpec spec = VatForm::spec(QStringLiteral("frmProva"));
    spec.saveQuestionOptional = optional;
    VatForm form(spec);
    form.fnInit();
    form.show();
    click(form, "Modifica");
    line(form, "txtDescrizione")->setText(QStringLiteral("Cambiata"));
    m_boxes->enqueue(ui::AnswerYes);
    click(form, "Salva");
    QCOMPARE(m_boxes->count(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(m_boxes->last().title, QStringLiteral("Salva"));
    QCOMPARE(form.Operation(), 0);
    QCOMPARE(m_fixture->db().scalar("SELECT [sDescrizione] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 1").toString(),
             QStringLiteral("Cambiata"));
}

void tst_RecordForm::confirmationsAnsweredNo_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");
    // Serves twice: 2 makes the test start an edit first, and the same value is the state expected
    // after the answer No.
    QTest::addColumn<int>("operation");
    QTest::newRow("Annulla in edit") << "Annulla" << "Annulla" << 2;
    QTest::newRow("Salva in edit") << "Salva" << "Salva" << 2;
    QTest::newRow("Elimina in browse") << "Elimina" << "Elimina" << 0;
}

void tst_RecordForm::confirmationsAnsweredNo()
{
    QFETCH(QString, action);
    QFETCH(QString, title);
    QFETCH(int, operation);
    setRows({1, 2});
    auto form = openForm();
    if (operation == 2) {
        click(*form, "Modifica");
        line(*form, "txtDescrizione")->setText("Cambiata");
    }
    m_boxes->enqueue(ui::AnswerNo);
    click(*form, action);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().title, title);
    // A box with only one button could not be declined, so the kind of box is checked as well as
    // its title.
    QCOMPARE(m_boxes->last().buttons, ui::MessageButtons::YesNo);
    QCOMPARE(form->Operation(), operation);
    // In edit the typed text has to survive the refusal; in browse the field still shows the
    // stored row.
    QCOMPARE(line(*form, "txtDescrizione")->text(), operation == 2 ? QStringLiteral("Cambiata") : QStringLiteral("Aliquota 1"));
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblAliquoteIVA]").toInt(), 2);
    QCOMPARE(m_fixture->db().scalar("SELECT [sDescrizione] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 1").toString(),
             QStringLiteral("Aliquota 1"));

    // Only this row goes on, to show that the same button does drop the edit when the answer
    // changes.
    if (operation == 2 && action == "Annulla") {
        // Answered Yes, the edit is dropped and the stored values come back.
        m_boxes->enqueue(ui::AnswerYes);
        click(*form, "Annulla");
        QCOMPARE(form->Operation(), 0);
        QCOMPARE(line(*form, "txtDescrizione")->text(), QStringLiteral("Aliquota 1"));
    }
}

void tst_RecordForm::saveHooksOfTheWindow_data()
{
    QTest::addColumn<bool>("second");          // the window's own question answered Yes
    QTest::addColumn<int>("check");            // the check's outcome
    QTest::addColumn<bool>("ownMessage");      // the window names a duplicate itself
    QTest::addColumn<QString>("message");      // the last box (empty: only Confermi)
    QTest::addColumn<QString>("detail");
    using O = forms::SaveOutcome;
    // The check is set to pass here, so the record is missing purely because the window's own
    // question stopped the save.
    QTest::newRow("second question answered No") << false << int(O::Saved) << false << "" << "";
    QTest::newRow("check passes") << true << int(O::Saved) << false << "" << "";
    QTest::newRow("duplicate, the window's message") << true << int(O::Duplicate) << true << "Documento Duplicato" << "Numero";
    QTest::newRow("duplicate, the framework's message") << true << int(O::Duplicate) << false << msg::RecordDuplicato << "Prova";
    QTest::newRow("check refuses") << true << int(O::Failed) << true << msg::NonRiuscita << "Prova";
}

void tst_RecordForm::saveHooksOfTheWindow()
{
    QFETCH(bool, second);
    QFETCH(int, check);
    QFETCH(bool, ownMessage);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    setRows({1, 2});
    CheckedVatForm form;
    form.secondAnswer = second;
    form.checkAnswer = forms::SaveOutcome(check);
    form.ownDuplicateMessage = ownMessage;
    form.fnInit();
    form.show();
    click(form, "Nuovo");
    line(form, "txtDescrizione")->setText("Nuova");
    m_boxes->enqueue({ui::AnswerYes, ui::AnswerYes});
    click(form, "Salva");
    Connection &db = m_fixture->db();
    // Both hooks have to agree; every expectation below follows from this value or from second
    // alone.
    const bool saved = second && form.checkAnswer == forms::SaveOutcome::Saved;
    // Confermi is one box and a refusal adds one more. A save stopped by confirmSave shows no
    // message, so it counts one like a save that went through.
    QCOMPARE(m_boxes->count(), message.isEmpty() ? 1 : 2);
    QCOMPARE(m_boxes->requests().first().text, fnMessageText(msg::Confermi));
    if (!message.isEmpty()) {
        QCOMPARE(m_boxes->last().text, fnMessageText(message));
        QVERIFY2(m_boxes->last().title.contains(detail), qPrintable(m_boxes->last().title));
    }
    // A No to the second question must end the save before the check is reached.
    QCOMPARE(form.checks, second ? 1 : 0);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM [tblAliquoteIVA]").toInt(), saved ? 3 : 2);
    if (!second)
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 3").toInt(), 0);
    else {
        // Inside the save's transaction, with the new key, before the main row is written.
        QVERIFY(form.checkedInTransaction);
        QVERIFY(form.rowAbsentAtCheck);
        // Keys 1 and 2 are taken, so the key chosen for the new row is 3, and it is known before
        // the row is written.
        QCOMPARE(form.checkedKey, 3);
    }
    // A stop by the window's own question does not count as a refusal, although nothing was saved
    // in that case either.
    if (saved || !second) {
        // Nothing was refused: a save that went through, or one the window's question stopped.
        QVERIFY(form.refusals.isEmpty());
    } else {
        // Told once, after its message, the window still new with what was typed.
        QCOMPARE(form.refusals, (QList<std::pair<int, bool>>{{check, true}}));
        QCOMPARE(form.operationAtRefusal, 1);
        QCOMPARE(form.descriptionAtRefusal, QStringLiteral("Nuova"));
    }
    if (saved) {
        QCOMPARE(form.Operation(), 0);
        QCOMPARE(db.scalar("SELECT [sNote] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 3").toString(), QStringLiteral("checked"));
        return;
    }
    // Refused: still new, with what was typed; once the check lets it go the same save goes through.
    QCOMPARE(form.Operation(), 1);
    QCOMPARE(line(form, "txtDescrizione")->text(), QStringLiteral("Nuova"));
    // Nuovo is not clicked again: the window must still be ready to save the same record after a
    // refusal.
    form.secondAnswer = true;
    form.checkAnswer = forms::SaveOutcome::Saved;
    m_boxes->clear();
    m_boxes->enqueue(ui::AnswerYes);
    click(form, "Salva");
    QCOMPARE(form.Operation(), 0);
    QCOMPARE(db.scalar("SELECT [sDescrizione] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 3").toString(), QStringLiteral("Nuova"));
    // The note shows that the check ran again in this second save and that its value went into the
    // row.
    QCOMPARE(db.scalar("SELECT [sNote] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 3").toString(), QStringLiteral("checked"));
}

void tst_RecordForm::eachSaveHasItsOwnState()
{
    setRows({1, 2});
    TracedVatForm form;
    form.fnInit();
    form.show();
    Connection &db = m_fixture->db();
    // A new row: every hook of the save sees what the earlier ones left, inside the transaction.
    click(form, "Nuovo");
    line(form, "txtDescrizione")->setText("Nuova");
    m_boxes->enqueue(ui::AnswerYes);
    click(form, "Salva");
    QCOMPARE(form.committed, (QList<QStringList>{{"confirm", "check 3", "write 1", "saved 3"}}));
    QCOMPARE(form.adding, (QList<bool>{true}));
    // A refused edit: its message finds that save's trace, and nothing of the save before.
    click(form, "Modifica");
    line(form, "txtDescrizione")->setText("Cambiata");
    form.checkAnswer = forms::SaveOutcome::Failed;
    m_boxes->enqueue({ui::AnswerYes, ui::AnswerOk});
    click(form, "Salva");
    QCOMPARE(form.refused, (QList<QStringList>{{"confirm", "check 3"}}));
    QCOMPARE(form.Operation(), 2);
    // Tried again, the edit is a save of its own that starts empty.
    form.checkAnswer = forms::SaveOutcome::Saved;
    m_boxes->enqueue(ui::AnswerYes);
    click(form, "Salva");
    QCOMPARE(form.committed.size(), 2);
    QCOMPARE(form.committed.last(), (QStringList{"confirm", "check 3", "write 1", "saved 3"}));
    QCOMPARE(form.adding.last(), false);
    QCOMPARE(db.scalar("SELECT [sDescrizione] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 3").toString(), QStringLiteral("Cambiata"));
}

void tst_RecordForm::newRecordHooksOfTheWindow_data()
{
    QTest::addColumn<bool>("allow");
    QTest::addColumn<bool>("shortcut"); // Ctrl+Shift+N instead of the button
    QTest::newRow("allowed, button") << true << false;
    QTest::newRow("allowed, shortcut") << true << true;
    QTest::newRow("refused, button") << false << false;
    QTest::newRow("refused, shortcut") << false << true;
}

// Nuovo asks the window first, through the button and the shortcut alike: refused, nothing changes;
// allowed, the window presets its fields on the started row and they are saved with it.
void tst_RecordForm::newRecordHooksOfTheWindow()
{
    QFETCH(bool, allow);
    QFETCH(bool, shortcut);
    setRows({1, 2});
    PresetVatForm form;
    form.allowNew = allow;
    form.fnInit();
    form.show();
    // Shortcuts are delivered only to an active window, so the test waits for activation before it
    // sends the keys.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    if (shortcut)
        QTest::keyClick(&form, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    else
        click(form, "Nuovo");
    // Exactly once: a shortcut that asked the window and then passed through the button's own
    // question would count two.
    QCOMPARE(form.asked, 1);
    QCOMPARE(form.operationAtAsk, 0);
    if (!allow) {
        QCOMPARE(form.presets, 0);
        QCOMPARE(form.Operation(), 0);
        // Shows that no row was started and then given up; the data source was never left in
        // adding mode.
        QCOMPARE(form.dcMain.editMode(), DataSource::EditMode::None);
        QCOMPARE(form.keyField()->text(), QStringLiteral("1"));
        QCOMPARE(line(form, "txtDescrizione")->text(), QStringLiteral("Aliquota 1"));
        QVERIFY(form.button("Modifica")->isEnabled());
        QVERIFY(!form.button("Salva")->isEnabled());
        return;
    }
    QCOMPARE(form.presets, 1);
    QVERIFY(form.addingAtPreset);
    QCOMPARE(form.Operation(), 1);
    QCOMPARE(line(form, "txtPercentuale")->text(), QStringLiteral("22"));
    line(form, "txtDescrizione")->setText("Nuova");
    m_boxes->enqueue(ui::AnswerYes);
    click(form, "Salva");
    QCOMPARE(form.Operation(), 0);
    // The value was set by newStarted and not typed here, so finding 22 in the archive proves that
    // a preset is saved like an entry.
    QCOMPARE(m_fixture->db().scalar("SELECT [dPercentuale] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 3").toInt(), 22);
}

void tst_RecordForm::deleteMakesTheFirstRowCurrent()
{
    setRows({1, 2, 3});
    auto form = openForm();
    // Deletes from the far end of the list, so that going to the first row can be told apart from
    // moving to the neighbour, which would be key 2.
    click(*form, "Ultimo");
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Elimina");
    QCOMPARE(m_boxes->last().title, QStringLiteral("Elimina"));
    QCOMPARE(form->dcMain.recordCount(), 2);
    QCOMPARE(form->keyField()->text(), QStringLiteral("1"));
    // Deleting the last rows empties the fields and leaves only Nuovo, Aiuto and Chiudi.
    m_boxes->enqueue({ui::AnswerYes, ui::AnswerYes});
    // Each deletion asks for itself and uses one of the two queued answers. The first removes key
    // 1, which makes key 2 current, and the second removes that.
    click(*form, "Elimina");
    click(*form, "Elimina");
    QVERIFY(form->keyField()->text().isEmpty());
    QVERIFY(line(*form, "txtDescrizione")->text().isEmpty());
    QVERIFY(!form->button("Modifica")->isEnabled());
    QVERIFY(form->button("Nuovo")->isEnabled());
}

void tst_RecordForm::shortcuts()
{
    setRows({1, 2});
    auto form = openForm();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    const auto chord = Qt::ControlModifier | Qt::ShiftModifier;

    // Browse: Salva is disabled, so Ctrl+Shift+S does nothing.
    QTest::keyClick(form.get(), Qt::Key_S, chord);
    // A save would have asked Confermi, so the absence of a box shows that the shortcut respects
    // the disabled button.
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(form->Operation(), 0);
    // Ctrl+Shift+9 moves on, Ctrl+Shift+7 back.
    QTest::keyClick(form.get(), Qt::Key_9, chord);
    QCOMPARE(form->keyField()->text(), QStringLiteral("2"));
    QTest::keyClick(form.get(), Qt::Key_7, chord);
    QCOMPARE(form->keyField()->text(), QStringLiteral("1"));
    // Ctrl+Shift+M edits; in edit Ctrl+Shift+S saves as the button does.
    QTest::keyClick(form.get(), Qt::Key_M, chord);
    QCOMPARE(form->Operation(), 2);
    QLineEdit *description = line(*form, "txtDescrizione");
    // With the old text selected, typing replaces it; otherwise "Ridotta" would be added to
    // "Aliquota 1".
    description->selectAll();
    QTest::keyClicks(description, "Ridotta");
    m_boxes->enqueue(ui::AnswerYes);
    // Sent to the field and not to the form, because the shortcut has to work while the user is
    // typing in a field.
    QTest::keyClick(description, Qt::Key_S, chord);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().title, QStringLiteral("Salva"));
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(m_fixture->db().scalar("SELECT [sDescrizione] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 1").toString(),
             QStringLiteral("Ridotta"));
    // Ctrl alone or Ctrl+Alt+Shift are not the chord.
    QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(form.get(), Qt::Key_N, chord | Qt::AltModifier);
    // Either of the two combinations would have given 1 here if it had been taken for Nuovo.
    QCOMPARE(form->Operation(), 0);
}

void tst_RecordForm::findRecordDuringEdit()
{
    setRows({1, 2, 3});
    auto form = openForm();
    click(*form, "Modifica");
    line(*form, "txtDescrizione")->setText("Cambiata");
    m_boxes->enqueue(ui::AnswerNo);
    // Looking for another record would leave the edit, so the form asks the question of Annulla
    // first. After No neither the row nor the typed text may change.
    form->fnCallFindRecord(3);
    QCOMPARE(m_boxes->last().title, QStringLiteral("Annulla"));
    QCOMPARE(form->Operation(), 2);
    QCOMPARE(line(*form, "txtDescrizione")->text(), QStringLiteral("Cambiata"));

    m_boxes->enqueue(ui::AnswerYes);
    form->fnCallFindRecord(3);
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(form->keyField()->text(), QStringLiteral("3"));
    // The move drops the edit and must not save it on the way.
    QCOMPARE(m_fixture->db().scalar("SELECT [sDescrizione] FROM [tblAliquoteIVA] WHERE [IDAliquotaIVA] = 1").toString(),
             QStringLiteral("Aliquota 1"));
    QVERIFY(form->button("Modifica")->isEnabled());
}

void tst_RecordForm::findRecordOfMissingKeyKeepsRow()
{
    setRows({1, 2, 3});
    auto form = openForm();
    // Moves off the first row beforehand; otherwise staying on the row could not be told apart
    // from falling back to the first.
    form->fnCallFindRecord(2);
    form->fnCallFindRecord(99);
    QCOMPARE(form->keyField()->text(), QStringLiteral("2"));
    QVERIFY(form->button("Modifica")->isEnabled());
    // A key that is not found is passed over silently, without a message.
    QCOMPARE(m_boxes->count(), 0);
}

void tst_RecordForm::printButton()
{
    setRows({1});
    auto form = openForm();
    // A window whose print is not there keeps Stampa disabled.
    QVERIFY(!form->button("Stampa")->isEnabled());
    form->printable = true;
    // Works out the button states again, now that hasPrint() answers true.
    form->fnSetButtons();
    QVERIFY(form->button("Stampa")->isEnabled());
    click(*form, "Stampa");
    QCOMPARE(form->prints, 1);
    QCOMPARE(form->lastDesigner, false);
    // Shift held during the click is what asks for the designer.
    QTest::mouseClick(form->button("Stampa"), Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(form->lastDesigner, true);
    QTest::mouseClick(form->button("Stampa"), Qt::RightButton);
    QCOMPARE(form->prints, 2); // other mouse buttons do nothing
    // The shortcut prints (not the designer), even with Shift held as part of the chord.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Shift belongs to the chord here, so it must not be read as the request for the designer that
    // it is in a click.
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form->prints, 3);
    QCOMPARE(form->lastDesigner, false);
}

void tst_RecordForm::helpOpensThePage()
{
    QStringList opened;
    ui::setHelpHandler([&opened](const QString &target) {
        opened << target;
        return true;
    });
    const auto restore = qScopeGuard([] { ui::setHelpHandler({}); });
    setRows({});
    auto form = openForm();
    click(*form, "Aiuto");
    QCOMPARE(opened, QStringList{AppSettings.LanguageFolder + "HELP/prova.html"});
    // Aiuto stays enabled while editing.
    click(*form, "Nuovo");
    click(*form, "Aiuto");
    QCOMPARE(opened.size(), 2);
}

void tst_RecordForm::leavingAnEditThroughOpenForm()
{
    WindowManager &wm = WindowManager::instance();
    QMdiArea area;
    area.resize(1024, 768);
    area.show();
    // With a work area set, the manager opens documents inside it, and each window gets a
    // subwindow of the area as its parent.
    wm.setWorkArea(&area);
    wm.registerForm("frmUno", WindowManager::Kind::Document, [](QWidget *p) { return new VatForm(p, "frmUno"); });
    wm.registerForm("frmDue", WindowManager::Kind::Document, [](QWidget *p) { return new VatForm(p, "frmDue"); });
    setRows({1});

    auto *first = qobject_cast<RecordForm *>(wm.fnOpenForm("frmUno"));
    QVERIFY(first);
    QCOMPARE(wm.CurrentDocument(), first);
    // The parent is that subwindow, and it is the one maximised, not the form itself.
    QVERIFY(first->parentWidget() && first->parentWidget()->isMaximized());
    click(*first, "Modifica");
    line(*first, "txtDescrizione")->setText("In corso");

    m_boxes->enqueue(ui::AnswerNo);
    // A null result is how the caller learns that the open window did not let go; the second
    // window must not have been created in the meantime.
    QVERIFY(!wm.fnOpenForm("frmDue"));
    QCOMPARE(m_boxes->last().text, fnMessageText("Annulla"));
    // The title tells this question apart from the one of the Annulla button: leaving the window
    // shows the window's title, while the button shows its own name.
    QCOMPARE(m_boxes->last().title, first->windowTitle());
    QCOMPARE(wm.CurrentDocument(), first);
    QVERIFY(!wm.fnIsLoaded("frmDue"));
    QCOMPARE(first->Operation(), 2);
    QCOMPARE(line(*first, "txtDescrizione")->text(), QStringLiteral("In corso"));

    m_boxes->enqueue(ui::AnswerYes);
    QWidget *second = wm.fnOpenForm("frmDue");
    QVERIFY(second);
    QCOMPARE(wm.CurrentDocument(), second);
    QVERIFY(!wm.fnIsLoaded("frmUno"));
    // setRows stored a single row, so no key is needed to find it. Its old text shows that leaving
    // has dropped the edit.
    QCOMPARE(m_fixture->db().scalar("SELECT [sDescrizione] FROM [tblAliquoteIVA]").toString(), QStringLiteral("Aliquota 1"));
    // The area is a local object and ends with this function, so the windows have to leave it and
    // the manager has to forget it here; cleanup would come too late.
    wm.fnUnloadAll();
    wm.setWorkArea(nullptr);
}

void tst_RecordForm::openFormKeepsOneDocument()
{
    WindowManager &wm = WindowManager::instance();
    // Registered here as well, since a test can be run on its own and cannot count on names
    // registered by another.
    wm.registerForm("frmUno", WindowManager::Kind::Document, [](QWidget *p) { return new VatForm(p, "frmUno"); });
    wm.registerForm("frmDue", WindowManager::Kind::Document, [](QWidget *p) { return new VatForm(p, "frmDue"); });
    QSignalSpy closed(&wm, &WindowManager::formClosed);

    QWidget *first = wm.fnOpenForm("frmUno");
    QVERIFY(first && first->isVisible());
    // The very same pointer is expected, so asking twice neither makes a second window nor closes
    // the first.
    QCOMPARE(wm.fnOpenForm("frmUno"), first); // loaded already: brought to the front
    QWidget *second = wm.fnOpenForm("frmDue");
    QVERIFY(second);
    QCOMPARE(m_boxes->count(), 0); // no edit pending: no question
    // One signal, for frmUno. Asking for the window that was already loaded must not have closed
    // anything.
    QCOMPARE(closed.count(), 1);
    QCOMPARE(wm.loadedForm("frmDue"), second);
    // A name that was never registered gives null and leaves the open document alone.
    QVERIFY(!wm.fnOpenForm("frmNessuno"));

    // Chiudi unloads the window.
    click(*qobject_cast<RecordForm *>(second), "Chiudi");
    QVERIFY(!wm.fnIsLoaded("frmDue"));
    QVERIFY(!wm.CurrentDocument());
}

// A window that asks for it is framed in the work area without a close box (custom hints, no close
// button); the others keep the default frame.
void tst_RecordForm::documentWithoutCloseBox()
{
    WindowManager &wm = WindowManager::instance();
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    wm.setWorkArea(&area);
    wm.registerForm("frmSenzaChiusura", WindowManager::Kind::Document, [](QWidget *p) {
        auto *form = new VatForm(p, "frmSenzaChiusura");
        form->setProperty(WindowManager::NoCloseBoxProperty, true);
        return form;
    });
    wm.registerForm("frmConChiusura", WindowManager::Kind::Document, [](QWidget *p) { return new VatForm(p, "frmConChiusura"); });
    QWidget *without = wm.fnOpenForm("frmSenzaChiusura");
    auto *frame = qobject_cast<QMdiSubWindow *>(without->parentWidget());
    QVERIFY(frame);
    QVERIFY(frame->windowFlags().testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!frame->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QWidget *with = wm.fnOpenForm("frmConChiusura");
    QVERIFY(!qobject_cast<QMdiSubWindow *>(with->parentWidget())->windowFlags().testFlag(Qt::CustomizeWindowHint));
    wm.fnUnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    wm.setWorkArea(nullptr);
}

void tst_RecordForm::hoverPictures()
{
    // Pictures for Nuovo and Modifica only, in the theme folder of the test's program folder.
    QDir().mkpath(AppSettings.ThemeFolder);
    const QStringList names{"Nuovo", "Modifica"};
    // Writes six files, one for each name and state, such as jpgBtnEnNuovo.jpg, jpgBtnDisNuovo.jpg
    // and jpgBtnOnNuovo.jpg. The form builds the same names, so the order of the parts matters.
    for (const QString &name : names)
        for (const char *state : {"En", "Dis", "On"}) {
            QImage image(48, 32, QImage::Format_RGB32);
            image.fill(Qt::gray);
            QVERIFY(image.save(AppSettings.ThemeFolder + "jpgBtn" + state + name + ".jpg"));
        }
    setRows({1});
    auto form = openForm();
    ImageButton *nuovo = form->button("Nuovo");
    ImageButton *modifica = form->button("Modifica");
    QCOMPARE(nuovo->currentPictureFile(), AppSettings.ThemeFolder + "jpgBtnEnNuovo.jpg");

    // Delivers the enter event directly, without depending on the real pointer. The button left
    // behind gets no leave event, so its picture can return only because the other button was
    // entered.
    auto enter = [](QWidget *w) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(w, &event);
    };
    enter(nuovo);
    QVERIFY(nuovo->isHovered());
    QCOMPARE(nuovo->currentPictureFile(), AppSettings.ThemeFolder + "jpgBtnOnNuovo.jpg");
    // Moving to another button restores the first.
    enter(modifica);
    QVERIFY(!nuovo->isHovered());
    QCOMPARE(modifica->currentPictureFile(), AppSettings.ThemeFolder + "jpgBtnOnModifica.jpg");
    // The window's background restores it too.
    QTest::mouseMove(form.get(), QPoint(form->width() - 3, form->height() - 3));
    // The move is also sent as an event, so the check does not depend on whether the platform
    // really moved the pointer.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), form->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(form.get(), &move);
    QVERIFY(!modifica->isHovered());
    QCOMPARE(modifica->currentPictureFile(), AppSettings.ThemeFolder + "jpgBtnEnModifica.jpg");

    // A disabled button shows its disabled picture and takes no hover.
    click(*form, "Nuovo");
    // The click started a new record, and in that state Nuovo itself is disabled.
    QCOMPARE(nuovo->currentPictureFile(), AppSettings.ThemeFolder + "jpgBtnDisNuovo.jpg");
    enter(nuovo);
    QVERIFY(!nuovo->isHovered());
}

void tst_RecordForm::missingPicturesPaintAndReportNothing()
{
    setRows({1});
    auto form = openForm();
    // With no picture file found the name is empty, and the button draws its caption instead.
    for (const QString &name : AllButtons)
        QVERIFY(form->button(name)->currentPictureFile().isEmpty());
    // Grabbing the form makes it and its visible children paint, so drawing without pictures is
    // really carried out here.
    const QImage shot = form->grab().toImage();
    QVERIFY(!shot.isNull());
    QCOMPARE(m_boxes->count(), 0);
    // The fallback face is wide enough for its caption.
    ImageButton *b = form->button("Successivo");
    QVERIFY(b->width() >= b->fontMetrics().horizontalAdvance(b->text()));
}

void tst_RecordForm::linkCursorFallsBack()
{
    setRows({});
    auto form = openForm();
    // The arrow is the shape a Qt widget has when no cursor was set on it, so the fallback is the
    // ordinary pointer.
    QCOMPARE(form->button("Nuovo")->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(form->button("ID")->cursor().shape(), Qt::ArrowCursor);
}

void tst_RecordForm::languageFileRenamesButtons()
{
    QFile file(AppSettings.LanguageFile);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Button names are looked up under [PULSANTI], and the window's own texts under a section
    // called after the form's name.
    file.write("[PULSANTI]\nSalva=Registra\n[frmProva]\nTitolo Finestra=Finestra di prova\nDescrizione=Voce\n");
    file.close();
    // Has to come after the file is closed, so that its text is on disk, and before the form takes
    // its texts in fnInit.
    fnLoadMessages(AppSettings.LanguageFile);
    setRows({1});
    auto form = openForm();
    QCOMPARE(form->windowTitle(), QStringLiteral("Finestra di prova"));
    QCOMPARE(form->findChild<QLabel *>("lblFrmTitle")->text(), QStringLiteral("Finestra di prova"));
    QCOMPARE(form->button("Salva")->toolTip(), QStringLiteral("Registra"));
    // The file says nothing about this button, so its built-in text remains: a language file may
    // be incomplete.
    QCOMPARE(form->button("ID")->toolTip(), QStringLiteral("Esegui [Codice]"));
    QCOMPARE(form->fieldLabel("txtDescrizione")->text(), QStringLiteral("Voce"));
    // One entry, Descrizione=Voce, serves both the label of the field and the heading of the
    // column, and further down the title of the refusal too.
    QCOMPARE(form->grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Voce"));
    click(*form, "Nuovo");
    click(*form, "Salva");
    QCOMPARE(m_boxes->last().title, QStringLiteral("[ Voce ]"));
    line(*form, "txtDescrizione")->setText("X");
    click(*form, "Salva");
    // The refusal is gone now that the field has text, so the last box is the confirmation, titled
    // with the renamed button.
    QCOMPARE(m_boxes->last().title, QStringLiteral("Registra"));
    fnLoadMessages(QString()); // back to the built-in texts
}

void tst_RecordForm::sectionsListsAndShownFields()
{
    Connection &db = m_fixture->db();
    QVERIFY(db.execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sCodiceInterno], [IDTitolo], [sCognomeRS], [sNome], "
                       "[sSesso], [dtDataDiNascita]) VALUES (1, 'P01', 2, 'Rossi', 'Anna', 'F', '1980-02-29')"));
    // Read from the archive, so the test does not depend on how the fixture words its titles.
    const QString title2 = db.scalar("SELECT [sDescrizione] FROM [tblTitoli] WHERE [IDTitolo] = 2").toString();
    PersonForm form;
    form.fnInit();
    form.resize(800, 600);
    form.show();
    auto combo = [&form](const char *name) { return qobject_cast<QComboBox *>(form.fieldControl(name)); };

    // The stored row in the lists: a whole-number key from the titles table, a text key of the fixed list.
    QCOMPARE(combo("cmbTitolo")->currentText(), title2);
    QCOMPARE(combo("cmbTitolo")->itemText(0), QString()); // the empty entry first
    QCOMPARE(combo("cmbSesso")->currentText(), QStringLiteral("F"));
    QCOMPARE(line(form, "txtNominativo")->text(), QStringLiteral("Rossi Anna"));
    // Stored with the year first and shown with the day first.
    QCOMPARE(line(form, "txtDataDiNascita")->text(), QStringLiteral("29/02/1980"));

    // Sections: the first at opening, Ctrl+Shift+2 the second (holding the grid), Ctrl+Shift+1 back.
    auto *sections = form.findChild<QComboBox *>("cmbSezione");
    QCOMPARE(sections->count(), 2);
    QCOMPARE(form.currentSection(), 0);
    QVERIFY(combo("cmbSesso")->isVisible());
    QVERIFY(!form.grid()->isVisible());
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form.currentSection(), 1);
    // The list of sections has to follow the shortcut; otherwise it would name a section that is
    // not the one on the screen.
    QCOMPARE(sections->currentIndex(), 1);
    QVERIFY(form.grid()->isVisible() && !combo("cmbSesso")->isVisible());
    QTest::keyClick(&form, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form.currentSection(), 0);

    // Editing: the computed and display-only fields stay locked and are never written; the date button
    // acts only while editing.
    ImageButton *dateButton = form.findChild<ImageButton *>("imgBtnDataDiNascita");
    QVERIFY(dateButton && !dateButton->isEnabled());
    click(form, "Modifica");
    QVERIFY(dateButton->isEnabled());
    QVERIFY(line(form, "txtCodiceInterno")->isReadOnly());
    QVERIFY(line(form, "txtNominativo")->isReadOnly());
    // Gives the read-only field a text that differs from the archive. Without it, an unchanged P01
    // afterwards would prove nothing.
    line(form, "txtCodiceInterno")->setText("X99"); // past the lock, as a paste would
    combo("cmbSesso")->setCurrentIndex(combo("cmbSesso")->findText("M"));
    // Entry 0 is the empty one placed before the titles.
    combo("cmbTitolo")->setCurrentIndex(0);
    m_boxes->enqueue(ui::AnswerYes);
    click(form, "Salva");
    QCOMPARE(form.Operation(), 0);
    QCOMPARE(db.scalar("SELECT [sSesso] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 1").toString(), QStringLiteral("M"));
    // toInt() gives 0 for a null as well, so the check accepts either way of storing no title.
    QCOMPARE(db.scalar("SELECT [IDTitolo] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 1").toInt(), 0);
    QCOMPARE(db.scalar("SELECT [sCodiceInterno] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 1").toString(), QStringLiteral("P01"));
    // The field must show the stored value again, not the text the save ignored.
    QCOMPARE(line(form, "txtCodiceInterno")->text(), QStringLiteral("P01"));

    // The empty entry of a text list stores no sex.
    click(form, "Modifica");
    combo("cmbSesso")->setCurrentIndex(0);
    m_boxes->enqueue(ui::AnswerYes);
    click(form, "Salva");
    // An empty text and a null both pass, since either one reads as no entry.
    QVERIFY(db.scalar("SELECT [sSesso] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 1").toString().isEmpty());
    QCOMPARE(combo("cmbSesso")->currentIndex(), 0);
}

void tst_RecordForm::declaredToolbar()
{
    setRows({1, 2});
    MailForm form;
    form.fnInit();
    form.resize(800, 600);
    form.show();
    QVERIFY(!form.button("Stampa"));
    QVERIFY(!form.findChild<ImageButton *>("imgBtnStampa"));
    ImageButton *send = form.button("Invia");
    // Buttons declared by the window get the wide size, like the built-in ones they stand beside.
    QVERIFY(send && send->buttonSize() == ImageButton::Size::Wide);
    QCOMPARE(send->toolTip(), fnButtonText("Invia"));
    click(form, "Invia");
    QCOMPARE(form.pressed, QStringList{"Invia"});
    // Elimina is shown but never enabled, whatever the state; the others follow the table.
    QVERIFY(!form.button("Elimina")->isEnabled());
    QVERIFY(form.button("Modifica")->isEnabled());
    // Moving to another record works out the buttons again, which would be the occasion for
    // Elimina to become enabled.
    click(form, "Ultimo");
    QVERIFY(!form.button("Elimina")->isEnabled());
    // Ctrl+Shift+P has no button to press.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    // Still the one entry from the click: the shortcut for printing must not fall to the button
    // shown in place of Stampa.
    QCOMPARE(form.pressed.size(), 1);
    QCOMPARE(m_boxes->count(), 0);
}

void tst_RecordForm::declaredTextsOfExtraControls()
{
    // A control the window adds declares its text key; the window's texts reach it with no look-up of
    // its own, from the file or, without the key there, from its built-in text.
    QFile file(AppSettings.LanguageFile);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[frmProva]\nSelezione=Scelta\nSuggerimento=Aiuto veloce\n");
    file.close();
    setRows({1});
    VatForm form;
    // Made as a child of the form, which lets the form find the label and also deletes it with the
    // form.
    auto *chosen = new QLabel(&form);
    // The keys are set before fnInit, because that is the call expected to fill in the texts.
    ui::setTextKey(chosen, QStringLiteral("Selezione"));
    // The file has no Ordinamento, so this label shows what happens when a key is missing: the
    // third argument is used.
    auto *fallback = new QLabel(&form);
    ui::setTextKey(fallback, QStringLiteral("Ordinamento"), QStringLiteral("Ordine"));
    ui::setToolTipKey(chosen, QStringLiteral("Suggerimento"));
    // No call to fnLoadMessages comes before it, unlike in languageFileRenamesButtons; the form
    // has to bring in the texts of its own section here.
    form.fnInit();
    QCOMPARE(chosen->text(), QStringLiteral("Scelta"));
    QCOMPARE(chosen->toolTip(), QStringLiteral("Aiuto veloce"));
    QCOMPARE(fallback->text(), QStringLiteral("Ordine"));
}

// Supplies main() with the application object that widgets need. The moc output has to be included
// below it, since a class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(tst_RecordForm)
#include "tst_recordform.moc"
