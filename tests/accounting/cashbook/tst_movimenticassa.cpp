// The cash book window: the period and payment-type filters with the totals from the archive, the
// checks and the save of a typed movement, the locks of each state, following a final save written
// elsewhere, and the print down to the PDF text.

#include "accounting/CashMovements.h"
#include "accounting/cashbook/ui/CashBookWindows.h"
#include "accounting/cashbook/ui/frmMovimentiCassa.h"
#include "archive/ArchiveFixture.h"
#include "base/Values.h"
#include "reports/PrintArchiveSupport.h"
#include "reports/ReportTestSupport.h"
#include "reports/driver/ReportDriver.h"
#include "core/Messages.h"
#include "core/NotificationHub.h"
#include "ui/WindowManager.h"
#include "ui/forms/ImageButton.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/pickers/frmCalendar.h"
#include "core/testing/FixedClock.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
// The date the fixed clock reports in these tests. The literals "15/03/2026" and "14/03/2026"
// below are written out from it, so moving it means changing them too.
const QDate Today(2026, 3, 15);
}

class tst_MovimentiCassa : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnTodaysMovements();
    void periodAndTypeFilterListAndTotals();
    void periodChosenWithTheCalendar();
    void periodTyped_data();
    void periodTyped();
    void saveChecks_data();
    void saveChecks();
    void savedMovementOutsideThePeriodLeavesTheList();
    void locksFollowTheState();
    void followsAFinalSaveWrittenElsewhere();
    void deleteRelistsAndTotals();
    void printOfTheListedMovements();
    void amountsShownAsAmounts();
    void typedMovementCarriesItsCollaborator();

private:
    frmMovimentiCassa *open();
    void add(int key, const QDate &date, const QString &description, int type, const QVariant &debit,
             const QVariant &credit, int person = 0);
    // The name is the control's object name, looked up through the whole widget tree under the
    // form. An unknown name gives null, and the callers dereference the result at once.
    QLineEdit *line(const char *name) const { return m_form->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    QComboBox *combo(const char *name) const { return m_form->findChild<QComboBox *>(QString::fromLatin1(name)); }
    // Sends a real mouse event, so a disabled button does not react, as it would not for the user.
    void click(const char *name) { QTest::mouseClick(m_form->button(QString::fromLatin1(name)), Qt::LeftButton); }
    // Reads the Descrizione column (index 1) from the top row down, so comparing the result checks
    // the sort order as well as the content.
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < m_form->grid()->model()->rowCount(); ++r)
            out << m_form->grid()->model()->index(r, 1).data().toString();
        return out;
    }
    // Reads the edit field, which shows the current movement. Together with listed() it tells
    // whether a movement is merely in the list or also selected.
    QString shownDescription() const { return line("txtDescrizione")->text(); }
    // Turns the Italian text back into a number, such as "150,50" into 150.5. Empty text counts as
    // 0, so tests that must tell an empty sum from a zero compare the text itself.
    double amount(const char *name) const { return values::parseAmount(line(name)->text()); }

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    std::unique_ptr<core::FixedClock> m_clock;
    // Not owned here: the window manager opens and unloads the window, and cleanup clears this
    // pointer once the window is gone.
    frmMovimentiCassa *m_form = nullptr;
};

// Runs once for the whole class, unlike init. The registration is what lets fnOpenForm find the
// window by its name.
void tst_MovimentiCassa::initTestCase()
{
    // The expected texts depend on this locale: decimal commas as in "0,00" and typed amounts such
    // as "12,30".
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    accounting::registerCashBookWindows(WindowManager::instance());
}

void tst_MovimentiCassa::init()
{
    m_clock = std::make_unique<core::FixedClock>(QDateTime(Today, QTime(10, 0)));
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    QVERIFY(m_fixture->db().execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome]) "
                                    "VALUES (1, 1, 'Rossi', 'Mario'), (2, 4, 'Bianchi', 'Anna')"));
    // Payment types of a fresh archive: 1 Contanti, 2 Assegno.
    add(1, Today, "Visita", 1, QVariant(), 100);
    add(2, Today, "Cancelleria", 1, 30, QVariant());
    add(3, Today, "Assegno ricevuto", 2, QVariant(), 50.5, 1);
    add(4, Today.addDays(-1), "Ieri", 1, 7, QVariant());
    add(5, Today.addDays(1), "Domani", 2, QVariant(), 9);
}

// Takes things down in dependency order: first the windows, then the message service, the archive
// they read, and the clock.
void tst_MovimentiCassa::cleanup()
{
    WindowManager::instance().fnUnloadAll();
    // Qt carries out deleteLater from an event loop, and none is running here. Sending the
    // deferred deletes by hand makes sure that the windows are destroyed before the archive is
    // released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_form = nullptr;
    m_boxes.reset();
    m_fixture.reset();
    m_clock.reset();
}

// Leaves m_form null when the name is not registered or gives another window type. That is why the
// tests wrap the call in QVERIFY.
frmMovimentiCassa *tst_MovimentiCassa::open()
{
    m_form = qobject_cast<frmMovimentiCassa *>(WindowManager::instance().fnOpenForm("frmMovimentiCassa"));
    if (m_form)
        m_form->resize(1000, 700);
    return m_form;
}

// Inserts straight into the table, past the checks of the window. A null QVariant becomes NULL,
// and person 0 means no name. QVERIFY returns from this helper alone: a failed insert is recorded,
// but the caller runs on.
void tst_MovimentiCassa::add(int key, const QDate &date, const QString &description, int type, const QVariant &debit,
                             const QVariant &credit, int person)
{
    QVERIFY(m_fixture->db().execute("INSERT INTO [tblMovimentiCassa] ([IDMovimentoCassa], [dtData], [sDescrizione], "
                                    "[IDTipoPagamento], [dDare], [dAvere], [IDAnagrafica], [sNote]) VALUES (?, ?, ?, ?, ?, ?, ?, '')",
                                    {key, date, description, type, debit, credit, person}));
}

void tst_MovimentiCassa::opensOnTodaysMovements()
{
    QVERIFY(open());
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Movimenti Cassa"));
    QCOMPARE(line("txtDal")->text(), QStringLiteral("15/03/2026"));
    QCOMPARE(line("txtAl")->text(), QStringLiteral("15/03/2026"));
    QCOMPARE(combo("cmbSelTipoPagamento")->currentText(), QString());
    QStringList headers;
    for (int c = 0; c < m_form->grid()->model()->columnCount(); ++c)
        headers << m_form->grid()->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Data", "Descrizione", "Dare", "Avere"}));
    QCOMPARE(listed(), (QStringList{"Assegno ricevuto", "Cancelleria", "Visita"}));
    QCOMPARE(shownDescription(), QStringLiteral("Assegno ricevuto"));
    QCOMPARE(combo("cmbNominativo")->currentText(), QStringLiteral("Rossi Mario"));
    QCOMPARE(amount("txtTotaleDare"), 30.0);
    QCOMPARE(amount("txtTotaleAvere"), 150.5);
    QCOMPARE(amount("txtSituazione"), 120.5);
    // "Tipo Pagamento" labels both payment-type combos; the summary strip and the period words.
    QCOMPARE(m_form->findChild<QLabel *>("lblSelTipoPagamento")->text(), QStringLiteral("Tipo Pagamento"));
    QCOMPARE(m_form->fieldLabel("cmbTipoPagamento")->text(), QStringLiteral("Tipo Pagamento"));
    QCOMPARE(m_form->findChild<QLabel *>("lblSubRiepilogo")->text(), QStringLiteral("Riepilogo"));
    QCOMPARE(m_form->findChild<QLabel *>("lblDal")->text(), QStringLiteral("dal"));
    QVERIFY(line("txtSituazione")->isReadOnly() && !line("txtDal")->isReadOnly());
}

void tst_MovimentiCassa::periodAndTypeFilterListAndTotals()
{
    QVERIFY(open());
    // The last argument is the payment type, and 0 lifts that restriction.
    m_form->fnSetFilter(Today.addDays(-1), Today.addDays(1), 0);
    // The date sorts before the description: "Ieri" comes first although it follows "Cancelleria"
    // in the alphabet, and "Domani" comes last.
    QCOMPARE(listed(), (QStringList{"Ieri", "Assegno ricevuto", "Cancelleria", "Visita", "Domani"}));
    QCOMPARE(amount("txtTotaleDare"), 37.0);
    // 150,5 of today plus 9 of tomorrow. The debit above is 30 + 7 = 37.
    QCOMPARE(amount("txtTotaleAvere"), 159.5);

    // The filter's combo restricts both the list and the totals.
    QComboBox *types = combo("cmbSelTipoPagamento");
    types->setCurrentIndex(fnIndexOfItemData(types, 2));
    // Setting the index from code does not raise activated, which Qt keeps for the user's choice.
    // It is sent by hand so that the form applies the filter.
    emit types->activated(types->currentIndex());
    QCOMPARE(m_form->filter().paymentTypeKey, 2);
    QCOMPARE(listed(), (QStringList{"Assegno ricevuto", "Domani"}));
    QCOMPARE(line("txtTotaleDare")->text(), QString()); // no debit amount: an empty sum
    QCOMPARE(amount("txtTotaleAvere"), 59.5);
    // The empty debit sum counts as zero in the balance, which is then the whole credit of 50,5 +
    // 9.
    QCOMPARE(amount("txtSituazione"), 59.5);

    // A period without movements: empty sums, balance 0, nothing current.
    m_form->fnSetFilter(QDate(2025, 1, 1), QDate(2025, 1, 31), 0);
    // With no rows the sums are empty texts while the balance is a written zero, so the texts are
    // compared here and not the parsed amounts.
    QVERIFY(listed().isEmpty());
    QCOMPARE(line("txtTotaleDare")->text(), QString());
    QCOMPARE(line("txtTotaleAvere")->text(), QString());
    QCOMPARE(line("txtSituazione")->text(), QStringLiteral("0,00"));
    QVERIFY(!m_form->button("Modifica")->isEnabled());
    QVERIFY(!m_form->button("Stampa")->isEnabled());
    // Nuovo needs no current movement, so it stays available where Modifica and Stampa are
    // switched off.
    QVERIFY(m_form->button("Nuovo")->isEnabled());
}

void tst_MovimentiCassa::periodChosenWithTheCalendar()
{
    QVERIFY(open());
    // The calendar opens on the period's start; the day before is chosen and accepted.
    QTimer::singleShot(0, this, [] {
        auto *calendar = qobject_cast<frmCalendar *>(QApplication::activeModalWidget());
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), Today);
        calendar->fnShowMonth(Today.addDays(-1));
        QTest::mouseClick(calendar->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    });
    QTest::mouseClick(m_form->findChild<ImageButton *>("imgBtnDal"), Qt::LeftButton);
    QCOMPARE(m_form->filter().from, Today.addDays(-1));
    QCOMPARE(line("txtDal")->text(), QStringLiteral("14/03/2026"));
    QCOMPARE(listed().first(), QStringLiteral("Ieri"));
    // The end of the period stays on the 15th, so yesterday's 7 joins today's 30 and nothing else
    // is added to the debit.
    QCOMPARE(amount("txtTotaleDare"), 37.0);
}

// The message column holds the key handed to fnMessageText, and the detail is the field label
// expected in the box title. The order of the checks matters in the row where everything is wrong.
void tst_MovimentiCassa::saveChecks_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("debit");
    QTest::addColumn<QString>("credit");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("detail");
    // Two blanks count as omitted, because the description is trimmed before it is judged.
    QTest::newRow("description omitted") << "  " << "15/03/2026" << 1 << "" << "" << "Campo Omesso" << "Descrizione";
    QTest::newRow("date omitted") << "Incasso" << "" << 1 << "" << "" << "Campo Omesso" << "Data";
    // The text has the shape of a date but names no real day, so it is a format error. An empty
    // date is an omission.
    QTest::newRow("date not a day") << "Incasso" << "31/02/2026" << 1 << "" << "" << "Formato Dati" << "Data";
    QTest::newRow("payment type omitted") << "Incasso" << "15/03/2026" << 0 << "" << "" << "Campo Omesso" << "Tipo Pagamento";
    QTest::newRow("debit not a number") << "Incasso" << "15/03/2026" << 1 << "abc" << "" << "Formato Dati" << "Dare";
    QTest::newRow("credit not a number") << "Incasso" << "15/03/2026" << 1 << "" << "1,2,3" << "Formato Dati" << "Avere";
    // Description, date, type and both amounts are all bad here. One message about the description
    // shows that the checks stop at the first failure.
    QTest::newRow("first failure only") << "" << "xx" << 0 << "abc" << "abc" << "Campo Omesso" << "Descrizione";
    QTest::newRow("empty debit accepted") << " Incasso " << "15/03/2026" << 1 << "" << "12,30" << "" << "";
    // A movement may carry a debit and a credit at once. Neither side excludes the other.
    QTest::newRow("both sides") << "Giroconto" << "15/03/2026" << 2 << "5" << "5" << "" << "";
}

void tst_MovimentiCassa::saveChecks()
{
    QFETCH(QString, description);
    QFETCH(QString, date);
    QFETCH(int, type);
    QFETCH(QString, debit);
    QFETCH(QString, credit);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    QVERIFY(open());
    click("Nuovo");
    // Operation is 1 while a new movement is typed, 2 during an edit and 0 while browsing.
    QCOMPARE(m_form->Operation(), 1);
    QCOMPARE(line("txtData")->text(), QStringLiteral("15/03/2026")); // a new movement is dated today
    // A window that the platform has not activated has no focus widget, so null is accepted as
    // well.
    QVERIFY(QApplication::focusWidget() == combo("cmbNominativo") || !QApplication::focusWidget());
    line("txtDescrizione")->setText(description);
    line("txtData")->setText(date);
    combo("cmbTipoPagamento")->setCurrentIndex(fnIndexOfItemData(combo("cmbTipoPagamento"), type));
    line("txtDare")->setText(debit);
    line("txtAvere")->setText(credit);
    combo("cmbNominativo")->setCurrentIndex(fnIndexOfItemData(combo("cmbNominativo"), 2));
    const int before = m_fixture->db().scalar("SELECT COUNT(*) FROM [tblMovimentiCassa]").toInt();
    // This answer is for the confirmation, which comes after the checks. In the refused rows the
    // single box is the refusal, and the confirmation is not reached.
    m_boxes->enqueue(ui::AnswerYes);
    click("Salva");
    if (!message.isEmpty()) {
        QCOMPARE(m_boxes->count(), 1);
        QCOMPARE(m_boxes->last().text, fnMessageText(message));
        QCOMPARE(m_boxes->last().title, "[ " + detail + " ]");
        // A refused save leaves the window in the new movement, so the user can correct the field.
        QCOMPARE(m_form->Operation(), 1);
        QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblMovimentiCassa]").toInt(), before);
        return;
    }
    QCOMPARE(m_boxes->last().title, QStringLiteral("Salva"));
    QCOMPARE(m_form->Operation(), 0);
    ResultSet rs;
    // The seeded movements have the keys 1 to 5, so the new one gets 6.
    QVERIFY(m_fixture->db().query("SELECT * FROM [tblMovimentiCassa] WHERE [IDMovimentoCassa] = 6", rs));
    QCOMPARE(rs.rows.size(), 1);
    QCOMPARE(rs.value(0, "sDescrizione").toString(), description.trimmed());
    QCOMPARE(rs.value(0, "dtData").toDate(), Today);
    QCOMPARE(rs.value(0, "IDTipoPagamento").toInt(), type);
    QCOMPARE(rs.value(0, "IDAnagrafica").toInt(), 2);
    // An empty debit has to reach the table as NULL. A stored 0 would turn an empty sum into a
    // written zero.
    QCOMPARE(rs.value(0, "dDare").isNull(), debit.isEmpty());
    QCOMPARE(rs.value(0, "dAvere").toDouble(), values::parseAmount(credit));
    // A movement typed by hand belongs to no fiscal document, which is stored as key 0.
    QCOMPARE(rs.value(0, "IDDocumentoFiscale").toInt(), 0);
    // Listed, current, and counted in the totals.
    QVERIFY(listed().contains(description.trimmed()));
    QCOMPARE(shownDescription(), description.trimmed());
    // With a credit of "12,30" the total becomes 150,5 + 12,3 = 162,8.
    QCOMPARE(amount("txtTotaleAvere"), 150.5 + values::parseAmount(credit));
    QCOMPARE(amount("txtTotaleDare"), 30 + values::parseAmount(debit));
}

// A movement typed in the cash book carries the collaborator chosen, as the statistics read it.
void tst_MovimentiCassa::typedMovementCarriesItsCollaborator()
{
    QVERIFY(m_fixture->db().execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome]) "
                                    "VALUES (30, 4, 'Bianchi', 'Anna')"));
    QVERIFY(open());
    m_form->fnCallFindRecord(1);
    click("Modifica");
    QComboBox *collaborators = combo("cmbCollaboratore");
    QVERIFY(collaborators);
    QVERIFY(fnIndexOfItemData(collaborators, 30) > 0);
    collaborators->setCurrentIndex(fnIndexOfItemData(collaborators, 30));
    m_boxes->enqueue(ui::AnswerYes);
    click("Salva");
    QCOMPARE(m_form->Operation(), 0);
    QCOMPARE(m_fixture->db().scalar("SELECT [IDUtente] FROM [tblMovimentiCassa] WHERE [IDMovimentoCassa] = 1").toInt(), 30);
}

void tst_MovimentiCassa::savedMovementOutsideThePeriodLeavesTheList()
{
    QVERIFY(open());
    // Selects by key and not by row: movement 1, "Visita", is the last of the three rows.
    m_form->fnCallFindRecord(1);
    QCOMPARE(shownDescription(), QStringLiteral("Visita"));
    click("Modifica");
    QCOMPARE(m_form->Operation(), 2);
    line("txtData")->setText("10/03/2026");
    m_boxes->enqueue(ui::AnswerYes);
    click("Salva");
    QCOMPARE(m_form->Operation(), 0);
    QCOMPARE(m_fixture->db().scalar("SELECT [dtData] FROM [tblMovimentiCassa] WHERE [IDMovimentoCassa] = 1").toDate(),
             QDate(2026, 3, 10));
    // The 10th lies outside the period from the 15th to the 15th, so the relisting after the save
    // drops the movement.
    QCOMPARE(listed(), (QStringList{"Assegno ricevuto", "Cancelleria"}));
    // The saved movement can no longer be current, so the first row takes its place. The totals
    // lose its 100: 150,5 - 100 = 50,5, and 50,5 - 30 = 20,5.
    QCOMPARE(shownDescription(), QStringLiteral("Assegno ricevuto"));
    QCOMPARE(amount("txtTotaleAvere"), 50.5);
    QCOMPARE(amount("txtSituazione"), 20.5);
}

void tst_MovimentiCassa::periodTyped_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("refused");
    QTest::newRow("start, whole") << "txtDal" << "14/03/2026" << "14/03/2026" << Today.addDays(-1) << Today << false;
    QTest::newRow("start, short") << "txtDal" << "1/3/26" << "01/03/2026" << QDate(2026, 3, 1) << Today << false;
    QTest::newRow("end") << "txtAl" << "16/03/2026" << "16/03/2026" << Today << Today.addDays(1) << false;
    QTest::newRow("no date") << "txtAl" << "31/02/2026" << "15/03/2026" << Today << Today << true;
}

// The period is typed: Enter (or leaving the field) takes the day and lists again; a text that is no
// date is refused and the period stays.
void tst_MovimentiCassa::periodTyped()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, refused);
    QVERIFY(open());
    QLineEdit *edit = line(field.toLatin1().constData());
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(m_form->filter().from, from);
    QCOMPARE(m_form->filter().to, to);
    QCOMPARE(m_boxes->count(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(m_boxes->last().title, QStringLiteral("[ al ]"));
    // Yesterday's movement, today's three, tomorrow's.
    const int expected = (from < Today ? 1 : 0) + 3 + (to > Today ? 1 : 0);
    QCOMPARE(listed().size(), expected);
}

void tst_MovimentiCassa::locksFollowTheState()
{
    QVERIFY(open());
    auto *dal = m_form->findChild<ImageButton *>("imgBtnDal");
    auto *al = m_form->findChild<ImageButton *>("imgBtnAl");
    auto *day = m_form->findChild<ImageButton *>("imgBtnData");
    QVERIFY(dal && al && day);
    struct State { bool browse; };
    auto check = [&](bool browse) {
        QCOMPARE(dal->isEnabled(), browse);
        QCOMPARE(line("txtDal")->isReadOnly(), !browse);
        QCOMPARE(line("txtAl")->isReadOnly(), !browse);
        QCOMPARE(al->isEnabled(), browse);
        QCOMPARE(combo("cmbSelTipoPagamento")->isEnabled(), browse);
        QCOMPARE(day->isEnabled(), !browse);
        QCOMPARE(m_form->grid()->isEnabled(), browse);
        QCOMPARE(line("txtDescrizione")->isReadOnly(), browse);
        QCOMPARE(combo("cmbNominativo")->isEnabled(), !browse);
        QCOMPARE(m_form->button("Chiudi")->isEnabled(), browse);
        QCOMPARE(m_form->button("Salva")->isEnabled(), !browse);
        QCOMPARE(m_form->button("Stampa")->isEnabled(), browse);
    };
    check(true);
    click("Modifica");
    check(false);
    m_boxes->enqueue(ui::AnswerYes);
    click("Annulla");
    QCOMPARE(m_boxes->last().title, QStringLiteral("Annulla"));
    check(true);
    click("Nuovo");
    check(false);
}

// A final save in the document window writes its movement in its own transaction and then asks the open
// cash book to follow: the new movement is listed and made current when the period holds its date; an
// edit in progress is left alone, and the list catches up when it ends.
void tst_MovimentiCassa::followsAFinalSaveWrittenElsewhere()
{
    QVERIFY(open());
    // Plays the part of the document window: it writes through writeCashMovement, not through the
    // open form.
    auto finalSave = [this](const QDate &date, const QString &description, double due) {
        accounting::CashMovement m;
        m.date = date;
        m.description = description;
        m.personKey = 1;
        m.paymentTypeKey = 1;
        m.credit = due;
        m.documentKey = 9;
        Connection &db = m_fixture->db();
        Transaction tx(db);
        QVERIFY(accounting::writeCashMovement(db, m));
        // The commit comes before the request, so that the movement is already in the archive when
        // the cash book lists again.
        QVERIFY(tx.commit());
        NotificationHub::instance().requestCashBookMove(date);
    };
    finalSave(Today, "Fattura n. 1 [15/03/2026]", 200);
    QCOMPARE(listed(), (QStringList{"Assegno ricevuto", "Cancelleria", "Fattura n. 1 [15/03/2026]", "Visita"}));
    QCOMPARE(shownDescription(), QStringLiteral("Fattura n. 1 [15/03/2026]"));
    // Key 6 follows the five seeded movements. The window has moved to it from "Assegno ricevuto".
    QCOMPARE(m_form->dcMain.value("IDMovimentoCassa").toInt(), 6);
    QCOMPARE(amount("txtTotaleAvere"), 350.5);

    // Another day: the period shown does not hold it, nothing moves.
    m_form->fnCallFindRecord(1);
    finalSave(Today.addDays(10), "Fattura n. 2 [25/03/2026]", 10);
    QCOMPARE(listed().size(), 4);
    QCOMPARE(shownDescription(), QStringLiteral("Visita"));

    // While a movement is being typed the edit is not disturbed.
    click("Nuovo");
    line("txtDescrizione")->setText("In corso");
    finalSave(Today, "Fattura n. 3 [15/03/2026]", 5);
    QCOMPARE(m_form->Operation(), 1);
    QCOMPARE(shownDescription(), QStringLiteral("In corso"));
    m_boxes->enqueue(ui::AnswerYes);
    click("Annulla");
    // The relisting may come after the click has returned, so the check is repeated until it holds
    // or times out.
    QTRY_VERIFY(listed().contains("Fattura n. 3 [15/03/2026]"));
    // 350,5 + 5. The 10 of the second invoice falls on the 25th and stays outside the period.
    QCOMPARE(amount("txtTotaleAvere"), 355.5);
}

void tst_MovimentiCassa::deleteRelistsAndTotals()
{
    QVERIFY(open());
    m_form->fnCallFindRecord(2);
    QCOMPARE(shownDescription(), QStringLiteral("Cancelleria"));
    m_boxes->enqueue(ui::AnswerNo);
    click("Elimina");
    QCOMPARE(m_boxes->last().title, QStringLiteral("Elimina"));
    // After a No the movement is still listed.
    QCOMPARE(listed().size(), 3);
    m_boxes->enqueue(ui::AnswerYes);
    click("Elimina");
    QCOMPARE(listed(), (QStringList{"Assegno ricevuto", "Visita"}));
    // The deleted movement held today's one debit, so the sum is empty again and the balance
    // equals the credit of 150,5.
    QCOMPARE(line("txtTotaleDare")->text(), QString());
    QCOMPARE(amount("txtSituazione"), 150.5);
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblMovimentiCassa] WHERE [IDMovimentoCassa] = 2").toInt(), 0);
}

void tst_MovimentiCassa::printOfTheListedMovements()
{
    const QString shipped = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/REPORT/");
    const QString report = m_fixture->folder() + QStringLiteral("/REPORT/");
    QDir(m_fixture->folder()).mkpath(QStringLiteral("REPORT/parti"));
    QVERIFY(QFile::copy(shipped + "movimenti_cassa.lst", report + "movimenti_cassa.lst"));
    // The shared parts are copied next to the template, so that the print runs from the test
    // archive's own folder.
    for (const QString &file : QDir(shipped + "parti").entryList(QDir::Files))
        QVERIFY(QFile::copy(shipped + "parti/" + file, report + "parti/" + file));
    const QString pdf = m_fixture->folder() + "/cassa.pdf";
    QStringList templates;
    // Takes the place of the preview window: it notes the template, keeps the rows handed to the
    // print and writes the PDF instead of showing it.
    reports::setPreviewHandler([&](reports::ReportEngine &engine, const QString &file, QWidget *) {
        templates << QFileInfo(file).fileName();
        reporttest::keepPrintedRows();
        return engine.exportPdf(pdf);
    });
    // The handler is global and refers to local variables of this test. The guard removes it on
    // every way out, including the early return of a failed comparison.
    const auto restore = qScopeGuard([] { reports::setPreviewHandler({}); });

    QVERIFY(open());
    m_form->fnSetFilter(Today.addDays(-1), Today, 0);
    // Picks a movement that is not the first, so that the check after the print can tell whether
    // the selection came back.
    m_form->fnCallFindRecord(2);
    click("Stampa");
    QCOMPARE(templates, QStringList{"movimenti_cassa.lst"});
    const auto rows = reporttest::printedRows(reports::printtable::MovimentiCassa);
    // The period ends today, so four of the five movements are printed and "Domani" is left out.
    QCOMPARE(rows.size(), 4);
    QStringList order;
    for (const auto &r : rows)
        order << r.value("Descrizione").toString();
    QCOMPARE(order, (QStringList{"Ieri", "Assegno ricevuto", "Cancelleria", "Visita"}));
    QCOMPARE(rows[1].value("Anagrafica").toString(), QStringLiteral("Rossi Mario"));
    QCOMPARE(rows[1].value("Codice").toInt(), 3);
    QCOMPARE(rows[1].value("Avere").toDouble(), 50.5);
    QCOMPARE(rows[0].value("Anagrafica").toString(), QString());
    const auto header = reporttest::printedRows(reports::printtable::Azienda);
    QCOMPARE(header.size(), 1);
    QCOMPARE(header[0].value("numField1").toDouble(), 37.0);
    QCOMPARE(header[0].value("numField2").toDouble(), 150.5);
    // The three number fields carry debit, credit and balance: 37, 150,5 and 150,5 - 37 = 113,5.
    // The two date fields carry the period.
    QCOMPARE(header[0].value("numField3").toDouble(), 113.5);
    QCOMPARE(header[0].value("dtField1").toDate(), Today.addDays(-1));
    QCOMPARE(header[0].value("dtField2").toDate(), Today);
    // Back on the movement shown before.
    QCOMPARE(shownDescription(), QStringLiteral("Cancelleria"));

    const QString text = reporttest::pdfText(pdf);
    for (const char *expected : {"Movimenti di cassa", "14/03/2026", "15/03/2026", "Assegno ricevuto", "Rossi Mario",
                                 "Cancelleria", "50,50", "150,50", "113,50", "37,00"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + "\n" + text));
}

// The grid and the totals show amounts as the practice reads them: two decimals, thousands separated.
void tst_MovimentiCassa::amountsShownAsAmounts()
{
    add(6, Today, "Impianto", 1, QVariant(), 1200);
    add(7, Today, "Zzz rimborso", 1, 8.5, 1234567.891);
    QVERIFY(open());
    QAbstractItemModel *grid = m_form->grid()->model();
    QHash<QString, QStringList> shown;
    for (int r = 0; r < grid->rowCount(); ++r)
        shown.insert(grid->index(r, 1).data().toString(), {grid->index(r, 2).data().toString(), grid->index(r, 3).data().toString()});
    QCOMPARE(shown.value("Impianto"), (QStringList{QString(), "1.200,00"}));
    QCOMPARE(shown.value("Zzz rimborso"), (QStringList{"8,50", "1.234.567,89"}));
    QCOMPARE(shown.value("Visita"), (QStringList{QString(), "100,00"}));
    QCOMPARE(line("txtTotaleDare")->text(), QStringLiteral("38,50"));
    QCOMPARE(line("txtTotaleAvere")->text(), QStringLiteral("1.235.918,39"));
    QCOMPARE(line("txtSituazione")->text(), QStringLiteral("1.235.879,89"));
}

QTEST_MAIN(tst_MovimentiCassa)
#include "tst_movimenticassa.moc"
