// The quick registry entry: a person registered from a window that chooses people, that window told
// once with the new key after the commit, its list refilled with the saved person's category; nothing
// stored when a check refuses, on Annulla, or when the save breaks at any statement.

#include "archive/ArchiveFixture.h"
#include "archive/ArchiveSnapshot.h"
#include "archive/ArchiveHelpers.h"
#include "archive/testing/FaultyConnection.h"
#include "registry/people/ui/frmAnagraficheModal.h"
#include "core/Messages.h"
#include "ui/PersonReceiver.h"
#include "ui/forms/ImageButton.h"
#include "ui/forms/RecordForm.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

namespace {

using Rows = QList<QVariantList>;

// A window that chooses a person: it re-reads its people when told and remembers what it was told.
class ChoosingWindow : public QWidget, public PersonReceiver
{
public:
    ChoosingWindow()
    {
        people = new QComboBox(this);
        // The source is limited to category 1, so the combo starts with a blank row, Rossi Mario
        // and Verdi Luca; Bianchi Anna, category 4, is left out until a save refills the list.
        fnSetRecordSource(data, QStringLiteral("SELECT * FROM [tblAnagrafiche] WHERE [IDCategoria] = 1"));
        fnFillCombo(people, data, QStringLiteral("IDAnagrafica"), QStringLiteral("sCognomeRS&sNome"));
    }
    void fnFindAnagrafica(const QString &field, const QVariant &value, bool exact) override
    {
        // A search that is not exact gets a trailing asterisk. A test that expects
        // "IDAnagrafica=4" therefore also proves that the exact form was asked for.
        calls << QStringLiteral("%1=%2%3").arg(field, value.toString(), exact ? QString() : QStringLiteral("*"));
        // The person stored a moment ago is in the archive already, outside any transaction.
        surnameSeen = data.connection()
                          ->scalar(QStringLiteral("SELECT [sCognomeRS] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = ?"), {value})
                          .toString();
    }
    // The blank first row is included, so expected lists begin with an empty string.
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < people->count(); ++i)
            out << people->itemText(i);
        return out;
    }

    // The dialog is handed the address of this member, so the window has to outlive the dialog.
    // The tests declare the caller first, and it is destroyed last.
    DataSource data;
    QComboBox *people;
    QStringList calls;
    QString surnameSeen;
};

} // namespace

// Each test opens the dialog over a ChoosingWindow, drives it through its real controls, then
// compares three things: the table, the calls the window received and the entries in its list.
class tst_AnagraficheModal : public QObject
{
    Q_OBJECT

private slots:
    // Dates are typed day first, as in 01/01/1980, so the default locale is set before any dialog
    // exists.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void init();
    void cleanup();

    void savedAndCallerTold_data();
    void savedAndCallerTold();
    void refusedChecksStoreNothing_data();
    void refusedChecksStoreNothing();
    void annullaStoresNothing_data();
    void annullaStoresNothing();
    void lookUpsAndButtons();
    void browseWhenNotStartedNew();
    void faultAtEveryStatement();

private:
    void seed();
    // The caller is taken by reference and must stay alive as long as the returned dialog, which
    // keeps pointers to it, to its combo and, with withData, to its record source.
    std::unique_ptr<frmAnagraficheModal> open(ChoosingWindow &caller, bool withData = true);
    Rows people();
    // The cast gives null for a control that is not a line edit, and the tests use the result
    // unchecked. Names passed here must be line edits; combos go through choose().
    QLineEdit *field(frmAnagraficheModal &dialog, const char *name)
    {
        return qobject_cast<QLineEdit *>(dialog.form()->fieldControl(QString::fromLatin1(name)));
    }
    // Selects by the key stored with the item, not by row or text, so the order of the categories
    // in the combo does not matter.
    static void choose(frmAnagraficheModal &dialog, const char *combo, int key)
    {
        auto *c = qobject_cast<QComboBox *>(dialog.form()->fieldControl(QString::fromLatin1(combo)));
        c->setCurrentIndex(fnIndexOfItemData(c, key));
    }
    // Sends a real mouse click, so a disabled button ignores it. browseWhenNotStartedNew() relies
    // on that.
    static void click(frmAnagraficheModal &dialog, const char *button)
    {
        QTest::mouseClick(dialog.findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
};

// Qt Test runs this before each test function and again for each data row. Every row thus starts
// from the same three people, which is why the expected new key is 4 throughout. The fixture comes
// first because seed() writes to its connection.
void tst_AnagraficheModal::init()
{
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    seed();
}

// Releases in the reverse order of init(). The windows are locals of the test functions, so they
// are already destroyed when the archive goes.
void tst_AnagraficheModal::cleanup()
{
    m_boxes.reset();
    m_fixture.reset();
}

// Two patients and a collaborator; Rome and Albania among the municipalities.
void tst_AnagraficheModal::seed()
{
    Connection &db = m_fixture->db();
    // Emptying the tables first lets seed() restore the starting state in mid-test, as
    // faultAtEveryStatement() does after every round.
    QVERIFY(db.execute("DELETE FROM [tblAnagrafiche]"));
    QVERIFY(db.execute("DELETE FROM [tblComuni]"));
    // The last column supplies the place part of the tax code expected in lookUpsAndButtons():
    // H501 for Roma, Z100 for Albania.
    QVERIFY(db.execute("INSERT INTO [tblComuni] ([IDComune], [sComune], [sProvincia], [sRegione], [sNazione], [sCap], "
                       "[sCodiceCatastale]) VALUES (1, 'Roma', 'RM', 'LAZ', '100', '00100', 'H501'), "
                       "(2, 'Albania', 'EE', 'EE', NULL, NULL, 'Z100')"));
    // Keys are given explicitly, so the next person is expected as 4. Rossi alone has an internal
    // code, which the namesake warning must quote as [R01].
    QVERIFY(db.execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sCodiceInterno], [IDCategoria], [IDTitolo], "
                       "[sCognomeRS], [sNome]) VALUES (1, 'R01', 1, 0, 'Rossi', 'Mario'), (2, '', 4, 0, 'Bianchi', 'Anna'), "
                       "(3, '', 1, 0, 'Verdi', 'Luca')"));
}

std::unique_ptr<frmAnagraficheModal> tst_AnagraficheModal::open(ChoosingWindow &caller, bool withData)
{
    // As the chart, the prescription and the document windows open it.
    auto dialog = std::make_unique<frmAnagraficheModal>(&caller);
    // ExtOperation is left at its default here, and that default starts a new person. A test that
    // needs another mode has to build the dialog itself and set it before fnInit().
    dialog->prForm = &caller;
    if (withData)
        dialog->prData = &caller.data;
    dialog->prCombo = caller.people;
    dialog->fnInit();
    dialog->show();
    return dialog;
}

Rows tst_AnagraficheModal::people()
{
    // Returns the whole table, so comparing two results catches a changed or removed row as well
    // as an added one.
    return archivetest::tableRows(m_fixture->db(), QStringLiteral("tblAnagrafiche"));
}

void tst_AnagraficheModal::savedAndCallerTold_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("withData"); // the caller hands its record source, or only its list
    // The caller's list is refilled with the people of the category saved, by surname and name.
    const QStringList patients{"", "Neri Paolo", "Rossi Mario", "Verdi Luca"};
    QTest::newRow("patient") << 1 << "neri@example.it" << patients << true;
    QTest::newRow("patient, list only") << 1 << "neri@example.it" << patients << false;
    // No seeded person has category 0, so the refilled list holds the blank row and the new person
    // alone.
    QTest::newRow("no category") << 0 << "" << QStringList{"", "Neri Paolo"} << true;
    QTest::newRow("no category, list only") << 0 << "" << QStringList{"", "Neri Paolo"} << false;
    // The window began with category 1, yet Bianchi Anna is expected: the list follows the
    // category of the saved person, not the one the window started with.
    QTest::newRow("e-mail without @ taken") << 4 << "paolo.neri" << QStringList{"", "Bianchi Anna", "Neri Paolo"} << true;
}

void tst_AnagraficheModal::savedAndCallerTold()
{
    QFETCH(int, category);
    QFETCH(QString, mail);
    QFETCH(QStringList, listed);
    QFETCH(bool, withData);
    ChoosingWindow caller;
    auto dialog = open(caller, withData);
    // It opens on a blank person, Salva enabled.
    QCOMPARE(dialog->Operation(), 1);
    QVERIFY(dialog->findChild<QPushButton *>("cmdOK")->isEnabled());
    QCOMPARE(dialog->findChild<QPushButton *>("cmdOK")->text(), fnButtonText("Salva"));
    QCOMPARE(field(*dialog, "txtCognomeRS")->text(), QString());

    choose(*dialog, "cmbCategoria", category);
    // The blanks around the surname are deliberate: the caller, the list and the stored row must
    // all show plain "Neri".
    field(*dialog, "txtCognomeRS")->setText(QStringLiteral("  Neri "));
    field(*dialog, "txtNome")->setText(QStringLiteral("Paolo"));
    field(*dialog, "txtEMail")->setText(mail);
    // Typed key by key because setText() would bypass any handling of keystrokes.
    QTest::keyClicks(field(*dialog, "txtTelefono"), QStringLiteral("06/123 (casa)")); // no filter on the numbers
    // The answer is queued before the click, since the confirmation is asked and answered while
    // the click is still being processed.
    m_boxes->enqueue(ui::AnswerYes);
    click(*dialog, "cmdOK");
    // One box means the confirmation came alone, with no namesake warning and no complaint about
    // an e-mail without @.
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::Confermi));
    QCOMPARE(m_boxes->last().title, fnButtonText("Salva"));

    QCOMPARE(dialog->savedKey(), 4);
    // Comparing the whole list proves there was exactly one call, not merely that the right one
    // was among them.
    QCOMPARE(caller.calls, QStringList{"IDAnagrafica=4"});
    QCOMPARE(caller.surnameSeen, QStringLiteral("Neri"));
    QCOMPARE(caller.entries(), listed);
    // The refilled row must carry the key as well as the text. In the patient rows the new person
    // is at index 1; in the category 4 row, at index 2 after Bianchi Anna.
    QCOMPARE(caller.people->itemData(listed.indexOf("Neri Paolo")).toInt(), 4);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->isVisible());
    ResultSet rs;
    // Reads the row back through the fixture's connection, so the check does not depend on what
    // the dialog still shows.
    QVERIFY(m_fixture->db().query("SELECT [sCognomeRS], [IDCategoria], [sEMail], [sTelefono] FROM [tblAnagrafiche] "
                                  "WHERE [IDAnagrafica] = 4", rs));
    QCOMPARE(rs.rows.size(), 1);
    QCOMPARE(rs.rows[0].value(0).toString(), QStringLiteral("Neri"));
    QCOMPARE(rs.rows[0].value(1).toInt(), category);
    QCOMPARE(rs.rows[0].value(2).toString(), mail);
    QCOMPARE(rs.rows[0].value(3).toString(), QStringLiteral("06/123 (casa)"));
}

void tst_AnagraficheModal::refusedChecksStoreNothing_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("label");
    // Two blanks count as an empty surname.
    QTest::newRow("surname empty") << "txtCognomeRS" << "  " << msg::CampoOmesso << "Cognome o Ragione Sociale";
    QTest::newRow("country code not a number") << "txtNazione" << "IT" << msg::FormatoDati << "Nazione";
    QTest::newRow("postal code of four digits") << "txtCap" << "0010" << msg::FormatoDati << "C.a.p.";
    // The text has the shape of a date, but February has no 30th, so a check of the pattern alone
    // would let it through.
    QTest::newRow("birth date not a date") << "txtDataDiNascita" << "30/02/1990" << msg::FormatoDati << "Data di nascita";
}

void tst_AnagraficheModal::refusedChecksStoreNothing()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, label);
    ChoosingWindow caller;
    const QStringList listBefore = caller.entries();
    auto dialog = open(caller);
    const Rows before = people();
    // A valid surname goes in first so that the control under test is the sole reason to refuse.
    // In the surname row the next line overwrites it with blanks.
    field(*dialog, "txtCognomeRS")->setText(QStringLiteral("Neri"));
    field(*dialog, qPrintable(control))->setText(typed);
    m_boxes->enqueue(ui::AnswerYes); // would confirm
    click(*dialog, "cmdOK");
    // A single box, with the text checked next, shows that the refusal came instead of the
    // confirmation and not before it.
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(message));
    QVERIFY2(m_boxes->last().title.contains(label), qPrintable(m_boxes->last().title));
    QCOMPARE(people(), before);
    QVERIFY(caller.calls.isEmpty());
    QCOMPARE(caller.entries(), listBefore);
    // The dialog stays open with what was typed.
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->Operation(), 1);
    // The refusal keeps the typed value without its outer blanks: "0010" stays as it is, and the
    // two blanks of the surname row become empty.
    QCOMPARE(field(*dialog, qPrintable(control))->text(), typed.trimmed());

    // Corrected, it saves.
    field(*dialog, qPrintable(control))->setText(control == "txtCognomeRS" ? QStringLiteral("Neri") : QString());
    m_boxes->enqueue(ui::AnswerYes);
    click(*dialog, "cmdOK");
    // One call over both attempts: the refused one told the window nothing and used up no key.
    QCOMPARE(caller.calls, QStringList{"IDAnagrafica=4"});
}

void tst_AnagraficheModal::annullaStoresNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Annulla") << "cmdAnnulla";
    QTest::newRow("Esc") << "Esc";
    // The column holds the name of the button to press, except for "Esc", which stands for the
    // key.
    QTest::newRow("Salva answered No") << "cmdOK";
}

void tst_AnagraficheModal::annullaStoresNothing()
{
    QFETCH(QString, how);
    ChoosingWindow caller;
    const QStringList listBefore = caller.entries();
    auto dialog = open(caller);
    const Rows before = people();
    field(*dialog, "txtCognomeRS")->setText(QStringLiteral("Neri"));
    // Escape is sent to the surname field, where the cursor would be while typing, so it must find
    // its way from there to the dialog.
    auto press = [&] {
        if (how == "Esc")
            QTest::keyClick(field(*dialog, "txtCognomeRS"), Qt::Key_Escape);
        else
            click(*dialog, qPrintable(how));
    };
    // No keeps the dialog open with what was typed.
    m_boxes->enqueue(ui::AnswerNo);
    press();
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::Confermi));
    // Esc must ask under the title "Annulla", the same as the button does.
    QCOMPARE(m_boxes->last().title, fnButtonText(how == "cmdOK" ? "Salva" : "Annulla"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(field(*dialog, "txtCognomeRS")->text(), QStringLiteral("Neri"));
    // The Salva row stops here, because a Yes to that question would store the person.
    if (how != "cmdOK") {
        // Yes closes it.
        m_boxes->enqueue(ui::AnswerYes);
        press();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }
    QCOMPARE(people(), before);
    QVERIFY(caller.calls.isEmpty());
    QCOMPARE(caller.entries(), listBefore);
}

void tst_AnagraficheModal::lookUpsAndButtons()
{
    ChoosingWindow caller;
    auto dialog = open(caller);
    auto *abroad = qobject_cast<QCheckBox *>(dialog->form()->fieldControl("chkNascitaEstero"));
    QVERIFY(abroad->isVisible());
    // While editing: the look-ups act, the e-mail, web-site and find-by-code buttons wait.
    auto *mailButton = dialog->findChild<ImageButton *>("imgBtnEMail");
    field(*dialog, "txtEMail")->setText(QStringLiteral("a@b.it"));
    // The address was filled in first, so an empty field cannot be the reason the button is
    // disabled.
    QVERIFY(!mailButton->isEnabled());
    QVERIFY(!dialog->findChild<ImageButton *>("imgBtnID")->isEnabled());
    for (const char *name : {"imgBtnCitta", "imgBtnDataDiNascita", "imgBtnLuogoDiNascita", "imgBtnCodiceFiscale"})
        QVERIFY2(dialog->findChild<ImageButton *>(name)->isEnabled(), name);
    // No search by internal code, surname or name here.
    for (const char *name : {"imgBtnCodiceInterno", "imgBtnCognome", "imgBtnNome"})
        QVERIFY2(!dialog->findChild<ImageButton *>(name), name);

    // The registry's keystroke filters hold in the dialog, once.
    QTest::keyClicks(field(*dialog, "txtProvincia"), QStringLiteral("rm"));
    // Letters typed in lower case arrive as capitals.
    QCOMPARE(field(*dialog, "txtProvincia")->text(), QStringLiteral("RM"));
    QTest::keyClicks(field(*dialog, "txtCap"), QStringLiteral("0a01"));
    // The letter is dropped and the digits stay: "0a01" becomes "001".
    QCOMPARE(field(*dialog, "txtCap")->text(), QStringLiteral("001"));

    field(*dialog, "txtCognomeRS")->setText(QStringLiteral("Rossi"));
    field(*dialog, "txtNome")->setText(QStringLiteral("Mario"));
    field(*dialog, "txtCitta")->setText(QStringLiteral("Roma"));
    // The look-up finds Roma among the seeded municipalities and replaces the partial "001" with
    // 00100.
    QTest::mouseClick(dialog->findChild<ImageButton *>("imgBtnCitta"), Qt::LeftButton);
    QCOMPARE(field(*dialog, "txtCap")->text(), QStringLiteral("00100"));
    QCOMPARE(field(*dialog, "txtProvincia")->text(), QStringLiteral("RM"));
    qobject_cast<QComboBox *>(dialog->form()->fieldControl("cmbSesso"))->setCurrentIndex(1); // "M"
    field(*dialog, "txtDataDiNascita")->setText(QStringLiteral("01/01/1980"));
    // Roma goes first so that the check box is seen clear before Albania ticks it, and so that the
    // second tax code has to replace the first. The code is RSS, MRA, 80, A for January, 01 and
    // the place. Roma's is given in full; Albania's stops at 15 characters, leaving the final
    // check character to the length test.
    const struct {
        QString place, code;
        bool foreign;
    } places[] = {{"Roma", "RSSMRA80A01H501U", false}, {"Albania", "RSSMRA80A01Z100", true}};
    for (const auto &p : places) {
        field(*dialog, "txtLuogoDiNascita")->setText(p.place);
        // Shift+Enter inside a field runs its look-up from the keyboard.
        QTest::keyClick(field(*dialog, "txtLuogoDiNascita"), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(abroad->isChecked(), p.foreign);
        QTest::keyClick(field(*dialog, "txtCodiceFiscale"), Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY2(field(*dialog, "txtCodiceFiscale")->text().startsWith(p.code), qPrintable(p.place));
        QCOMPARE(field(*dialog, "txtCodiceFiscale")->text().size(), 16);
    }
    // Saved with the namesake warning first: the stored Rossi Mario is named, the new one stored anyway.
    m_boxes->enqueue({ui::AnswerOk, ui::AnswerYes});
    click(*dialog, "cmdOK");
    QCOMPARE(m_boxes->count(), 2);
    // The warning is the first of two requests, so last() would return the confirmation instead.
    // Internal code and full name follow the message text.
    QCOMPARE(m_boxes->requests().at(0).text, fnMessageText(msg::Nominativo) + "\n\n[R01]\nRossi Mario\n\n ");
    QCOMPARE(caller.calls, QStringList{"IDAnagrafica=4"});
    // Albania was the last place looked up, so the flag it set is the one stored.
    QCOMPARE(m_fixture->db().scalar("SELECT [bNascitaEstero] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 4").toBool(), true);
    QCOMPARE(m_fixture->db().scalar("SELECT [sCodiceFiscale] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 4").toString(),
             field(*dialog, "txtCodiceFiscale")->text());
}

// Any other ExtOperation: the whole registry in browse, read-only, found by code; nothing to save.
void tst_AnagraficheModal::browseWhenNotStartedNew()
{
    ChoosingWindow caller;
    // Built by hand because open() leaves no room to set ExtOperation before fnInit(). No list or
    // record source is handed over.
    frmAnagraficheModal dialog(&caller);
    dialog.prForm = &caller;
    dialog.ExtOperation = 0;
    dialog.fnInit();
    dialog.show();
    QCOMPARE(dialog.Operation(), 0);
    // All three seeded people, the category 4 one included: browsing is not narrowed to a
    // category.
    QCOMPARE(dialog.form()->dcMain.recordCount(), 3);
    QVERIFY(!dialog.findChild<QPushButton *>("cmdOK")->isEnabled());
    QVERIFY(field(dialog, "txtCognomeRS")->isReadOnly());
    QVERIFY(dialog.findChild<ImageButton *>("imgBtnID")->isEnabled());
    dialog.fnCallFindRecord(3);
    QCOMPARE(field(dialog, "txtCognomeRS")->text(), QStringLiteral("Verdi"));
    dialog.fnCallFindRecord(99); // nobody: stays
    QCOMPARE(field(dialog, "txtCognomeRS")->text(), QStringLiteral("Verdi"));
    // With a Yes waiting, a save that got through would be confirmed. The zero count below shows
    // that nothing was even asked.
    m_boxes->enqueue(ui::AnswerYes);
    click(dialog, "cmdOK");
    QVERIFY(caller.calls.isEmpty());
    QCOMPARE(m_boxes->count(), 0);
}

// Repeats the same save, breaking statement 1 in the first round, statement 2 in the second and so
// on. Once n passes the last statement the fault is not reached and the save commits, which ends
// the loop. If a save took four statements, rounds 1 to 4 would fail and round 5 would commit.
void tst_AnagraficheModal::faultAtEveryStatement()
{
    // Failed saves are the point of this test, so their warnings are muted. The guard lifts the
    // rule on every way out, including a check that fails early.
    QLoggingCategory::setFilterRules(QStringLiteral("clinora.*.warning=false"));
    const auto restoreLog = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    const Rows seeded = people();
    std::shared_ptr<FaultyConnection> faulty;
    int committedAt = 0;
    // The limit of 40 stops the loop if no round ever commits; the check after the loop then fails
    // the test.
    for (int n = 1; n <= 40 && !committedAt; ++n) {
        ChoosingWindow caller;
        auto dialog = open(caller);
        // The wrapper goes around the connection of the dialog's form alone. people() and seed()
        // use the fixture's connection directly, so their statements are not counted.
        faulty = std::make_shared<FaultyConnection>(dialog->form()->dcMain.connection());
        dialog->form()->dcMain.setConnection(faulty);
        field(*dialog, "txtCognomeRS")->setText(QStringLiteral("Neri"));
        field(*dialog, "txtNome")->setText(QStringLiteral("Paolo"));
        choose(*dialog, "cmbCategoria", 1);
        // Clears the boxes of the previous round, so that last() below speaks of this one.
        m_boxes->clear();
        // Armed as the save is confirmed: statement n is the n-th of the save's transaction.
        bool armed = false;
        // One responder answers both the confirmation and the later failure message. The flag arms
        // the fault at the first box only; arming again at the failure message would start a new
        // count.
        m_boxes->setResponder([&, n](const ui::MessageRequest &) {
            if (!armed)
                faulty->arm(n);
            armed = true;
            return int(ui::AnswerYes);
        });
        click(*dialog, "cmdOK");
        // The responder refers to locals of this round, so it is removed before they go out of
        // scope.
        m_boxes->setResponder({});
        const QString where = QStringLiteral("statement %1").arg(n);
        if (people() != seeded) {
            committedAt = n;
            // A commit in round 1 or 2 would mean that fewer than two statements had been broken,
            // too few for the test to prove anything.
            QVERIFY2(n > 2, qPrintable(where));
            QCOMPARE(caller.calls, QStringList{"IDAnagrafica=4"});
            QVERIFY(!dialog->isVisible());
        } else {
            // Nothing stored is not enough: the fault must really have struck, otherwise another
            // refusal could pass for a rollback.
            QVERIFY2(faulty->fired(), qPrintable(where));
            QCOMPARE(m_boxes->last().text, fnMessageText(msg::NonRiuscita));
            QVERIFY(caller.calls.isEmpty());
            QCOMPARE(caller.entries(), (QStringList{"", "Rossi Mario", "Verdi Luca"}));
            // Still open on the typed person, for another try.
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->Operation(), 1);
            QCOMPARE(field(*dialog, "txtCognomeRS")->text(), QStringLiteral("Neri"));
        }
        // In the committing round the fault is still pending, so it is disarmed before the dialog
        // is closed and the tables are refilled.
        faulty->disarm();
        dialog.reset();
        QVERIFY(m_fixture->db().execute("DELETE FROM [tblAnagrafiche]"));
        // Puts back exactly the rows held in "seeded", which was read once before the loop, so the
        // comparison and the expected key 4 hold in the next round too.
        seed();
    }
    QVERIFY(committedAt > 0);
}

// Supplies main() with the application object that widgets need before they can be created.
QTEST_MAIN(tst_AnagraficheModal)
#include "tst_anagraficheModal.moc"
