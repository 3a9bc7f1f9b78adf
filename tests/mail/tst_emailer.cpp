// The mailer window: the checks of Salva, the message saved with its recipients in one transaction (each
// step broken at every statement), the recipients shown in order without people no longer in the
// registry, and sending the message shown to a real SMTP server (aiosmtpd) with and without its
// attachment, a failed sending leaving the stored message as it was.

#include "archive/ArchiveFixture.h"
#include "archive/ArchiveSnapshot.h"
#include "archive/testing/FaultyConnection.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "mail/MailSettings.h"
#include "mail/SmtpTestServer.h"
#include "mail/ui/frmEMailer.h"
#include "core/Messages.h"
#include "ui/forms/ImageButton.h"
#include "ui/pickers/frmInserisci.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Rows = QList<QVariantList>;
// The tables a step of the mailer may change. They are compared as a whole before and after a
// step, and faultAtEveryStatement empties them between its rounds; the registry, tblAnagrafiche,
// is handled apart because the mailer only reads it here.
const QStringList Tables{"tblEMail", "tblDestinatari"};

} // namespace

// Each test gets its own archive with the rows of seed(), opens the window on message 1 through
// openForm() and works it with real clicks. What the window wrote is read back through the
// fixture's connection, not through the window. Message boxes are answered by m_boxes, so an
// answer has to be queued, or a responder set, before the click that asks for it. Tests that send
// call useServer() before openForm().
class tst_EMailer : public QObject
{
    Q_OBJECT

private slots:
    // Set once for the whole run, so that what goes by the default locale, such as day/month/year
    // dates, does not depend on the machine's own settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void init();
    void cleanup();

    void saveChecks_data();
    void saveChecks();
    void recipientsSavedInOrder();
    void recipientsPickedByCategory();
    void faultAtEveryStatement_data();
    void faultAtEveryStatement();
    void sendShownMessage_data();
    void sendShownMessage();
    void sendWithLogin_data();
    void sendWithLogin();
    void failedSendingKeepsTheMessage();
    void senderWithoutAtSign();
    void logTextsFromTheLanguageFile();

private:
    void seed();
    // With faulty set, the window works through m_faulty and a test can make a chosen statement
    // fail.
    std::unique_ptr<frmEMailer> openForm(bool faulty = false);
    // Nuovo with subject, date, body and the given recipients (not saved).
    void compose(frmEMailer &form, const QString &date, const QString &subject, const QString &body, const QList<int> &people);
    void useServer(quint16 port);
    Rows tableRows(const QString &table);
    QHash<QString, Rows> archiveRows();
    static QLineEdit *line(frmEMailer &form, const char *name) { return qobject_cast<QLineEdit *>(form.fieldControl(QString::fromLatin1(name))); }
    static QPlainTextEdit *memo(frmEMailer &form, const char *name)
    {
        return qobject_cast<QPlainTextEdit *>(form.fieldControl(QString::fromLatin1(name)));
    }
    static void click(frmEMailer &form, const char *name) { QTest::mouseClick(form.button(QString::fromLatin1(name)), Qt::LeftButton); }
    static QStringList logLines(frmEMailer &form)
    {
        QStringList lines;
        for (int i = 0; i < form.logList()->count(); ++i)
            lines << form.logList()->item(i)->text();
        return lines;
    }
    // Invia, then waits until the sending ends.
    static void send(frmEMailer &form)
    {
        // The spy has to exist before the click, or a sending that ends during the click would go
        // unnoticed.
        QSignalSpy done(&form.session(), &mail::SmtpSession::finished);
        click(form, "Invia");
        // When the signal has already come, wait() would look for a further one and run out its 30
        // seconds.
        if (done.isEmpty())
            QVERIFY(done.wait(30000));
    }

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    // Shared with the window's dcMain: the window runs its statements through it while the test
    // arms and disarms it. Empty unless openForm(true) was called.
    std::shared_ptr<FaultyConnection> m_faulty;
};

void tst_EMailer::init()
{
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    // AppSettings is shared by the whole program, so these values are set again for each test;
    // senderWithoutAtSign, for one, leaves a changed MailAddress behind.
    AppSettings.MailHeader = QStringLiteral("Studio Dentistico Aurora");
    AppSettings.MailAddress = QStringLiteral("studio@example.it");
    AppSettings.SmtpServer = QStringLiteral("127.0.0.1");
    seed();
}

void tst_EMailer::cleanup()
{
    // Released in the reverse order of their making: the wrapper stands on a connection to the
    // archive, so it goes before the fixture.
    m_faulty.reset();
    m_boxes.reset();
    m_fixture.reset();
}

// Three patients with an address; message 1 to people 2 and 1.
void tst_EMailer::seed()
{
    Connection &c = m_fixture->db();
    // Bianchi has no first name, which shows how the window and the picker join the two parts of a
    // name when one is empty.
    const QList<QVariantList> people{{1, "Rossi", "Mario", "mario.rossi@example.it"},
                                     {2, "Bianchi", "", "bianchi@example.it"},
                                     {3, "Verdi", "Luca", "luca.verdi@example.com"}};
    for (const QVariantList &p : people)
        QVERIFY(c.execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome], [sEMail]) "
                          "VALUES (?, 1, ?, ?, ?)",
                          p));
    QVERIFY(c.execute("INSERT INTO [tblEMail] ([IDEMail], [dtData], [sOggetto], [sAllegato], [sCorpo]) VALUES "
                      "(1, #11/02/2026#, 'Richiamo', '', 'Gentile paziente, la aspettiamo.')"));
    // Recipient row 1 is person 2 and row 2 is person 1, so showing them by person number instead
    // of by entry would give the wrong text.
    QVERIFY(c.execute("INSERT INTO [tblDestinatari] ([IDDestinatario], [IDEMail], [IDAnagrafica]) VALUES (1, 1, 2), (2, 1, 1)"));
}

std::unique_ptr<frmEMailer> tst_EMailer::openForm(bool faulty)
{
    auto form = std::make_unique<frmEMailer>();
    form->fnInit();
    if (faulty) {
        // fnInit() has to come first, because the wrapper is built around the connection the
        // window then has. After the exchange, refresh() makes dcMain load again through the
        // wrapper.
        m_faulty = std::make_shared<FaultyConnection>(form->dcMain.connection());
        form->dcMain.setConnection(m_faulty);
        form->dcMain.refresh();
    }
    // Leaves the seeded message on screen; tests that begin with Modifica, Elimina or Invia act on
    // this one.
    form->fnCallFindRecord(1);
    form->resize(900, 700);
    form->show();
    return form;
}

void tst_EMailer::compose(frmEMailer &form, const QString &date, const QString &subject, const QString &body,
                          const QList<int> &people)
{
    click(form, "Nuovo");
    // Operation() is 1 while a new message is being typed and 0 when nothing is being edited, so
    // later checks read 0 as saved and 1 as still open.
    QCOMPARE(form.Operation(), 1);
    // The window was showing message 1 with two recipients; they must not pass to the new message.
    QVERIFY(form.recipients().isEmpty());
    line(form, "txtData")->setText(date);
    line(form, "txtOggetto")->setText(subject);
    memo(form, "txtCorpo")->setPlainText(body);
    for (const int p : people)
        QVERIFY(form.fnAddRecipient(p));
}

void tst_EMailer::useServer(quint16 port)
{
    fnWriteIni(QStringLiteral("EMAIL"), QStringLiteral("Porta"), QString::number(port), AppSettings.IniFile);
    // STARTTLS is on even for servers started without a certificate; sendShownMessage expects the
    // message to get through there too.
    fnWriteIni(QStringLiteral("EMAIL"), QStringLiteral("STARTTLS"), QStringLiteral("1"), AppSettings.IniFile);
    // The mail settings in use are those remembered at start, so values written to the file count
    // only after this call. Any other key a test needs, such as Utente, has to be written before
    // it.
    mail::MailSettings::remember(AppSettings.IniFile);
}

Rows tst_EMailer::tableRows(const QString &table)
{
    return archivetest::tableRows(m_fixture->db(), table);
}

QHash<QString, Rows> tst_EMailer::archiveRows()
{
    return archivetest::archiveRows(m_fixture->db(), Tables);
}

void tst_EMailer::saveChecks_data()
{
    // Each refused row has one wrong value among good ones, so the box that appears can only come
    // from the check named by the row.
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("withRecipients");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("detail");
    // Well formed, but February has no day 31: the check has to look at the calendar and not just
    // at the pattern.
    QTest::newRow("not a date") << "31/02/2026" << "Oggetto" << "Testo" << true << msg::FormatoDati << "Data";
    QTest::newRow("no subject") << "01/12/2026" << "  " << "Testo" << true << msg::CampoOmesso << "Oggetto";
    QTest::newRow("no recipients") << "01/12/2026" << "Oggetto" << "Testo" << false << msg::CampoOmesso << "Destinatari";
    QTest::newRow("no text") << "01/12/2026" << "Oggetto" << " \n " << true << msg::CampoOmesso << "Corpo del messaggio";
    // The one row that is saved: the empty date becomes today's and the subject loses its outer
    // spaces, which is what the test looks for in message 2.
    QTest::newRow("no date: today") << "" << " Oggetto " << "Testo" << true << "" << "";
}

void tst_EMailer::saveChecks()
{
    QFETCH(QString, date);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(bool, withRecipients);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    auto form = openForm();
    compose(*form, date, subject, body, withRecipients ? QList<int>{3} : QList<int>{});
    // Drops whatever boxes came up while composing, so that the count below concerns Salva alone.
    m_boxes->clear();
    // Meant for the confirmation of the row that is saved. In the refused rows the count of 1
    // shows that the refusal was the only box and no confirmation was asked.
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    if (message.isEmpty()) {
        QCOMPARE(form->Operation(), 0);
        // The seed holds message 1 only, so the new one gets number 2.
        QCOMPARE(m_fixture->db().scalar("SELECT [dtData] FROM [tblEMail] WHERE [IDEMail] = 2").toDate(), QDate::currentDate());
        QCOMPARE(m_fixture->db().scalar("SELECT [sOggetto] FROM [tblEMail] WHERE [IDEMail] = 2").toString(), QStringLiteral("Oggetto"));
        return;
    }
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(message));
    QVERIFY2(m_boxes->last().title.contains(detail), qPrintable(m_boxes->last().title));
    // After a refusal the new message is still open for correction, and the table holds just the
    // seeded row.
    QCOMPARE(form->Operation(), 1);
    QCOMPARE(tableRows("tblEMail").size(), 1);
}

// Recipients are written in the order added, shown as "Surname Name <address>" joined by "; ", read back
// in that order, and a person removed from the registry is left out.
void tst_EMailer::recipientsSavedInOrder()
{
    auto form = openForm();
    QCOMPARE(form->recipientBox()->text(), QStringLiteral("Bianchi <bianchi@example.it>; Rossi Mario <mario.rossi@example.it>"));
    // The order 3, 1, 2 gives Verdi, Rossi, Bianchi, which is neither the order of the numbers nor
    // that of the surnames; only keeping the order of entry passes.
    compose(*form, "02/12/2026", "Promemoria", "Testo", {3, 1, 2});
    // Nobody in the registry has number 99, so the call returns false and the list stays at three.
    QVERIFY(!form->fnAddRecipient(99));
    QCOMPARE(form->recipientList()->count(), 3);
    // The data of each list item is the person's number, so the first one added is found at the
    // top.
    QCOMPARE(form->recipientList()->itemData(0).toInt(), 3);
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblDestinatari] WHERE [IDEMail] = 2").toInt(), 3);

    // A second window has nothing in memory from the first, so its recipients can only come from
    // the archive.
    auto reopened = openForm();
    reopened->fnCallFindRecord(2);
    const QString all = QStringLiteral("Verdi Luca <luca.verdi@example.com>; Rossi Mario <mario.rossi@example.it>; "
                                       "Bianchi <bianchi@example.it>");
    QCOMPARE(reopened->recipientBox()->text(), all);
    QVERIFY(m_fixture->db().execute("DELETE FROM [tblAnagrafiche] WHERE [IDAnagrafica] = 1"));
    // Going to message 1 and back makes the window load the recipients of message 2 again, now
    // that person 1 is gone.
    reopened->fnCallFindRecord(1);
    reopened->fnCallFindRecord(2);
    QCOMPARE(reopened->recipientBox()->text(),
             QStringLiteral("Verdi Luca <luca.verdi@example.com>; Bianchi <bianchi@example.it>"));

    // Annulla of an edit shows the stored recipients again.
    click(*reopened, "Modifica");
    // The edit leaves Bianchi alone in the list, unlike the stored pair, so that Annulla has
    // something visible to undo.
    reopened->recipientList()->clear();
    QVERIFY(reopened->fnAddRecipient(2));
    m_boxes->enqueue(ui::AnswerYes);
    click(*reopened, "Annulla");
    QCOMPARE(reopened->recipientBox()->text(),
             QStringLiteral("Verdi Luca <luca.verdi@example.com>; Bianchi <bianchi@example.it>"));

    // Elimina takes the recipients with the message.
    m_boxes->enqueue(ui::AnswerYes);
    click(*reopened, "Elimina");
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblEMail] WHERE [IDEMail] = 2").toInt(), 0);
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblDestinatari] WHERE [IDEMail] = 2").toInt(), 0);
    // The two rows left are those of message 1. Its row for the deleted person 1 is still among
    // them: a person gone from the registry is left out when shown, while the row stays.
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblDestinatari]").toInt(), 2);
}

// The recipients button opens the multiple choice of the registry's people, filtered by category, with
// the message's recipients checked; its OK replaces them with the people checked, in the list's order.
void tst_EMailer::recipientsPickedByCategory()
{
    // Neri is in category 4 and the seeded people in category 1, so the filter has somebody to
    // leave out.
    QVERIFY(m_fixture->db().execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome], [sEMail]) "
                                    "VALUES (4, 4, 'Neri', 'Paolo', 'neri@example.it')"));
    auto form = openForm();
    click(*form, "Modifica");
    auto *button = form->findChild<ImageButton *>(QStringLiteral("imgBtnDestinatari"));
    QVERIFY(button && button->isEnabled());
    QStringList shown;
    QStringList checked;
    // The picker is modal and the click that opens it returns only when it closes. The steps that
    // work it are therefore queued first and run inside the picker's own event loop; the locals
    // they capture are still alive then.
    QTimer::singleShot(0, this, [&] {
        auto *picker = qobject_cast<frmInserisci *>(QApplication::activeModalWidget());
        QVERIFY(picker);
        auto *filter = picker->findChild<QComboBox *>(QStringLiteral("cmbSelezione"));
        filter->setCurrentIndex(filter->findData(1)); // patients
        auto *list = picker->findChild<QListWidget *>(QStringLiteral("lstMain"));
        for (int i = 0; i < list->count(); ++i) {
            shown << list->item(i)->text();
            // The state has to be read before the item is checked below, or every person would
            // look like a recipient of the message.
            if (list->item(i)->checkState() == Qt::Checked)
                checked << list->item(i)->text();
            list->item(i)->setCheckState(Qt::Checked);
        }
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // The two spaces in "Bianchi  [2]" come from the empty first name; the recipients' text,
    // checked below, has a single one.
    QCOMPARE(shown, (QStringList{"Bianchi  [2]", "Rossi Mario [1]", "Verdi Luca [3]"}));
    QCOMPARE(checked, (QStringList{"Bianchi  [2]", "Rossi Mario [1]"}));
    QCOMPARE(form->recipientBox()->text(), QStringLiteral("Bianchi <bianchi@example.it>; Rossi Mario <mario.rossi@example.it>; "
                                                          "Verdi Luca <luca.verdi@example.com>"));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    // Message 1 is the only message, so three rows in all mean that the two old recipients were
    // replaced; adding to them would have given five.
    QCOMPARE(tableRows("tblDestinatari").size(), 3);
}

void tst_EMailer::faultAtEveryStatement_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("new message") << "new";
    QTest::newRow("message edited") << "edit";
    QTest::newRow("message deleted") << "delete";
}

// The save and the delete broken at each statement of their transaction leave both tables as they were
// and the window in its state; the first statement past the commit finds the step done.
void tst_EMailer::faultAtEveryStatement()
{
    QFETCH(QString, step);
    // The state every round starts from. Each round ends by building the same rows again, so this
    // one copy serves for all comparisons.
    const auto seeded = archiveRows();
    // The broken statements are expected to log warnings, round after round; the guard brings the
    // logging back even when a check leaves the test early.
    QLoggingCategory::setFilterRules(QStringLiteral("clinora.*.warning=false"));
    const auto restoreLog = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    int committedAt = 0;
    // Round n breaks statement n, and the loop ends with the first round that changes the archive.
    // If that round is 8, statements 1 to 7 were each broken without leaving a trace. The limit of
    // 40 keeps a step that never commits from looping forever.
    for (int n = 1; n <= 40 && !committedAt; ++n) {
        auto form = openForm(true);
        if (step == "new") {
            compose(*form, "03/12/2026", "Nuovo", "Testo", {1, 2, 3});
        } else if (step == "edit") {
            click(*form, "Modifica");
            line(*form, "txtOggetto")->setText(QStringLiteral("Richiamo cambiato"));
            // The recipients go from 2, 1 to 3, 1, so the edit touches both tables and not just
            // the subject.
            form->recipientList()->clear();
            QVERIFY(form->fnAddRecipient(3));
            QVERIFY(form->fnAddRecipient(1));
        }
        const int operation = form->Operation();
        m_boxes->clear();
        m_boxes->setResponder([&, n](const ui::MessageRequest &request) {
            // Opening the window and composing run statements too. Arming only when the
            // confirmation appears makes n = 1 the first statement after the Yes.
            if (request.text == fnMessageText(msg::Confermi)) // the fault counts from the answer on
                m_faulty->arm(n);
            return int(ui::AnswerYes);
        });
        click(*form, step == "delete" ? "Elimina" : "Salva");
        m_boxes->setResponder({});
        const bool fired = m_faulty->fired();
        // In the last round the fault may still be waiting; disarmed here, it cannot strike
        // statements the window runs after the step.
        m_faulty->disarm();
        const QString where = QStringLiteral("%1, statement %2").arg(step).arg(n);
        // The archive is compared through the fixture's own connection, so what counts is what was
        // written, whatever the window reports.
        if (archiveRows() != seeded) {
            committedAt = n;
            // At least three earlier rounds must have failed and been undone, otherwise the step
            // was hardly tested.
            QVERIFY2(n > 3, qPrintable(where));
            QCOMPARE(form->Operation(), 0);
            if (step != "delete")
                QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblDestinatari] WHERE [IDEMail] = ?",
                                                {step == "new" ? 2 : 1}).toInt(),
                         step == "new" ? 3 : 2);
        } else {
            // Unchanged tables prove an undone step only if the fault struck; without it the click
            // would simply have done nothing.
            QVERIFY2(fired, qPrintable(where));
            QCOMPARE(m_boxes->last().text, fnMessageText(msg::NonRiuscita));
            QCOMPARE(form->Operation(), operation);
            if (step != "delete") // the typed message and its recipients are kept for another try
                QCOMPARE(form->recipients().size(), step == "new" ? 3 : 2);
        }
        // The window is closed before its rows are taken away. The registry has to be emptied as
        // well, because seed() inserts people 1 to 3 under the same numbers.
        form.reset();
        for (const QString &t : Tables)
            QVERIFY(m_fixture->db().execute(QStringLiteral("DELETE FROM [%1]").arg(t)));
        QVERIFY(m_fixture->db().execute("DELETE FROM [tblAnagrafiche]"));
        seed();
    }
    // Also fails when 40 rounds were not enough to reach the commit.
    QVERIFY(committedAt > 0);
}

void tst_EMailer::sendShownMessage_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("with its PDF") << true;
    QTest::newRow("attachment file missing: sent without") << false;
}

// Invia sends the message shown, as stored, to its recipients; the log shows the dialogue and ends with
// the success text; sending writes nothing to the archive.
void tst_EMailer::sendShownMessage()
{
    QFETCH(bool, fileExists);
    SmtpTestServer server;
    QVERIFY(server.ok());
    useServer(server.port());
    // Line breaks, bytes above 127 and a long run without a break: the attachment comes back equal
    // only if it was encoded for the mail and decoded without loss.
    QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj << /Type /Catalog >> endobj\n";
    pdf += QByteArray(3000, '\x7f') + "\n%%EOF\n";
    const QString path = m_fixture->folder() + QStringLiteral("/referto.pdf");
    if (fileExists) {
        // The file closes at the end of this block, so all its bytes are on disk before the window
        // reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pdf);
    }
    // The path is stored in the message itself, so it is set before the window loads the message
    // and before the copy used for comparison is taken.
    QVERIFY(m_fixture->db().execute("UPDATE [tblEMail] SET [sAllegato] = ? WHERE [IDEMail] = 1", {path}));
    const auto before = archiveRows();

    auto form = openForm();
    QVERIFY(form->button("Invia")->isEnabled());
    send(*form);
    const QStringList log = logLines(*form);
    QCOMPARE(log.last(), QStringLiteral("Operazione effettuata con successo!"));
    QVERIFY(log.contains(QStringLiteral("RCPT TO:<bianchi@example.it>")));
    QVERIFY(form->button("Invia")->isEnabled());
    QVERIFY_SAME_ROWS(archiveRows(), before);

    const auto messages = server.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].info.value("subject").toString(), QStringLiteral("Richiamo"));
    // Only the beginning is compared, which leaves room for a line end after the text.
    QVERIFY(messages[0].body.startsWith(QStringLiteral("Gentile paziente, la aspettiamo.")));
    // A missing file does not stop the sending: the message arrives all the same, without an
    // attachment.
    QCOMPARE(messages[0].hasAttachment, fileExists);
    if (fileExists) {
        // The recipient sees the file's name alone, without the folder it was stored in.
        QCOMPARE(messages[0].info.value("attachmentName").toString(), QStringLiteral("referto.pdf"));
        QCOMPARE(messages[0].attachment, pdf);
    }
}

void tst_EMailer::sendWithLogin_data()
{
    QTest::addColumn<QString>("stored"); // the password kept in the archive
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("the archive's password") << "Segreta!9" << "Operazione effettuata con successo!";
    // The last log line joins the window's own failure text, a colon and the server's answer as
    // received.
    QTest::newRow("a wrong one: the server's refusal") << "vecchia" << "Operazione non riuscita!:535 5.7.8 Authentication credentials invalid";
}

// With a user name in the settings the mailer logs in over STARTTLS with the password kept in the
// archive, and neither the log nor the settings file holds it.
void tst_EMailer::sendWithLogin()
{
    QFETCH(QString, stored);
    QFETCH(QString, lastLine);
    SmtpTestServer::Options options;
    options.tls = true;
    options.auth = QStringLiteral("studio@example.it:Segreta!9");
    SmtpTestServer server(options);
    QVERIFY(server.ok());
    // Written before useServer(), which reads the settings again at its end.
    fnWriteIni(QStringLiteral("EMAIL"), QStringLiteral("Utente"), QStringLiteral("studio@example.it"), AppSettings.IniFile);
    useServer(server.port());
    QVERIFY(mail::fnWriteMailPassword(m_fixture->db(), stored));
    const auto before = archiveRows();
    auto form = openForm();
    // The server's certificate is signed by itself, so no authority vouches for it; the window has
    // to be told to accept it, or the encrypted connection would be refused.
    form->setTrustedCertificates(server.certificates());
    send(*form);
    const QStringList log = logLines(*form);
    QCOMPARE(log.last(), lastLine);
    // The log keeps the command but puts stars in place of the credentials.
    QVERIFY(log.contains(QStringLiteral("AUTH PLAIN ********")));
    QVERIFY(!log.join('\n').contains(stored));
    // The server takes a message only after a good login, so the wrong password has to leave its
    // spool empty.
    QCOMPARE(server.messages().size(), stored == "Segreta!9" ? 1 : 0);
    QVERIFY_SAME_ROWS(archiveRows(), before);
    QFile ini(AppSettings.IniFile);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(!ini.readAll().contains(stored.toUtf8()));
}

// A sending that fails says so in the log; the message stays stored as it was and can be sent again.
void tst_EMailer::failedSendingKeepsTheMessage()
{
    // With nobody listening the connection itself fails, before any SMTP answer.
    useServer(SmtpTestServer::unusedPort());
    const auto before = archiveRows();
    auto form = openForm();
    send(*form);
    const QStringList log = logLines(*form);
    QVERIFY2(log.last().startsWith(QStringLiteral("Operazione non riuscita!:")), qPrintable(log.join('\n')));
    QVERIFY_SAME_ROWS(archiveRows(), before);
    QCOMPARE(form->Operation(), 0);
    QVERIFY(form->button("Invia")->isEnabled());
    // The failure is told in the log alone; no box interrupts the user.
    QCOMPARE(m_boxes->count(), 0);
}

// A sender address without "@" is refused before connecting, with the message of the mail options.
void tst_EMailer::senderWithoutAtSign()
{
    SmtpTestServer server;
    QVERIFY(server.ok());
    useServer(server.port());
    AppSettings.MailAddress = QStringLiteral("studio");
    auto form = openForm();
    // A plain click instead of send(), which would wait for the end of a session that is not
    // expected to start.
    click(*form, "Invia");
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::OpzioniEmail));
    QCOMPARE(m_boxes->last().title, fnMessageText(msg::NonRiuscita));
    QVERIFY(!form->session().isRunning());
    // Gives a sending started by mistake the time to reach the server, so that the empty spool
    // means something.
    QTest::qWait(300);
    QCOMPARE(server.messages().size(), 0);
}

// The reasons the log gives come from the window's section of the language file.
void tst_EMailer::logTextsFromTheLanguageFile()
{
    SmtpTestServer::Options options;
    options.mode = QStringLiteral("silent");
    SmtpTestServer server(options);
    QVERIFY(server.ok());
    useServer(server.port());
    // The folder of the language file may not exist yet, and the entry could not be written
    // without it.
    QDir().mkpath(QFileInfo(AppSettings.LanguageFile).absolutePath());
    // The key is the text to be replaced and the value its replacement, with %1 standing for the
    // seconds waited. It is written before the window is opened.
    fnWriteIni(QStringLiteral("frmEMailer"), QStringLiteral("Nessuna risposta"), QStringLiteral("il server tace da %1 s"),
               AppSettings.LanguageFile);
    auto form = openForm();
    // 1000 ms appear as "1" in the expected line, and stay well below the 30 seconds send() waits.
    form->setTimeoutMs(1000);
    send(*form);
    QCOMPARE(logLines(*form).last(), QStringLiteral("Operazione non riuscita!:il server tace da 1 s"));
}

QTEST_MAIN(tst_EMailer)
#include "tst_emailer.moc"
