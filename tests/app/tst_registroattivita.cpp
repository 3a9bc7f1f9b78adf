// The activity register's window and the roles of the accounts: two users at two workstations change the
// same patient's chart and the register filtered by the patient shows who changed which tooth note from
// what to what; an operator cannot open the register (its command is disabled), an administrator can; a
// disabled account no longer logs in.

#include "ShellFixture.h"

#include "app/login/Accounts.h"
#include "app/login/ui/frmLogin.h"
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/mdiMain.h"
#include "app/preferences/frmRegistroAttivita.h"
#include "archive/AuditTrail.h"
#include "archive/DataSource.h"
#include "archive/PasswordHash.h"
#include "ui/WindowManager.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include "archive/ArchiveHelpers.h"
#include <QTableWidget>
#include <QtTest>

namespace {

// One workstation's change of the tooth note of chart 1, as the chart window writes it.
void changeToothNote(const QString &user, qint32 userKey, const QString &workstation, const QString &note)
{
    audit::setSession({userKey, user, workstation});
    DataSource charts;
    QVERIFY(fnSetRecordSource(charts, QStringLiteral("SELECT * FROM [tblCartelleCliniche] WHERE [IDCartellaClinica] = 1")));
    charts.setAuditWindow(QStringLiteral("frmCartellaClinica"));
    QVERIFY(charts.hasCurrent());
    charts.edit();
    charts.setValue(QStringLiteral("sArcSupDX1"), note);
    QVERIFY2(charts.update(), qPrintable(charts.lastErrorText()));
}

QStringList rowOf(QTableWidget *grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return cells;
}

} // namespace

class tst_RegistroAttivita : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        WindowManager::instance().fnUnloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CurrentUser.clear();
    }

    void twoUsersOneChart()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(fx.addPerson(7, 1, QStringLiteral("Bianchi"), QStringLiteral("Anna")));
        QVERIFY(fx.addPerson(8, 1, QStringLiteral("Verdi")));
        QVERIFY(fx.exec(QStringLiteral("INSERT INTO [tblCartelleCliniche] ([IDCartellaClinica], [IDPaziente], [sArcSupDX1]) VALUES (1, 7, 'sano')")));
        QVERIFY(fx.exec(QStringLiteral("INSERT INTO [tblCartelleCliniche] ([IDCartellaClinica], [IDPaziente], [sArcSupDX1]) VALUES (2, 8, 'sano')")));
        changeToothNote(QStringLiteral("DEMO"), 1, QStringLiteral("Reception"), QStringLiteral("carie distale"));
        changeToothNote(QStringLiteral("ANNA"), 2, QStringLiteral("Studio 2"), QStringLiteral("otturazione"));
        {
            audit::setSession({2, QStringLiteral("ANNA"), QStringLiteral("Studio 2")});
            DataSource other;
            QVERIFY(fnSetRecordSource(other, QStringLiteral("SELECT * FROM [tblCartelleCliniche] WHERE [IDCartellaClinica] = 2")));
            other.edit();
            other.setValue(QStringLiteral("sArcSupDX1"), QStringLiteral("corona"));
            QVERIFY(other.update());
        }

        CurrentUser.LoggedIn = true;
        CurrentUser.Administrator = true;
        app::registerWindows(WindowManager::instance());
        auto *form = qobject_cast<frmRegistroAttivita *>(WindowManager::instance().fnOpenForm(QStringLiteral("frmRegistroAttivita")));
        QVERIFY(form);
        QCOMPARE(form->events().size(), 3); // this month's, every user and person
        auto *person = form->findChild<QComboBox *>(QStringLiteral("cmbPersona"));
        QVERIFY(person);
        QCOMPARE(person->count(), 3); // "(tutti)", then the two patients by name
        QCOMPARE(person->itemText(1), QStringLiteral("Bianchi Anna"));
        person->setCurrentIndex(person->findData(7));
        QVERIFY(form->fnSearch());
        auto *events = form->findChild<QTableWidget *>(QStringLiteral("grdEventi"));
        auto *fields = form->findChild<QTableWidget *>(QStringLiteral("grdCampi"));
        QCOMPARE(events->rowCount(), 2); // Verdi's chart left out
        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        QStringList newest = rowOf(events, 0);
        QCOMPARE(newest.at(0), today);
        QCOMPARE(newest.mid(2), (QStringList{"ANNA", "Studio 2", "frmCartellaClinica", "tblCartelleCliniche", "1", "Bianchi Anna", "Modifica"}));
        events->setCurrentCell(0, 0);
        QCOMPARE(fields->rowCount(), 1);
        QCOMPARE(rowOf(fields, 0), (QStringList{"sArcSupDX1", "carie distale", "otturazione"}));
        events->setCurrentCell(1, 0);
        QCOMPARE(rowOf(events, 1).at(2), QStringLiteral("DEMO"));
        QCOMPARE(rowOf(fields, 0), (QStringList{"sArcSupDX1", "sano", "carie distale"}));

        // Narrowed to a user, then to a period without events.
        auto *user = form->findChild<QComboBox *>(QStringLiteral("cmbUtente"));
        user->setCurrentIndex(user->findData(QStringLiteral("DEMO")));
        QVERIFY(form->fnSearch());
        QCOMPARE(events->rowCount(), 1);
        auto *from = form->findChild<QDateEdit *>(QStringLiteral("txtDal"));
        auto *to = form->findChild<QDateEdit *>(QStringLiteral("txtAl"));
        from->setDate(QDate::currentDate().addDays(-10));
        to->setDate(QDate::currentDate().addDays(-1));
        QVERIFY(form->fnSearch());
        QCOMPARE(events->rowCount(), 0);
    }

    // The register, the accounts and the settings are the administrators': an operator's command is
    // disabled and the window does not open.
    void operatorCannotOpenTheRegister()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        app::registerWindows(WindowManager::instance());
        CurrentUser.LoggedIn = true;
        CurrentUser.Administrator = false;
        QVERIFY(!WindowManager::instance().mayOpen(QStringLiteral("frmRegistroAttivita")));
        QVERIFY(!WindowManager::instance().fnOpenForm(QStringLiteral("frmRegistroAttivita")));
        QVERIFY(!WindowManager::instance().fnOpenForm(QStringLiteral("frmAzienda")));
        QVERIFY(WindowManager::instance().mayOpen(QStringLiteral("frmAboutBox")));
        {
            mdiMain window;
            window.fnInit();
            auto *command = window.findChild<QAction *>(QStringLiteral("mnuPFRegistroAttivita"));
            QVERIFY(command);
            QVERIFY(!command->isEnabled());
            QVERIFY(!window.findChild<QAction *>(QStringLiteral("mnuPFAzienda"))->isEnabled());
            WindowManager::instance().fnUnloadAll(&window);
        }
        CurrentUser.Administrator = true;
        QVERIFY(WindowManager::instance().fnOpenForm(QStringLiteral("frmRegistroAttivita")));
    }

    // The roles as the login reads them: the account a new archive makes is an administrator, an
    // account without a role (an archive made before roles) too, an operator is not; a disabled
    // account is not found.
    void rolesAndDisabledAccounts()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        app::AccountRow demo = app::findAccount(QStringLiteral("DEMO"), QStringLiteral("SEGRETA"));
        QCOMPARE(demo.IDAzienda, 1);
        QVERIFY(app::isAdministratorRole(demo.Role));
        QVERIFY(app::isAdministratorRole(QString()));
        QVERIFY(!app::isAdministratorRole(QString::fromLatin1(app::OperatorRole)));
        QVERIFY(fx.exec(QStringLiteral("INSERT INTO [tblAzienda] ([IDAzienda], [sCognomeRS], [sUsername], [sPassword], [sRuolo]) "
                                       "VALUES (2, 'Rossi', 'ANNA', ?, 'Operatore')"),
                        {password::hash(QStringLiteral("PAROLA"))}));
        app::AccountRow anna = app::findAccount(QStringLiteral("ANNA"), QStringLiteral("PAROLA"));
        QCOMPARE(anna.IDAzienda, 2);
        QVERIFY(!app::isAdministratorRole(anna.Role));
        QVERIFY(fx.exec(QStringLiteral("UPDATE [tblAzienda] SET [bDisabilitato] = True WHERE [IDAzienda] = 2")));
        QCOMPARE(app::findAccount(QStringLiteral("ANNA"), QStringLiteral("PAROLA")).IDAzienda, 0);
    }
};

QTEST_MAIN(tst_RegistroAttivita)
#include "tst_registroattivita.moc"
