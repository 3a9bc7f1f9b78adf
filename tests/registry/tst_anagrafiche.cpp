// The people registry window: the checks of Salva, the person saved with the down payments to invoice in
// one transaction, the account totals, the delete with what it takes and what it keeps, each step broken
// at every statement, the namesake warning, the look-ups and the today panel's refresh.

#include "archive/ArchiveFixture.h"
#include "archive/ArchiveSnapshot.h"
#include "archive/testing/FaultyConnection.h"
#include "reports/PrintArchiveSupport.h"
#include "reports/ReportTestSupport.h"
#include "reports/driver/PrintStaging.h"
#include "reports/driver/ReportDriver.h"
#include "ui/pickers/frmCerca.h"
#include "registry/people/PersonLookups.h"
#include "registry/people/ui/frmAnagrafiche.h"
#include "registry/taxcode/CodiceFiscale.h"
#include "core/Messages.h"
#include "core/NotificationHub.h"
#include "ui/forms/ImageButton.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/testing/ScriptedMessageService.h"
#include "accounting/ui/AccountingWindows.h"
#include "ui/WindowManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

using Rows = QList<QVariantList>;

// Every table the window writes or deletes from.
const QStringList Tables{"tblAnagrafiche", "tblAcconti",   "tblAppuntamenti",        "tblCartelleCliniche",
                         "tblLastre",      "tblDiario",    "tblPrescrizioniMediche", "tblPrestazioni",
                         "tblDocumentiFiscali"};

} // namespace

class tst_Anagrafiche : public QObject
{
    Q_OBJECT

private slots:
    // The tests compare amounts as shown text, such as "35,00" with a decimal comma, so the
    // default locale is fixed before the first window opens; otherwise the result would follow the
    // machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    // Qt Test runs init and cleanup around each test function and, for a data-driven one, around
    // each of its rows, so no row sees what an earlier row saved or deleted.
    void init();
    void cleanup();

    void saveChecks_data();
    void saveChecks();
    void downPaymentsSavedWithThePerson();
    void totalsAndTheirColour();
    void deleteCascade_data();
    void deleteCascade();
    void faultAtEveryStatement_data();
    void faultAtEveryStatement();
    void namesakeLookupsAndTaxCode();
    void namesakeWithoutFirstName_data();
    void namesakeWithoutFirstName();
    void todayPanelRefresh();
    void searchesFilterAndKeys();
    void findByEachField_data();
    void findByEachField();
    void newPatientsBornInRomeAndAbroad_data();
    void newPatientsBornInRomeAndAbroad();
    void personAndListPrints();

private:
    void seed();
    std::unique_ptr<frmAnagrafiche> openForm(bool faulty = false);
    Rows tableRows(const QString &table);
    QHash<QString, Rows> archiveRows();
    // The name must be that of a line edit: for another kind of control the cast gives null, and
    // the callers use the result without testing it.
    static QLineEdit *field(frmAnagrafiche &form, const char *name)
    {
        return qobject_cast<QLineEdit *>(form.fieldControl(QString::fromLatin1(name)));
    }
    // The entry is picked by the key kept as its item data, not by position or text. Setting the
    // index from code does not send the combo's activated signal, which Qt keeps for the user's
    // own choice; the tests of the filters therefore emit it themselves.
    static void choose(frmAnagrafiche &form, const char *combo, int key)
    {
        auto *c = qobject_cast<QComboBox *>(form.fieldControl(QString::fromLatin1(combo)));
        c->setCurrentIndex(fnIndexOfItemData(c, key));
    }
    // The click goes through the button as a mouse event, so the window's own handler runs just as
    // it does for a user.
    static void click(frmAnagrafiche &form, const char *name) { QTest::mouseClick(form.button(QString::fromLatin1(name)), Qt::LeftButton); }
    // The date is fixed so that results do not depend on the day of the run. Payment type 2 is the
    // one the list shows as "Assegno", which downPaymentsSavedWithThePerson checks.
    static DownPaymentValues downPayment(double amount, const QString &description)
    {
        DownPaymentValues d;
        d.date = QDate(2026, 12, 1);
        d.paymentTypeKey = 2;
        d.amount = amount;
        d.description = description;
        return d;
    }
    // Reads the first value of the result as an integer. It serves for counts and also for a
    // single stored key, such as the category of person 4; an empty result reads as 0.
    int count(const QString &sql) { return m_fixture->db().scalar(sql).toInt(); }
    // The step broken by the fault test: a new person with two down payments, person 1 edited (one
    // down payment removed, one added), person 1 (a patient) or person 2 (a collaborator) deleted.
    void prepare(frmAnagrafiche &form, const QString &step);

    // Owns the archive the windows work on. It is made first in init and released last in cleanup,
    // and a window must be gone before it is replaced, as saveChecks does between its two passes.
    std::unique_ptr<ArchiveFixture> m_fixture;
    // Takes the place of the message boxes: it hands out the queued answers, or asks the responder
    // if one is set, and keeps the requests for checking. A click that opens a question needs its
    // answer queued beforehand.
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    // Set only by openForm(true), and null in the other tests. It is shared with the window's
    // dcMain, so the test can arm a fault in the very connection the window writes through.
    std::shared_ptr<FaultyConnection> m_faulty;
};

void tst_Anagrafiche::init()
{
    // The dialogs of other subsystems this window opens by name.
    accounting::registerWindows(WindowManager::instance());
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    seed();
}

// Releases in the reverse order of use: the wrapping connection goes before the archive underneath
// it.
void tst_Anagrafiche::cleanup()
{
    m_faulty.reset();
    m_boxes.reset();
    m_fixture.reset();
}

// Person 1 Rossi Mario (patient) with down payments (one invoiced), treatments, two charts' X-rays,
// diary, a prescription, an appointment booked for him and an invoice; person 2 Bianchi Anna
// (collaborator) with two appointments in her agenda; person 3 Verdi Luca (patient) with rows of his own.
void tst_Anagrafiche::seed()
{
    // Keys are written out, not left to the archive, so the tests can name rows by number and a
    // second call restores exactly the same content. Persons 1 to 3 are taken, which is why a
    // person added later is expected under key 4.
    Connection &db = m_fixture->db();
    // The look-ups must meet only the three towns inserted next. faultAtEveryStatement calls seed
    // again without emptying this table itself, and this delete keeps the towns from being
    // inserted twice.
    QVERIFY(db.execute("DELETE FROM [tblComuni]"));
    // The three towns differ in what they lack: Roma has every value, Albania has a code but no
    // postal code or country, and Vaticano has nothing but its name, for the case where a look-up
    // must leave a field as it was.
    QVERIFY(db.execute("INSERT INTO [tblComuni] ([IDComune], [sComune], [sProvincia], [sRegione], [sNazione], [sCap], "
                       "[sCodiceCatastale]) VALUES (1, 'Roma', 'RM', 'LAZ', '100', '00100', 'H501'), "
                       "(2, 'Albania', 'EE', 'EE', NULL, NULL, 'Z100'), (3, 'Vaticano', NULL, NULL, NULL, NULL, NULL)"));
    // Category 1 is a patient and 4 a collaborator. Only person 1 has an internal code and an
    // address, the data the namesake warning prints.
    QVERIFY(db.execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sCodiceInterno], [IDCategoria], [IDTitolo], [sCognomeRS], "
                       "[sNome], [sIndirizzo], [sCap], [sCitta]) VALUES "
                       "(1, 'R01', 1, 0, 'Rossi', 'Mario', 'Via Po 1', '00100', 'Roma'), "
                       "(2, '', 4, 0, 'Bianchi', 'Anna', '', '', ''), (3, '', 1, 0, 'Verdi', 'Luca', '', '', '')"));
    // For person 1 the down payments still to invoice are 50 + 30 = 80; the invoiced 100 stays out
    // of the total and is the one tied to document 1.
    QVERIFY(db.execute("INSERT INTO [tblAcconti] ([IDAcconto], [IDAnagrafica], [dtData], [IDTipoPagamento], [dImporto], "
                       "[sDescrizione], [sNote], [IDDocumentoFiscale], [bFatturato], [IDPerAcconto]) VALUES "
                       "(1, 1, '2026-10-01', 1, 100, 'Fatturato', '', 1, True, 0), "
                       "(2, 1, '2026-11-01', 1, 50, 'Primo', '', 0, False, 0), "
                       "(3, 1, '2026-11-02', 2, 30, 'Secondo', 'nota', 0, False, 0), "
                       "(4, 3, '2026-11-03', 1, 10, 'Altro', '', 0, False, 0)"));
    // The invoiced treatment of 80 does not count in the totals, so person 1 has 200 open and
    // person 3 has 10.
    QVERIFY(db.execute("INSERT INTO [tblPrestazioni] ([IDPrestazione], [IDCartellaClinica], [IDPaziente], [dTotale], [bFatturato]) "
                       "VALUES (1, 1, 1, 200, False), (2, 1, 1, 80, True), (3, 2, 3, 10, False)"));
    QVERIFY(db.execute("INSERT INTO [tblCartelleCliniche] ([IDCartellaClinica], [IDPaziente]) VALUES (1, 1), (2, 3), (3, 1)"));
    // An X-ray carries no patient key and is reached only through its chart. X-rays 1 and 3 belong
    // to person 1 through charts 1 and 3; X-ray 2 belongs to person 3 through chart 2.
    QVERIFY(db.execute("INSERT INTO [tblLastre] ([IDLastra], [IDCartellaClinica]) VALUES (1, 1), (2, 2), (3, 3)"));
    QVERIFY(db.execute("INSERT INTO [tblDiario] ([IDDiario], [IDPaziente], [IDCartellaClinica]) VALUES (1, 1, 1), (2, 3, 2)"));
    QVERIFY(db.execute("INSERT INTO [tblPrescrizioniMediche] ([IDPrescrizioneMedica], [IDPaziente]) VALUES (1, 1), (2, 3)"));
    // IDUtente is whose agenda it is, IDPaziente whom it is booked for. Deleting collaborator 2
    // must take appointments 1 and 2 and leave 3, which is in the agenda of user 9; deleting
    // patient 1 must take none.
    QVERIFY(db.execute("INSERT INTO [tblAppuntamenti] ([IDAppuntamento], [IDUtente], [IDPaziente], [sOra]) VALUES "
                       "(1, 2, 1, '09.00'), (2, 2, 3, '10.00'), (3, 9, 1, '11.00')"));
    QVERIFY(db.execute("INSERT INTO [tblDocumentiFiscali] ([IDDocumentoFiscale], [IDTipoDocumento], [IDIntestatario]) "
                       "VALUES (1, 1, 1)"));
}

// Gives back a shown window standing on person 1. The caller owns it and must let go of it before
// the archive is replaced.
std::unique_ptr<frmAnagrafiche> tst_Anagrafiche::openForm(bool faulty)
{
    auto form = std::make_unique<frmAnagrafiche>();
    form->fnInit();
    if (faulty) {
        // The wrapper goes around the connection the window already has after fnInit, and the
        // refresh makes dcMain read its rows again through it. Nothing is armed yet, so opening
        // the window is not disturbed.
        m_faulty = std::make_shared<FaultyConnection>(form->dcMain.connection());
        form->dcMain.setConnection(m_faulty);
        form->dcMain.refresh();
    }
    // The list runs by surname, with Bianchi first, so the window is moved to person 1 to give the
    // tests a known start.
    form->fnCallFindRecord(1);
    form->resize(900, 700);
    // The tests click controls, send keys, ask whether controls are visible and wait for the
    // window to be active, so it has to be really on screen.
    form->show();
    return form;
}

Rows tst_Anagrafiche::tableRows(const QString &table)
{
    return archivetest::tableRows(m_fixture->db(), table);
}

// A snapshot keyed by table name, limited to the tables in Tables. It reads through the fixture's
// connection and not the faulty one, so an armed fault cannot touch the comparison itself.
QHash<QString, Rows> tst_Anagrafiche::archiveRows()
{
    return archivetest::archiveRows(m_fixture->db(), Tables);
}

// Each row spoils one control of a form that is otherwise valid. The message tells which check
// refused, and the label must appear in the title so that the user knows which field is meant.
void tst_Anagrafiche::saveChecks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("label");
    QTest::newRow("surname empty") << "txtCognomeRS" << "   " << msg::CampoOmesso << "Cognome o Ragione Sociale";
    QTest::newRow("country code not a number") << "txtNazione" << "IT" << msg::FormatoDati << "Nazione";
    QTest::newRow("postal code of four digits") << "txtCap" << "0010" << msg::FormatoDati << "C.a.p.";
    QTest::newRow("postal code with a letter") << "txtCap" << "0010A" << msg::FormatoDati << "C.a.p.";
    // The text has the shape of a date but names a day February never has, so checking the digits
    // and slashes alone would not refuse it.
    QTest::newRow("birth date not a date") << "txtDataDiNascita" << "31/02/1990" << msg::FormatoDati << "Data di nascita";
    QTest::newRow("e-mail without @") << "txtEMail" << "mario.rossi.it" << msg::FormatoDati << "E-Mail";
}

// Runs each wrong value twice, for a new person and for an edited one. The save must first be
// refused with one message and an untouched archive; then, with only that field corrected, the
// same window must save.
void tst_Anagrafiche::saveChecks()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, label);
    for (const bool adding : {true, false}) {
        auto form = openForm();
        const auto before = archiveRows();
        click(*form, adding ? "Nuovo" : "Modifica");
        field(*form, "txtCognomeRS")->setText(QStringLiteral(" Neri ")); // trimmed
        field(*form, "txtCap")->setText(QStringLiteral("00100"));
        field(*form, "txtDataDiNascita")->setText(QStringLiteral("01/02/1990"));
        field(*form, "txtEMail")->setText(QStringLiteral("neri@example.it"));
        // A pending down payment is added so that a refused save which had already begun to write
        // would show in tblAcconti too.
        form->fnAddAcconto(downPayment(5, QStringLiteral("Nuovo")));
        // Written last, so that the wrong value replaces the valid one given to the same control
        // just above.
        field(*form, qPrintable(control))->setText(typed);
        m_boxes->clear();
        // If a check were missing, this answer would let the save go through; the message text and
        // the comparison of the archive would then both differ.
        m_boxes->enqueue(ui::AnswerYes); // would confirm the save
        click(*form, "Salva");
        QCOMPARE(m_boxes->count(), 1);
        QCOMPARE(m_boxes->last().text, fnMessageText(message));
        QVERIFY2(m_boxes->last().title.contains(label), qPrintable(m_boxes->last().title));
        // Operation is 1 while adding, 2 while editing and 0 while browsing. A refusal must leave
        // the window in the state it was in, with the typed values still there.
        QCOMPARE(form->Operation(), adding ? 1 : 2);
        QVERIFY_SAME_ROWS(archiveRows(), before);

        // Corrected, the same person is saved (an empty value passes every check).
        field(*form, qPrintable(control))->setText(control == "txtCognomeRS" ? QStringLiteral("Neri") : QString());
        m_boxes->clear();
        m_boxes->enqueue(ui::AnswerYes);
        click(*form, "Salva");
        QCOMPARE(form->Operation(), 0);
        QCOMPARE(m_boxes->last().text, fnMessageText(msg::Confermi));
        // A new person takes the key after the three seeded ones; an edited one keeps key 1.
        const qint32 key = adding ? 4 : 1;
        QCOMPARE(m_fixture->db().scalar("SELECT [sCognomeRS] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = ?", {key}).toString(),
                 QStringLiteral("Neri"));
        // In the postal code rows the correction was to empty the field, so nothing is expected
        // there; in the others the valid code typed earlier must have been stored. A NULL reads as
        // an empty string here and passes as well.
        QCOMPARE(m_fixture->db().scalar("SELECT [sCap] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = ?", {key}).toString(),
                 control == "txtCap" ? QString() : QStringLiteral("00100"));
        // The first pass has saved a person, so the second needs a new archive. The window goes
        // first because it still works on the old one.
        form.reset();
        cleanup();
        init();
    }
}

// Follows one window through browsing, editing, cancelling, emptying the list and adding a person.
// The steps build on each other: the counts after each save are the starting point of the next.
void tst_Anagrafiche::downPaymentsSavedWithThePerson()
{
    auto form = openForm();
    // Browse: the invoiced ones first; the filter shows the ones to invoice.
    QCOMPARE(form->downPaymentList()->topLevelItemCount(), 1);
    // Columns used here are 3 for the payment type, 4 for the amount and 5 for the description.
    QCOMPARE(form->downPaymentList()->topLevelItem(0)->text(5), QStringLiteral("Fatturato"));
    form->downPaymentFilter()->setCurrentIndex(frmAnagrafiche::ToInvoice);
    // The index set from code does not send this signal, so it is emitted by hand to make the list
    // reload as after a user's choice.
    emit form->downPaymentFilter()->activated(frmAnagrafiche::ToInvoice);
    QCOMPARE(form->downPaymentList()->topLevelItemCount(), 2);
    QVERIFY(!form->findChild<ImageButton *>("imgBtnInserisci")->isEnabled());

    // Edit: the list holds what the save rewrites; one removed, one changed, one added.
    form->downPaymentFilter()->setCurrentIndex(frmAnagrafiche::Invoiced);
    // The filter was put back on the invoiced ones just before, so the change to those to invoice
    // can only come from entering the edit. It is then locked, because the list shown is what will
    // be saved.
    click(*form, "Modifica");
    QCOMPARE(form->downPaymentFilter()->currentIndex(), int(frmAnagrafiche::ToInvoice));
    QVERIFY(!form->downPaymentFilter()->isEnabled());
    QCOMPARE(form->downPayments().size(), 2);
    QVERIFY(form->findChild<ImageButton *>("imgBtnRimuovi")->isEnabled());
    form->downPaymentList()->setCurrentItem(form->downPaymentList()->topLevelItem(0));
    // Removes the current item, hence the selection just before. The first one is "Primo", which
    // leaves "Secondo" alone in the list.
    form->fnRimuoviAcconto();
    DownPaymentValues changed = form->downPayments().at(0);
    changed.amount = 35;
    // The entry copied from the list replaces the one it came from and is not added beside it: one
    // left, one replaced and one new make the two counted below.
    QVERIFY(form->fnAddAcconto(changed));
    QVERIFY(form->fnAddAcconto(downPayment(25, QStringLiteral("Terzo"))));
    QCOMPARE(form->downPaymentList()->topLevelItemCount(), 2);
    QCOMPARE(form->downPaymentList()->topLevelItem(0)->text(4), QStringLiteral("35,00"));
    QCOMPARE(form->downPaymentList()->topLevelItem(1)->text(3), QStringLiteral("Assegno"));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    ResultSet rs;
    // Ordering by amount gives a fixed sequence without relying on the keys the rewritten rows
    // received: 25 for "Terzo", 35 for "Secondo", 100 for "Fatturato".
    QVERIFY(m_fixture->db().query("SELECT [sDescrizione], [dImporto], [bFatturato], [IDDocumentoFiscale] FROM [tblAcconti] "
                                  "WHERE [IDAnagrafica] = 1 ORDER BY [dImporto]", rs));
    QCOMPARE(rs.rows.size(), 3);
    QCOMPARE(rs.rows[0].value(0).toString(), QStringLiteral("Terzo"));
    QCOMPARE(rs.rows[1].value(0).toString(), QStringLiteral("Secondo"));
    QCOMPARE(rs.rows[1].value(1).toDouble(), 35.0);
    QCOMPARE(rs.rows[2].value(0).toString(), QStringLiteral("Fatturato")); // invoiced: untouched
    QCOMPARE(rs.rows[2].value(3).toInt(), 1);
    // The rewrite must stay within the person saved: the down payment of person 3 is still there.
    QCOMPARE(count("SELECT COUNT(*) FROM [tblAcconti] WHERE [IDAnagrafica] = 3"), 1);
    // 25 + 35 = 60; the invoiced 100 is not part of the total.
    QCOMPARE(form->totals().downPayments, 60.0);

    // Annulla forgets the edited list; emptying it and saving deletes the ones to invoice.
    click(*form, "Modifica");
    form->downPaymentList()->setCurrentItem(form->downPaymentList()->topLevelItem(0));
    form->fnRimuoviAcconto();
    m_boxes->enqueue(ui::AnswerYes);
    // Annulla asks for confirmation, which takes the queued answer. The removal lived only in the
    // window's list, so the three rows are still stored and the next edit starts again with two.
    click(*form, "Annulla");
    QCOMPARE(count("SELECT COUNT(*) FROM [tblAcconti] WHERE [IDAnagrafica] = 1"), 3);
    click(*form, "Modifica");
    QCOMPARE(form->downPayments().size(), 2);
    form->downPaymentList()->setCurrentItem(form->downPaymentList()->topLevelItem(0));
    form->fnRimuoviAcconto();
    // The list has changed after the first removal, so the remaining item is selected again before
    // it is removed.
    form->downPaymentList()->setCurrentItem(form->downPaymentList()->topLevelItem(0));
    form->fnRimuoviAcconto();
    // With an empty list there is nothing whose properties could be opened.
    QVERIFY(!form->findChild<ImageButton *>("imgBtnProprieta")->isEnabled());
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    // Only the invoiced row is left. Saving an empty list must delete the two to invoice and must
    // not reach the invoiced one.
    QCOMPARE(count("SELECT COUNT(*) FROM [tblAcconti] WHERE [IDAnagrafica] = 1"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM [tblAcconti] WHERE [IDAnagrafica] = 1 AND [bFatturato] = True"), 1);

    // A new person: the category and title shown go with it, the down payments take its new key.
    form->fnCallFindRecord(2);
    // Person 2 is shown before the click so that the category taken over is 4 and can be told
    // apart from the patients' 1.
    click(*form, "Nuovo");
    QCOMPARE(qobject_cast<QComboBox *>(form->fieldControl("cmbCategoria"))->currentData().toInt(), 4);
    QCOMPARE(form->downPaymentList()->topLevelItemCount(), 0);
    QCOMPARE(form->totalLabel("txtSituazione")->text(), QStringLiteral("0,00"));
    field(*form, "txtCognomeRS")->setText(QStringLiteral("Gialli"));
    QVERIFY(form->fnAddAcconto(downPayment(10, QStringLiteral("A"))));
    QVERIFY(form->fnAddAcconto(downPayment(15.5, QStringLiteral("B"))));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    // After the save the window stands on the new person. The down payments were entered before
    // that key existed, so the save has to give it to them: 10 + 15.5 = 25.5 under key 4.
    QCOMPARE(form->dcMain.value("IDAnagrafica").toInt(), 4);
    QCOMPARE(count("SELECT [IDCategoria] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 4"), 4);
    QCOMPARE(m_fixture->db().scalar("SELECT SUM([dImporto]) FROM [tblAcconti] WHERE [IDAnagrafica] = 4 AND [bFatturato] = False")
                 .toDouble(), 25.5);
    QCOMPARE(form->totalLabel("txtAcconti")->text(), QStringLiteral("25,50"));
}

// The balance is open treatments less down payments to invoice. A balance of exactly zero already
// counts as red, so only person 1, with 200 - 80 = 120, is not red.
void tst_Anagrafiche::totalsAndTheirColour()
{
    // Person 1: 200 of treatments against 80 to invoice; person 3: 10 against 10; person 2: nothing.
    auto form = openForm();
    const struct {
        int person;
        QString treatments, downPayments, balance;
        bool red;
    } cases[] = {
        {1, "200,00", "80,00", "120,00", false},
        {3, "10,00", "10,00", "0,00", true},
        {2, "0,00", "0,00", "0,00", true},
    };
    for (const auto &c : cases) {
        form->fnCallFindRecord(c.person);
        QCOMPARE(form->totalLabel("txtPrestazioni")->text(), c.treatments);
        QCOMPARE(form->totalLabel("txtAcconti")->text(), c.downPayments);
        QCOMPARE(form->totalLabel("txtSituazione")->text(), c.balance);
        QCOMPARE(form->totalLabel("lblSituazione")->styleSheet().contains("red"), c.red);
    }
    // A balance below zero is red too.
    QVERIFY(m_fixture->db().execute("UPDATE [tblAcconti] SET [dImporto] = 500 WHERE [IDAcconto] = 2"));
    // The amount was changed directly in the table, which the window does not notice; going to
    // another person and back makes it work out the totals again. Now 200 - (500 + 30) = -330.
    form->fnCallFindRecord(3);
    form->fnCallFindRecord(1);
    QCOMPARE(form->totalLabel("txtSituazione")->text(), QStringLiteral("-330,00"));
    QVERIFY(form->totalLabel("lblSituazione")->styleSheet().contains("red"));
}

// A collaborator is asked about twice, since the agenda goes too; a patient once. "questions" is
// the number of boxes expected, so a No to the first must keep the second from appearing.
void tst_Anagrafiche::deleteCascade_data()
{
    QTest::addColumn<int>("person");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("patient") << 1 << QList<int>{ui::AnswerYes} << 1 << true;
    QTest::newRow("collaborator") << 2 << QList<int>{ui::AnswerYes, ui::AnswerYes} << 2 << true;
    QTest::newRow("collaborator, second answer No") << 2 << QList<int>{ui::AnswerYes, ui::AnswerNo} << 2 << false;
    QTest::newRow("first answer No") << 2 << QList<int>{ui::AnswerNo} << 1 << false;
}

void tst_Anagrafiche::deleteCascade()
{
    QFETCH(int, person);
    QFETCH(QList<int>, answers);
    QFETCH(int, questions);
    QFETCH(bool, deleted);
    auto form = openForm();
    form->fnCallFindRecord(person);
    const auto before = archiveRows();
    for (int a : answers)
        m_boxes->enqueue(a);
    // The answers must already be queued here, in the order the questions come, because the click
    // returns only after the last of them has been answered.
    click(*form, "Elimina");
    QCOMPARE(m_boxes->count(), questions);
    if (questions == 2)
        QCOMPARE(m_boxes->last().text, fnMessageText(msg::CancellaCollaboratore));
    if (!deleted) {
        // A No to either question leaves every table in the snapshot as it was; nothing may be
        // deleted between the two questions.
        QVERIFY_SAME_ROWS(archiveRows(), before);
        return;
    }
    // Collects the first column as integers. The queries sort by it, so the lists can be compared
    // directly with the keys expected to remain.
    auto keys = [this](const QString &sql) {
        ResultSet rs;
        m_fixture->db().query(sql, rs);
        QList<int> out;
        for (const auto &r : std::as_const(rs.rows))
            out << r.value(0).toInt();
        return out;
    };
    QCOMPARE(keys("SELECT [IDAnagrafica] FROM [tblAnagrafiche] ORDER BY 1"), (person == 1 ? QList<int>{2, 3} : QList<int>{1, 3}));
    if (person == 1) {
        // Every clinical row and down payment of the patient; the other patient's stay, and so do the
        // appointments booked for him and his invoice.
        QCOMPARE(keys("SELECT [IDAcconto] FROM [tblAcconti] ORDER BY 1"), QList<int>{4});
        QCOMPARE(keys("SELECT [IDCartellaClinica] FROM [tblCartelleCliniche] ORDER BY 1"), QList<int>{2});
        // The chain runs from person 1 to charts 1 and 3 and from there to X-rays 1 and 3, so only
        // X-ray 2 may be left.
        QCOMPARE(keys("SELECT [IDLastra] FROM [tblLastre] ORDER BY 1"), QList<int>{2});
        QCOMPARE(keys("SELECT [IDDiario] FROM [tblDiario] ORDER BY 1"), QList<int>{2});
        QCOMPARE(keys("SELECT [IDPrescrizioneMedica] FROM [tblPrescrizioniMediche] ORDER BY 1"), QList<int>{2});
        // Treatments 1 and 2 both go, the invoiced one included, while the invoice itself stays.
        QCOMPARE(keys("SELECT [IDPrestazione] FROM [tblPrestazioni] ORDER BY 1"), QList<int>{3});
        QCOMPARE(keys("SELECT [IDAppuntamento] FROM [tblAppuntamenti] ORDER BY 1"), (QList<int>{1, 2, 3}));
        QCOMPARE(keys("SELECT [IDDocumentoFiscale] FROM [tblDocumentiFiscali] ORDER BY 1"), QList<int>{1});
    } else {
        // The collaborator's agenda goes; everything else stays.
        QCOMPARE(keys("SELECT [IDAppuntamento] FROM [tblAppuntamenti] ORDER BY 1"), QList<int>{3});
        for (const QString &t : Tables)
            if (t != "tblAnagrafiche" && t != "tblAppuntamenti")
                QCOMPARE(tableRows(t), before.value(t));
    }
    QCOMPARE(form->Operation(), 0);
    // The window must not go on showing the deleted person; which other one it shows is left open.
    QVERIFY(form->dcMain.value("IDAnagrafica").toInt() != person);
}

// Brings the window to the point where one click on Salva or Elimina starts the step. "delete
// patient" has no branch because openForm already stands on person 1.
void tst_Anagrafiche::prepare(frmAnagrafiche &form, const QString &step)
{
    if (step == "new") {
        click(form, "Nuovo");
        field(form, "txtCognomeRS")->setText(QStringLiteral("Neri"));
        QVERIFY(form.fnAddAcconto(downPayment(10, QStringLiteral("A"))));
        // Both save steps end with two down payments of which the second is "B": here A and B, in
        // the edit "Secondo" and B. The fault test relies on this when it checks that the list was
        // kept.
        QVERIFY(form.fnAddAcconto(downPayment(20, QStringLiteral("B"))));
    } else if (step == "edit") {
        click(form, "Modifica");
        field(form, "txtNome")->setText(QStringLiteral("Marco"));
        form.downPaymentList()->setCurrentItem(form.downPaymentList()->topLevelItem(0));
        form.fnRimuoviAcconto();
        QVERIFY(form.fnAddAcconto(downPayment(20, QStringLiteral("B"))));
    } else if (step == "delete collaborator") {
        form.fnCallFindRecord(2);
    }
}

void tst_Anagrafiche::faultAtEveryStatement_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("save of a new person with down payments") << "new";
    QTest::newRow("save of an edited person and down payments") << "edit";
    QTest::newRow("delete of a patient") << "delete patient";
    QTest::newRow("delete of a collaborator") << "delete collaborator";
}

// Repeats one step with the fault at statement 1, then 2 and so on, each time from the same
// archive and with a new window. Every failure before the commit must leave the archive as seeded;
// the first run that changes it shows that the whole transaction was passed.
void tst_Anagrafiche::faultAtEveryStatement()
{
    QFETCH(QString, step);
    const bool deleting = step.startsWith("delete");
    const char *action = deleting ? "Elimina" : "Salva";
    const int questions = step == "delete collaborator" ? 2 : 1;
    const auto seeded = archiveRows();
    // Each refusal is logged with the engine's text; the log is not what is checked here.
    QLoggingCategory::setFilterRules(QStringLiteral("clinora.*.warning=false"));
    // The guard puts the log rules back even when a check fails, since a failing check returns
    // from the function at once.
    const auto restoreLog = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });

    // The fault is armed when the last question is answered, so that statement n is the n-th of the
    // step's transaction (BEGIN first); the first n that finds the archive changed lies past the COMMIT.
    int committedAt = 0;
    // The limit makes a step that never commits end in the last check of this test instead of
    // running on without end.
    for (int n = 1; n <= 60 && !committedAt; ++n) {
        auto form = openForm(true);
        prepare(*form, step);
        const int operation = form->Operation();
        QSignalSpy refreshes(&NotificationHub::instance(), &NotificationHub::todayPanelRefreshRequested);
        m_boxes->clear();
        int asked = 0;
        // Statements are counted from the last answer, so those run while opening and preparing
        // the window do not count. Comparing for equality arms the fault once: the failure message
        // that follows is one more request and must not arm it again.
        m_boxes->setResponder([&, n](const ui::MessageRequest &) {
            if (++asked == questions)
                m_faulty->arm(n);
            return int(ui::AnswerYes);
        });
        click(*form, action);
        // The responder refers to variables of this pass, so it is removed before they go out of
        // scope.
        m_boxes->setResponder({});
        // Read before disarming, so that the answer belongs to this click.
        const bool fired = m_faulty->fired();
        m_faulty->disarm();
        const QString where = QStringLiteral("%1, statement %2").arg(step).arg(n);
        if (archiveRows() != seeded) {
            committedAt = n;
            // A row written outside the transaction would also show as a change, but too early. A
            // change is accepted only after more than 8 statements for a delete and 4 for a save;
            // a smaller n means the step was left half done.
            QVERIFY2(n > (deleting ? 8 : 4), qPrintable(where));
            QCOMPARE(form->Operation(), 0);
        } else {
            // An unchanged archive counts only if the fault was really met; without this, a click
            // that did nothing would pass as a rollback.
            QVERIFY2(fired, qPrintable(where));
            QCOMPARE(m_boxes->last().text, fnMessageText(msg::NonRiuscita));
            QCOMPARE(form->Operation(), operation);
            // The today panel may be told of a change only once it is stored, so a step rolled
            // back must send no refresh.
            QCOMPARE(refreshes.count(), 0);
            if (!deleting) {
                // The typed values and the edited list are kept for another try.
                QCOMPARE(form->downPayments().size(), 2);
                QCOMPARE(form->downPayments().at(1).description, QStringLiteral("B"));
            }
        }
        // The window is closed before its tables are emptied and filled again. The written-out
        // keys make the new content equal to the first snapshot, which the next pass is compared
        // with.
        form.reset();
        for (const QString &t : Tables)
            QVERIFY(m_fixture->db().execute(QStringLiteral("DELETE FROM [%1]").arg(t)));
        seed();
    }
    QVERIFY(committedAt > 0);
}

void tst_Anagrafiche::namesakeLookupsAndTaxCode()
{
    auto form = openForm();
    click(*form, "Nuovo");
    field(*form, "txtCognomeRS")->setText(QStringLiteral("Rossi"));
    field(*form, "txtNome")->setText(QStringLiteral("Mario"));

    // Town: the stored name and its data; a missing value leaves the field; an unknown town empties them.
    field(*form, "txtCitta")->setText(QStringLiteral("Roma"));
    QTest::mouseClick(form->findChild<ImageButton *>("imgBtnCitta"), Qt::LeftButton);
    QCOMPARE(field(*form, "txtCap")->text(), QStringLiteral("00100"));
    QCOMPARE(field(*form, "txtProvincia")->text(), QStringLiteral("RM"));
    QCOMPARE(field(*form, "txtRegione")->text(), QStringLiteral("LAZ"));
    QCOMPARE(field(*form, "txtNazione")->text(), QStringLiteral("100"));
    field(*form, "txtCitta")->setText(QStringLiteral("Vaticano"));
    QTest::mouseClick(form->findChild<ImageButton *>("imgBtnCitta"), Qt::LeftButton);
    QCOMPARE(field(*form, "txtCap")->text(), QStringLiteral("00100"));
    field(*form, "txtCitta")->setText(QStringLiteral("Atlantide"));
    QTest::mouseClick(form->findChild<ImageButton *>("imgBtnCitta"), Qt::LeftButton);
    QCOMPARE(field(*form, "txtCap")->text(), QString());
    QCOMPARE(field(*form, "txtProvincia")->text(), QString());

    // Birthplace and tax code: Rome, then a foreign state (the born-abroad flag), then an unknown place.
    auto *abroad = qobject_cast<QCheckBox *>(form->fieldControl("chkNascitaEstero"));
    QVERIFY(!abroad->isVisible());
    choose(*form, "cmbSesso", 0);
    qobject_cast<QComboBox *>(form->fieldControl("cmbSesso"))->setCurrentIndex(1); // "M"
    field(*form, "txtDataDiNascita")->setText(QStringLiteral("01/01/1980"));
    const struct {
        QString place, shown, code;
        bool foreign;
    } places[] = {
        {"Roma", "Roma", "RSSMRA80A01H501U", false},
        {"Albania", "Albania", fnCodiceFiscale("Rossi", "Mario", QDate(1980, 1, 1), "M", "Z100"), true},
        {"Atlantide", "", "", false},
    };
    for (const auto &p : places) {
        field(*form, "txtLuogoDiNascita")->setText(p.place);
        field(*form, "txtCodiceFiscale")->setText(QStringLiteral("X"));
        QTest::mouseClick(form->findChild<ImageButton *>("imgBtnCodiceFiscale"), Qt::LeftButton);
        QCOMPARE(field(*form, "txtCodiceFiscale")->text(), p.code);
        QTest::mouseClick(form->findChild<ImageButton *>("imgBtnLuogoDiNascita"), Qt::LeftButton);
        QCOMPARE(field(*form, "txtLuogoDiNascita")->text(), p.shown);
        QCOMPARE(abroad->isChecked(), p.foreign);
    }
    QCOMPARE(places[1].code.mid(11, 4), QStringLiteral("Z100"));
    // With a birth date that is no date the tax code stays.
    field(*form, "txtLuogoDiNascita")->setText(QStringLiteral("Roma"));
    field(*form, "txtDataDiNascita")->setText(QStringLiteral("99/99/1980"));
    field(*form, "txtCodiceFiscale")->setText(QStringLiteral("X"));
    QTest::mouseClick(form->findChild<ImageButton *>("imgBtnCodiceFiscale"), Qt::LeftButton);
    QCOMPARE(field(*form, "txtCodiceFiscale")->text(), QStringLiteral("X"));

    // The namesake warning names the stored person; the new one is saved all the same, born abroad.
    field(*form, "txtDataDiNascita")->setText(QStringLiteral("01/01/1980"));
    field(*form, "txtLuogoDiNascita")->setText(QStringLiteral("Albania"));
    QTest::mouseClick(form->findChild<ImageButton *>("imgBtnLuogoDiNascita"), Qt::LeftButton);
    m_boxes->clear();
    m_boxes->enqueue({ui::AnswerOk, ui::AnswerYes});
    click(*form, "Salva");
    QCOMPARE(m_boxes->count(), 2);
    QCOMPARE(m_boxes->requests().at(0).text,
             fnMessageText(msg::Nominativo) + "\n\n[R01]\nRossi Mario\nVia Po 1\n00100 Roma");
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM [tblAnagrafiche] WHERE [sCognomeRS] = 'Rossi' AND [bNascitaEstero] = True"), 1);
    QCOMPARE(m_fixture->db().scalar("SELECT [dtDataDiNascita] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 4").toDate(),
             QDate(1980, 1, 1));

    // Editing never warns; a person without a namesake is not warned of either. The opposition to the
    // health-expense transmission is shown and kept.
    click(*form, "Modifica");
    auto *opposes = qobject_cast<QCheckBox *>(form->fieldControl("chkOpposizione730"));
    QVERIFY(opposes && opposes->isVisibleTo(form.get()));
    QCOMPARE(opposes->text(), QStringLiteral("Opposizione invio 730"));
    QVERIFY(!opposes->isChecked());
    opposes->setChecked(true);
    m_boxes->clear();
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 4 AND [bOpposizione730] = True"), 1);
    click(*form, "Nuovo");
    field(*form, "txtCognomeRS")->setText(QStringLiteral("Rossi"));
    field(*form, "txtNome")->setText(QStringLiteral("Maria"));
    m_boxes->clear();
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::Confermi));
}

// A company, or a person typed without a first name, is stored without one (NULL): the namesake is
// found all the same, and not for someone with a first name.
void tst_Anagrafiche::namesakeWithoutFirstName_data()
{
    QTest::addColumn<QVariant>("storedName");
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<bool>("found");
    QTest::newRow("stored without, typed without") << QVariant() << "" << true;
    QTest::newRow("stored empty, typed without") << QVariant(QString("")) << "" << true;
    QTest::newRow("stored without, typed blanks") << QVariant() << "  " << true;
    QTest::newRow("stored without, typed a name") << QVariant() << "Anna" << false;
    QTest::newRow("stored a name, typed without") << QVariant(QString("Anna")) << "" << false;
    QTest::newRow("same name") << QVariant(QString("Anna")) << "Anna" << true;
}

void tst_Anagrafiche::namesakeWithoutFirstName()
{
    QFETCH(QVariant, storedName);
    QFETCH(QString, typedName);
    QFETCH(bool, found);
    QVERIFY(m_fixture->db().execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome]) "
                                    "VALUES (90, 1, 'Studio Bianchi', ?)",
                                    {storedName}));
    const auto namesake = registry::findNamesake(m_fixture->db(), QStringLiteral("Studio Bianchi"), typedName);
    QCOMPARE(namesake.has_value(), found);
}

// The panel is told when the person is a collaborator before or after the change. The expected
// counts add up over the whole test, because one spy listens throughout.
void tst_Anagrafiche::todayPanelRefresh()
{
    auto form = openForm();
    QSignalSpy refreshes(&NotificationHub::instance(), &NotificationHub::todayPanelRefreshRequested);
    // A person of 0 leaves the window where it is, for use with Nuovo. The category is chosen
    // after the button, since it can be changed only in the state the button opens.
    auto save = [&](const char *button, int person, int category) {
        if (person)
            form->fnCallFindRecord(person);
        click(*form, button);
        if (qstrcmp(button, "Nuovo") == 0)
            field(*form, "txtCognomeRS")->setText(QStringLiteral("Nuovo"));
        choose(*form, "cmbCategoria", category);
        m_boxes->enqueue(ui::AnswerYes);
        click(*form, "Salva");
        QCOMPARE(form->Operation(), 0);
    };
    save("Modifica", 1, 1); // a patient stays a patient
    QCOMPARE(refreshes.count(), 0);
    save("Nuovo", 0, 4); // a new collaborator
    QCOMPARE(refreshes.count(), 1);
    save("Modifica", 2, 1); // a collaborator becomes a patient
    QCOMPARE(refreshes.count(), 2);
    // Person 3 is a collaborator from here on, which is why the delete below needs two answers and
    // sends a refresh.
    save("Modifica", 3, 4); // a patient becomes a collaborator
    QCOMPARE(refreshes.count(), 3);
    form->fnCallFindRecord(1);
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Elimina"); // a patient
    // Still 3: deleting a patient leaves the panel alone.
    QCOMPARE(refreshes.count(), 3);
    form->fnCallFindRecord(3);
    m_boxes->enqueue({ui::AnswerYes, ui::AnswerYes});
    click(*form, "Elimina"); // a collaborator
    QCOMPARE(refreshes.count(), 4);
}

void tst_Anagrafiche::searchesFilterAndKeys()
{
    auto form = openForm();
    // The four search buttons: frmCerca on the registry, answering with the person's key.
    const struct {
        const char *button;
        QString field;
        int type;
    } searches[] = {{"imgBtnID", "IDAnagrafica", frmCerca::Numeric},
                    {"imgBtnCodiceInterno", "sCodiceInterno", frmCerca::Text},
                    {"imgBtnCognome", "sCognomeRS", frmCerca::Text},
                    {"imgBtnNome", "sNome", frmCerca::Text}};
    for (const auto &c : searches) {
        auto *b = form->findChild<ImageButton *>(c.button);
        QVERIFY(b->isEnabled());
        QVERIFY2(b->toolTip().startsWith(fnButtonText("Cerca") + " ["), qPrintable(b->toolTip()));
        QString seen;
        // The dialog is modal, so the click below returns only when it is closed. The timer is set
        // beforehand and fires inside the dialog's own event loop, where it notes the settings and
        // closes it. If no dialog opens, the noted text stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<frmCerca *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = dialog->SearchTable + "." + dialog->SearchField + "." + dialog->MainField + "."
                   + QString::number(dialog->ValType) + (dialog->SourceForm == form.get() ? "" : " other owner");
            dialog->reject();
        });
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(seen, QStringLiteral("tblAnagrafiche.%1.IDAnagrafica.%2").arg(c.field).arg(c.type));
    }

    // The category filter lists only that category, by surname and name; a person outside it is not found.
    auto *filter = form->categoryFilter();
    filter->setCurrentIndex(fnIndexOfItemData(filter, 1));
    // Sent by hand, as the index set from code does not announce itself as a user's choice.
    // Category 1 leaves Rossi and Verdi.
    emit filter->activated(filter->currentIndex());
    QCOMPARE(form->dcMain.recordCount(), 2);
    QCOMPARE(form->dcMain.rowValue(0, "sCognomeRS").toString(), QStringLiteral("Rossi"));
    form->fnCallFindRecord(3);
    // Person 2 is a collaborator and lies outside the filter, so the search must leave the window
    // on person 3, found just before.
    form->fnCallFindRecord(2);
    QCOMPARE(form->dcMain.value("IDAnagrafica").toInt(), 3);
    filter->setCurrentIndex(0);
    emit filter->activated(0);
    QCOMPARE(form->dcMain.recordCount(), 3);
    QCOMPARE(form->dcMain.rowValue(0, "sCognomeRS").toString(), QStringLiteral("Bianchi"));

    // Ctrl+Shift+1 to 3 choose the sections.
    form->activateWindow();
    // Key shortcuts reach only an active window, so the test waits for that before sending them.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The number typed is the section's index plus one: index 2 is Ctrl+Shift+3. Going downwards
    // ends on the first section.
    for (int i : {2, 1, 0}) {
        QTest::keyClick(form.get(), Qt::Key(Qt::Key_1 + i), Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(form->currentSection(), i);
    }

    // The e-mail button follows the person shown.
    form->fnCallFindRecord(1);
    // The seeded persons have no e-mail address, so there is nothing to write to.
    QVERIFY(!form->findChild<ImageButton *>("imgBtnEMail")->isEnabled());
    QVERIFY(m_fixture->db().execute("UPDATE [tblAnagrafiche] SET [sEMail] = 'luca@example.it' WHERE [IDAnagrafica] = 3"));
    // The address was written directly to the table; dcMain has to read its rows again before the
    // window can know of it.
    form->dcMain.refresh();
    form->fnCallFindRecord(3);
    QVERIFY(form->findChild<ImageButton *>("imgBtnEMail")->isEnabled());

    // Shift+Enter in the birthplace field looks it up, only while editing.
    field(*form, "txtLuogoDiNascita")->setText(QStringLiteral("Albania"));
    QTest::keyClick(field(*form, "txtLuogoDiNascita"), Qt::Key_Return, Qt::ShiftModifier);
    // While browsing, the key press must not start the look-up: Albania would have set the flag.
    QVERIFY(!qobject_cast<QCheckBox *>(form->fieldControl("chkNascitaEstero"))->isChecked());
    click(*form, "Modifica");
    field(*form, "txtLuogoDiNascita")->setText(QStringLiteral("Albania"));
    QTest::keyClick(field(*form, "txtLuogoDiNascita"), Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(qobject_cast<QCheckBox *>(form->fieldControl("chkNascitaEstero"))->isChecked());
    // The search buttons, the list print and the address buttons wait while editing.
    field(*form, "txtEMail")->setText(QStringLiteral("verdi@example.it"));
    // Person 3 has a stored address and one has just been typed, so it is the editing alone that
    // disables the button.
    QVERIFY(!form->findChild<ImageButton *>("imgBtnEMail")->isEnabled());
    QVERIFY(!form->findChild<ImageButton *>("imgBtnCognome")->isEnabled());
    QVERIFY(!form->findChild<ImageButton *>("imgBtnStampaLista")->isEnabled());
    QVERIFY(!form->categoryFilter()->isEnabled());
}

// In the rows that find someone, "from" differs from "shown", so the window really has to move.
// "r0" finds R01, which shows that a beginning is enough and that case does not matter.
void tst_Anagrafiche::findByEachField_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("shown"); // 0: not found, the window stays where it was
    QTest::newRow("code") << "imgBtnID" << 1 << "3" << 3;
    QTest::newRow("internal code, a beginning") << "imgBtnCodiceInterno" << 3 << "r0" << 1;
    QTest::newRow("surname, a beginning") << "imgBtnCognome" << 1 << "Bian" << 2;
    QTest::newRow("name") << "imgBtnNome" << 1 << "Luca" << 3;
    QTest::newRow("surname nobody has") << "imgBtnCognome" << 1 << "Zanon" << 0;
    QTest::newRow("code nobody has") << "imgBtnID" << 2 << "99" << 0;
}

// The search buttons through their dialog: the text typed and OK, the window moved to the person found.
void tst_Anagrafiche::findByEachField()
{
    QFETCH(QString, button);
    QFETCH(int, from);
    QFETCH(QString, typed);
    QFETCH(int, shown);
    auto form = openForm();
    form->fnCallFindRecord(from);
    bool answered = false;
    // Runs inside the modal dialog's event loop, as the click below does not return while it is
    // open. A dialog still visible after OK means nothing was found, and it must be closed here or
    // the test would wait for ever.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<frmCerca *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QLineEdit *>("txtCerca")->setText(typed);
        QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        answered = !dialog->isVisible();
        if (!answered)
            dialog->reject(); // not found: the dialog stays open until closed
    });
    QTest::mouseClick(form->findChild<ImageButton *>(button), Qt::LeftButton);
    QCOMPARE(answered, shown != 0);
    // A search without a result must leave the window on the person it started from.
    QCOMPARE(form->dcMain.value("IDAnagrafica").toInt(), shown ? shown : from);
    QCOMPARE(field(*form, "txtID")->text(), QString::number(shown ? shown : from));
    if (!shown)
        QCOMPARE(m_boxes->last().text, fnMessageText(msg::NonTrovato));
}

// For a woman the tax code adds 40 to the day: 5 May 1985 becomes 85 E 45, E standing for May. For
// the man, 17 November 1979 gives 79 S 17. "roma" is typed in lower case to check that the stored
// spelling replaces it.
void tst_Anagrafiche::newPatientsBornInRomeAndAbroad_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("code"); // the first fifteen characters; the sixteenth is the check letter
    QTest::addColumn<bool>("abroad");
    QTest::newRow("born in Rome") << "Conti" << "Giulia" << "F" << "05/05/1985" << "roma" << "CNTGLI85E45H501" << false;
    QTest::newRow("born in Albania") << "Hoxha" << "Arben" << "M" << "17/11/1979" << "Albania" << "HXHRBN79S17Z100" << true;
}

// As a new user registers a patient: the town and birthplace looked up, the tax code computed, and
// all of it stored with the born-abroad flag.
void tst_Anagrafiche::newPatientsBornInRomeAndAbroad()
{
    QFETCH(QString, surname);
    QFETCH(QString, name);
    QFETCH(QString, sex);
    QFETCH(QString, birth);
    QFETCH(QString, place);
    QFETCH(QString, code);
    QFETCH(bool, abroad);
    auto form = openForm();
    click(*form, "Nuovo");
    choose(*form, "cmbCategoria", 1);
    // Typed key by key, so the fields' own input handling takes part, which setText would pass by.
    QTest::keyClicks(field(*form, "txtCognomeRS"), surname);
    QTest::keyClicks(field(*form, "txtNome"), name);
    field(*form, "txtCitta")->setText(QStringLiteral("Roma"));
    QTest::mouseClick(form->findChild<ImageButton *>("imgBtnCitta"), Qt::LeftButton);
    auto *sexes = qobject_cast<QComboBox *>(form->fieldControl("cmbSesso"));
    sexes->setCurrentIndex(sexes->findText(sex));
    QTest::keyClicks(field(*form, "txtDataDiNascita"), birth);
    QTest::keyClicks(field(*form, "txtLuogoDiNascita"), place);
    QTest::keyClick(field(*form, "txtLuogoDiNascita"), Qt::Key_Return, Qt::ShiftModifier);
    // The tax code is worked out from the names, sex, birth date and birthplace, so it comes after
    // they are all filled in.
    QTest::keyClick(field(*form, "txtCodiceFiscale"), Qt::Key_Return, Qt::ShiftModifier);
    const QString computed = field(*form, "txtCodiceFiscale")->text();
    QCOMPARE(computed.left(15), code);
    QCOMPARE(computed.size(), 16);
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    ResultSet rs;
    // Read back by name and not by key, so the test does not depend on the number the new person
    // received.
    QVERIFY(m_fixture->db().query("SELECT [IDCategoria], [sCap], [sProvincia], [sSesso], [dtDataDiNascita], [sLuogoDiNascita], "
                                  "[bNascitaEstero], [sCodiceFiscale] FROM [tblAnagrafiche] WHERE [sCognomeRS] = ? AND [sNome] = ?",
                                  rs, {surname, name}));
    QCOMPARE(rs.rows.size(), 1);
    const auto &r = rs.rows[0];
    QCOMPARE(r.value(0).toInt(), 1);
    QCOMPARE(r.value(1).toString(), QStringLiteral("00100"));
    QCOMPARE(r.value(2).toString(), QStringLiteral("RM"));
    QCOMPARE(r.value(3).toString(), sex);
    QCOMPARE(r.value(4).toDate(), QDate::fromString(birth, "dd/MM/yyyy"));
    QCOMPARE(r.value(5).toString(), place == "roma" ? QStringLiteral("Roma") : place); // as stored among the municipalities
    QCOMPARE(r.value(6).toBool(), abroad);
    QCOMPARE(r.value(7).toString(), computed);
}

// Prints through the window's own buttons, with the preview replaced by a handler that exports to
// PDF. Each print is checked twice: in the rows handed to the report and in the text of the
// finished PDF.
void tst_Anagrafiche::personAndListPrints()
{
    const QString shipped = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/REPORT/");
    const QString report = m_fixture->folder() + QStringLiteral("/REPORT/");
    // QFile::copy creates no folders and does not overwrite, so the target folders are made first
    // and the copies expect to find no file of the same name.
    QDir(m_fixture->folder()).mkpath(QStringLiteral("REPORT/parti"));
    for (const QString &file : QDir(shipped).entryList(QDir::Files))
        QVERIFY(QFile::copy(shipped + file, report + file));
    for (const QString &file : QDir(shipped + "parti").entryList(QDir::Files))
        QVERIFY(QFile::copy(shipped + "parti/" + file, report + "parti/" + file));
    QVERIFY(m_fixture->db().execute("UPDATE [tblAnagrafiche] SET [IDTitolo] = 1, [sSesso] = 'M', "
                                    "[dtDataDiNascita] = '1980-01-01' WHERE [IDAnagrafica] = 1"));
    QString pdf;
    QStringList templates;
    // The handler keeps references to pdf and templates, so pdf must hold the wanted path before
    // each print button is pressed.
    reports::setPreviewHandler([&](reports::ReportEngine &engine, const QString &file, QWidget *) {
        templates << QFileInfo(file).fileName();
        reporttest::keepPrintedRows();
        return engine.exportPdf(pdf);
    });
    // The handler is shared by the whole program and refers to local variables, so it is removed
    // on any way out of the test, a failed check included.
    const auto restore = qScopeGuard([] { reports::setPreviewHandler({}); });

    auto form = openForm();
    form->fnCallFindRecord(1);
    pdf = m_fixture->folder() + "/persona.pdf";
    QTest::mouseClick(form->button("Stampa"), Qt::LeftButton);
    QCOMPARE(templates, QStringList{"anagrafiche.lst"});
    auto rows = reporttest::printedRows(reports::printtable::Anagrafiche);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("Codice").toInt(), 1);
    QCOMPARE(rows[0].value("CognomeRS").toString(), QStringLiteral("Rossi"));
    QCOMPARE(rows[0].value("Categoria").toString(), QStringLiteral("Paziente"));
    // The expected title is read from the archive, so the test does not depend on how the titles
    // are worded there.
    QCOMPARE(rows[0].value("Titolo").toString(),
             m_fixture->db().scalar("SELECT [sDescrizione] FROM [tblTitoli] WHERE [IDTitolo] = 1").toString());
    QCOMPARE(rows[0].value("DataDiNascita").toDate(), QDate(1980, 1, 1));
    const QString personText = reporttest::pdfText(pdf);
    QVERIFY2(personText.contains("Rossi") && personText.contains("Via Po 1"), qPrintable(personText));

    // The list: every listed person in list order, titles and categories left empty, back on the person.
    form->fnMove(1);
    // Noted before printing: the list print goes through all the persons and must come back to
    // this one.
    const int shown = form->dcMain.value("IDAnagrafica").toInt();
    pdf = m_fixture->folder() + "/lista.pdf";
    QTest::mouseClick(form->findChild<ImageButton *>("imgBtnStampaLista"), Qt::LeftButton);
    QCOMPARE(templates.last(), QStringLiteral("lista_anagrafica.lst"));
    rows = reporttest::printedRows(reports::printtable::Anagrafiche);
    QCOMPARE(rows.size(), 3);
    QStringList surnames;
    // The surnames are collected in printed order, which must be that of the list: Bianchi, Rossi,
    // Verdi.
    for (const auto &r : rows) {
        surnames << r.value("CognomeRS").toString();
        QCOMPARE(r.value("Categoria").toString(), QString());
    }
    QCOMPARE(surnames, (QStringList{"Bianchi", "Rossi", "Verdi"}));
    QCOMPARE(form->dcMain.value("IDAnagrafica").toInt(), shown);
    const QString listText = reporttest::pdfText(pdf);
    for (const QString &s : surnames)
        QVERIFY2(listText.contains(s), qPrintable(listText));
}

// Supplies the main function with a QApplication, which the widgets need. The class is declared in
// a source file, so its generated moc code is included below.
QTEST_MAIN(tst_Anagrafiche)
#include "tst_anagrafiche.moc"
