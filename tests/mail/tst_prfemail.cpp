// The mail preferences: the refusals of OK, the values written trimmed to the settings file with the
// restart message, the password kept in the archive and nowhere in the settings file, the running
// program keeping the values it started with, and an older archive given the password's column.

#include "archive/ArchiveFixture.h"
#include "archive/SchemaUpdate.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "mail/MailSettings.h"
#include "mail/ui/frmPrfEMail.h"
#include "core/Messages.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Works the preferences dialog through its fields and its OK button, then looks at the two places
// where the values end up: the settings file, read with ini(), and the archive, read with
// fnReadMailPassword. Each test starts with a new archive and a new scripted message service, and
// answers have to be queued before OK is pressed. The last test opens no dialog: it takes the
// password's column away from the table and lets the schema update put it back.
class tst_PrfEMail : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusals_data();
    void refusals();
    void savedTrimmedPasswordInTheArchive();
    void olderArchiveGetsThePasswordColumn();

private:
    std::unique_ptr<frmPrfEMail> open();
    static QLineEdit *field(frmPrfEMail &d, const char *name) { return d.findChild<QLineEdit *>(QString::fromLatin1(name)); }
    static void ok(frmPrfEMail &d) { QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton); }
    static QString ini(const char *key) { return fnReadIni(QStringLiteral("EMAIL"), QString::fromLatin1(key), QStringLiteral("<none>"), AppSettings.IniFile); }

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
};

void tst_PrfEMail::init()
{
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
}

void tst_PrfEMail::cleanup()
{
    m_boxes.reset();
    m_fixture.reset();
}

std::unique_ptr<frmPrfEMail> tst_PrfEMail::open()
{
    auto d = std::make_unique<frmPrfEMail>();
    d->fnInit();
    d->show();
    return d;
}

void tst_PrfEMail::refusals_data()
{
    // Each row spoils one field of an otherwise good form.
    QTest::addColumn<QString>("emptied"); // the field left empty, or "port" for a port out of range
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    QTest::newRow("name") << "txtIntestazione" << msg::CampoOmesso << "Intestazione";
    QTest::newRow("address") << "txtEMail" << msg::CampoOmesso << "Indirizzo di posta elettronica";
    QTest::newRow("server") << "txtSMTPServer" << msg::CampoOmesso << "Server SMTP";
    QTest::newRow("port out of range") << "port" << msg::FormatoDati << "Porta";
}

// Nothing is written, the dialog stays open, the message names the field by its label.
void tst_PrfEMail::refusals()
{
    QFETCH(QString, emptied);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    auto d = open();
    // All the required fields are filled first, so the one spoiled below is the only reason for a
    // refusal.
    field(*d, "txtIntestazione")->setText(QStringLiteral("Studio"));
    field(*d, "txtEMail")->setText(QStringLiteral("studio@example.it"));
    field(*d, "txtSMTPServer")->setText(QStringLiteral("smtp.example.it"));
    // 70000 is a number but lies above 65535, the highest port. In the other rows three spaces
    // take the place of the value, so a field holding only blanks has to count as empty.
    if (emptied == "port")
        field(*d, "txtPorta")->setText(QStringLiteral("70000"));
    else
        field(*d, emptied.toLatin1().constData())->setText(QStringLiteral("   "));
    ok(*d);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, fnMessageText(message));
    QVERIFY2(m_boxes->last().title.contains(detail), qPrintable(m_boxes->last().title));
    QVERIFY(d->isVisible());
    // The address is good in three of the four rows and is still not written: one wrong field
    // holds back the others too.
    QCOMPARE(ini("E-Mail"), QStringLiteral("<none>"));
}

void tst_PrfEMail::savedTrimmedPasswordInTheArchive()
{
    // The old server is put both in the file and in the running program, so that the checks at the
    // end can tell the value in use from the one newly saved.
    fnWriteIni(QStringLiteral("EMAIL"), QStringLiteral("SMTP"), QStringLiteral("vecchio.example.it"), AppSettings.IniFile);
    AppSettings.SmtpServer = QStringLiteral("vecchio.example.it");
    auto d = open();
    QCOMPARE(field(*d, "txtSMTPServer")->text(), QStringLiteral("vecchio.example.it"));
    // No port was written, so the field shows the default of 25.
    QCOMPARE(field(*d, "txtPorta")->text(), QStringLiteral("25"));
    field(*d, "txtIntestazione")->setText(QStringLiteral("  Studio Dentistico Città "));
    field(*d, "txtEMail")->setText(QStringLiteral(" studio@example.it"));
    field(*d, "txtSMTPServer")->setText(QStringLiteral("smtp.example.it  "));
    field(*d, "txtPorta")->setText(QStringLiteral("587"));
    d->findChild<QCheckBox *>(QStringLiteral("chkSTARTTLS"))->setChecked(true);
    field(*d, "txtUtente")->setText(QStringLiteral(" studio@example.it "));
    // It begins with a space, which must survive although the other fields are trimmed. It also
    // has a letter outside ASCII and the characters ; = #, which carry a meaning in settings
    // files.
    const QString password = QStringLiteral(" pà$$ word;=#");
    field(*d, "txtPassword")->setText(password);
    QCOMPARE(field(*d, "txtPassword")->echoMode(), QLineEdit::Password);
    // Answers the confirmation, the first of the two boxes; the restart message follows once the
    // values are saved.
    m_boxes->enqueue(ui::AnswerYes);
    ok(*d);
    QCOMPARE(m_boxes->count(), 2);
    QCOMPARE(m_boxes->requests().at(0).text, fnMessageText(msg::Confermi));
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::Riavviare));
    QVERIFY(!d->isVisible());

    QCOMPARE(ini("Intestazione"), QStringLiteral("Studio Dentistico Città"));
    QCOMPARE(ini("E-Mail"), QStringLiteral("studio@example.it"));
    QCOMPARE(ini("SMTP"), QStringLiteral("smtp.example.it"));
    QCOMPARE(ini("Porta"), QStringLiteral("587"));
    QCOMPARE(ini("STARTTLS"), QStringLiteral("1"));
    QCOMPARE(ini("Utente"), QStringLiteral("studio@example.it"));
    // The password, as typed, is in the (encrypted) archive only.
    QCOMPARE(mail::fnReadMailPassword(m_fixture->db()), password);
    QFile file(AppSettings.IniFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only the ASCII end of the password is searched for, so the check does not depend on how the
    // file would encode the accented letter.
    QVERIFY(!file.readAll().contains("word;=#"));
    // The running program keeps what it started with.
    QCOMPARE(mail::MailSettings::atStart().server, QStringLiteral("vecchio.example.it"));
    QCOMPARE(mail::MailSettings::atStart().port, 25);

    // Opened again, the password is there, hidden; without a user name none is kept.
    auto again = open();
    QCOMPARE(field(*again, "txtPassword")->text(), password);
    // The password field is still filled when OK is pressed; clearing the user name alone makes
    // the stored password go.
    field(*again, "txtUtente")->clear();
    m_boxes->enqueue(ui::AnswerYes);
    ok(*again);
    QCOMPARE(mail::fnReadMailPassword(m_fixture->db()), QString());
}

void tst_PrfEMail::olderArchiveGetsThePasswordColumn()
{
    // The table as an archive made before the column was declared holds it.
    Connection &c = m_fixture->db();
    // Built from the declared fields, so a column added to the table later is carried over without
    // touching this test.
    QStringList older;
    for (const FieldDef &f : c.tableDef(QStringLiteral("tblAzienda"))->fields)
        if (f.name != QLatin1String("sPasswordPosta"))
            older << QLatin1Char('[') + f.name + QLatin1Char(']');
    // The older table is made by copying all columns but one, and then takes the place and the
    // name of the real one.
    QVERIFY(c.execute(QStringLiteral("CREATE TABLE [tblAziendaPrima] AS SELECT %1 FROM [tblAzienda]").arg(older.join(", "))));
    QVERIFY(c.execute("DROP TABLE [tblAzienda]"));
    QVERIFY(c.execute("ALTER TABLE [tblAziendaPrima] RENAME TO [tblAzienda]"));
    // Makes sure the column is really gone, otherwise the update would have nothing to add and the
    // test would prove nothing.
    QVERIFY(!c.columnNames(QStringLiteral("tblAzienda")).contains(QStringLiteral("sPasswordPosta")));
    const archive::SchemaUpdateResult result = archive::updateSchema(c, schema::archiveTables());
    QVERIFY2(result.ok, qPrintable(result.errorText));
    // The result lists an added column as table.column.
    QVERIFY(result.columnsAdded.contains(QStringLiteral("tblAzienda.sPasswordPosta")));
    // Writing and reading back shows that the added column can be used, not just that it was
    // reported.
    QVERIFY(mail::fnWriteMailPassword(c, QStringLiteral("x")));
    QCOMPARE(mail::fnReadMailPassword(c), QStringLiteral("x"));
}

QTEST_MAIN(tst_PrfEMail)
#include "tst_prfemail.moc"
