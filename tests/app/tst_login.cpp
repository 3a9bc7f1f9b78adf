#include "ShellFixture.h"

#include "app/login/CurrentUser.h"
#include "app/login/ui/frmLogin.h"
#include "archive/PasswordHash.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The login window and fnLogin over a fresh archive whose practice row logs in as DEMO / SEGRETA.
class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    // One row is one attempt. Only the user name is stored per row; the password stays the
    // fixture's. An empty title marks a row that must succeed, and credentials() chooses its
    // checks by it.
    void credentials_data()
    {
        QTest::addColumn<QString>("storedUser");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("title"); // of the one box shown, empty when none
        QTest::addColumn<QString>("text");

        const QString notFound = QStringLiteral("Record non trovato in archivio!");
        const QString omitted = QStringLiteral("Sono stati omessi uno o più campi obbligatori!");
        QTest::newRow("right") << "DEMO" << "DEMO" << "SEGRETA" << true << "" << "";
        // The padded password is 1 + 7 + 2 = 10 characters, exactly what the field holds, so
        // nothing is cut off and it is the trimming that is tested.
        QTest::newRow("spaces are trimmed") << "DEMO" << "  DEMO " << " SEGRETA  " << true << "" << "";
        // Here the capitals are on the typed side and the small letters in the archive, so the
        // comparison has to ignore case on the stored value too.
        QTest::newRow("stored in small letters") << "mario" << "MARIO" << "SEGRETA" << true << "" << "";
        QTest::newRow("password in small letters") << "DEMO" << "DEMO" << "segreta" << true << "" << "";
        QTest::newRow("wrong password") << "DEMO" << "DEMO" << "SBAGLIATA" << false << "DEMO" << notFound;
        QTest::newRow("unknown user") << "DEMO" << "ROSSI" << "SEGRETA" << false << "ROSSI" << notFound;
        // A quote has to be handled as plain data: the attempt ends as an ordinary "not found"
        // titled with the typed name, not as a query error.
        QTest::newRow("quote in user") << "DEMO" << "DE'MO" << "SEGRETA" << false << "DE'MO" << notFound;
        QTest::newRow("quote in password") << "DEMO" << "DEMO" << "' OR '1'='1" << false << "DEMO" << notFound;
        // Two spaces count as empty because the check comes after trimming. An omitted field is
        // named by its caption in brackets, where a failed search is titled with the typed user.
        QTest::newRow("empty user") << "DEMO" << "  " << "SEGRETA" << false << "[ Username ]" << omitted;
        QTest::newRow("empty password") << "DEMO" << "DEMO" << "" << false << "[ Password ]" << omitted;
        QTest::newRow("both empty: user first") << "DEMO" << "" << "" << false << "[ Username ]" << omitted;
    }

    void credentials()
    {
        QFETCH(QString, storedUser);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, loggedIn);
        QFETCH(QString, title);
        QFETCH(QString, text);

        ShellFixture fx;
        QVERIFY(fx.ok());
        // The statement also sets sNome, which gives the display name checked below its last word,
        // "Mario".
        QVERIFY(fx.exec(QStringLiteral("UPDATE [tblAzienda] SET [sUsername] = ?, [sNome] = 'Mario'"), {storedUser}));

        frmLogin window;
        window.fnInit();
        window.show();
        window.findChild<QLineEdit *>("txtUsername")->setText(user);
        window.findChild<QLineEdit *>("txtPassword")->setText(password);
        // The window is shown and not executed, so the click returns when its handler has finished
        // and the results can be checked at once.
        QTest::mouseClick(window.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);

        QCOMPARE(CurrentUser.LoggedIn, loggedIn);
        QCOMPARE(window.isVisible(), !loggedIn); // a failed try keeps the window open
        if (title.isEmpty()) {
            QCOMPARE(fx.boxes.count(), 0);
            QCOMPARE(window.result(), int(QDialog::Accepted));
            QCOMPARE(CurrentUser.IDAzienda, 1);
            QCOMPARE(CurrentUser.DisplayName, QStringLiteral("Studio Odontoiatrico Mario"));
        } else {
            // Exactly one box: with both fields empty the check stops at the user name and does
            // not go on to complain about the password.
            QCOMPARE(fx.boxes.count(), 1);
            QCOMPARE(fx.boxes.last().title, title);
            QCOMPARE(fx.boxes.last().text, text);
            QCOMPARE(fx.boxes.last().icon, ui::MessageIcon::Critical);
        }
    }

    // Retries never end, but each failure waits a second longer than the one before, up to three.
    void retriesAreUnlimitedAndSlowDown()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        frmLogin window;
        window.fnInit();
        window.show();
        window.findChild<QLineEdit *>("txtUsername")->setText("DEMO");
        auto *pwd = window.findChild<QLineEdit *>("txtPassword");
        // The passwords NO0 to NO4 are all wrong. The wait before the next try is the number of
        // failures in seconds, capped at 3: 1000, 2000, 3000, then 3000 again.
        for (int i = 0; i < 5; ++i) {
            pwd->setText("NO" + QString::number(i));
            QTest::mouseClick(window.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        }
        QCOMPARE(fx.boxes.count(), 5);
        QCOMPARE(fx.clock.sleeps(), QList<int>({1000, 2000, 3000, 3000, 3000}));
        // The button has to be usable again after the waits, or the right password below could not
        // be sent.
        QVERIFY(window.findChild<QPushButton *>("cmdOK")->isEnabled());
        pwd->setText("SEGRETA");
        QTest::mouseClick(window.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        QVERIFY(CurrentUser.LoggedIn);
        QCOMPARE(fx.clock.sleeps().size(), 5); // a right password does not wait
    }

    // Accounts that cannot be read are not "not found": the box names the archive, and nobody waits.
    void unreadableAccounts()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        // Without the table the query itself fails, which is a different case from a query that
        // finds no row.
        QVERIFY(fx.exec(QStringLiteral("DROP TABLE [tblAzienda]")));
        frmLogin window;
        window.fnInit();
        window.show();
        window.findChild<QLineEdit *>("txtUsername")->setText("DEMO");
        window.findChild<QLineEdit *>("txtPassword")->setText("SEGRETA");
        QTest::mouseClick(window.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        QVERIFY(!CurrentUser.LoggedIn);
        QCOMPARE(fx.boxes.count(), 1);
        QVERIFY(fx.boxes.last().text.contains(AppSettings.DatabaseFile));
        QVERIFY(!fx.boxes.last().text.contains(QStringLiteral("non trovato")));
        QCOMPARE(fx.boxes.last().icon, ui::MessageIcon::Critical);
        QVERIFY(fx.clock.sleeps().isEmpty());
    }

    // Real key events are sent here, one per letter, so the test covers what typing does to the
    // text, which setText in the other tests may not show.
    void typedInCapitalsAndLimited()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        frmLogin window;
        window.fnInit();
        window.show();
        // Focus and keys are sent only once the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *user = window.findChild<QLineEdit *>("txtUsername");
        auto *pwd = window.findChild<QLineEdit *>("txtPassword");
        user->setFocus();
        QTest::keyClicks(user, "demo");
        QCOMPARE(user->text(), QStringLiteral("DEMO"));
        // Twelve characters are typed and the last two are dropped.
        QTest::keyClicks(pwd, "segreta12345");
        QCOMPARE(pwd->text(), QStringLiteral("SEGRETA123")); // at most 10 characters
        QCOMPARE(pwd->echoMode(), QLineEdit::Password);
        // The cut text is not the stored password, so the right one is put back before Return is
        // pressed.
        pwd->setText("SEGRETA");
        QTest::keyClick(pwd, Qt::Key_Return); // OK is the default button
        QVERIFY(CurrentUser.LoggedIn);
        QCOMPARE(CurrentUser.Username, QStringLiteral("DEMO"));
    }

    void texts()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        frmLogin window;
        window.fnInit();
        QCOMPARE(window.windowTitle(), QStringLiteral("Login"));
        QCOMPARE(window.findChild<QLabel *>("lblFrmTitle")->text(), QStringLiteral("Login"));
        QCOMPARE(window.findChild<QLabel *>("lblUsername")->text(), QStringLiteral("Username"));
        QCOMPARE(window.findChild<QPushButton *>("cmdOK")->text(), QStringLiteral("OK"));
        QCOMPARE(window.findChild<QPushButton *>("cmdAnnulla")->text(), QStringLiteral("Annulla"));
        // The window is not shown in this test, so isVisible would be false for every child.
        // isHidden is true only for a button that was hidden explicitly.
        QVERIFY(window.findChild<QPushButton *>("cmdAiuto")->isHidden());
    }

    // fnLogin: automatic login on the first row; a second row's flag does not count.
    void automaticLogin_data()
    {
        QTest::addColumn<bool>("firstRowAuto");
        QTest::addColumn<bool>("secondRowAuto");
        QTest::addColumn<bool>("windowShown");
        QTest::newRow("first row") << true << false << false;
        QTest::newRow("second row only") << false << true << true;
        QTest::newRow("none") << false << false << true;
    }

    void automaticLogin()
    {
        QFETCH(bool, firstRowAuto);
        QFETCH(bool, secondRowAuto);
        QFETCH(bool, windowShown);

        ShellFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(fx.exec("UPDATE [tblAzienda] SET [bAutoLogin] = ?", {firstRowAuto}));
        // The second account is complete, with its own name and a hashed password, so if it is
        // passed over the reason can only be its place after the first row.
        QVERIFY(fx.exec("INSERT INTO [tblAzienda] ([IDAzienda], [sCognomeRS], [sUsername], [sPassword], [bAutoLogin]) "
                        "VALUES (2, 'Secondo', 'ALTRO', ?, ?)",
                        {password::hash("ALTRA"), secondRowAuto}));

        bool shown = false;
        // The watcher must exist before fnLogin, which does not return while its window is open.
        // It notes which window came up and cancels it, so in the rows that show the window the
        // result is false.
        ModalWatcher watcher([&shown](QWidget *modal) {
            shown = modal->objectName() == QLatin1String("frmLogin");
            modal->findChild<QPushButton *>("cmdAnnulla")->click();
        });
        const bool result = fnLogin();
        QCOMPARE(shown, windowShown);
        QCOMPARE(result, !windowShown);
        if (result) {
            QCOMPARE(CurrentUser.IDAzienda, 1);
            QCOMPARE(CurrentUser.Username, QStringLiteral("DEMO"));
        }
        // Events still queued are handled while the watcher and the fixture exist.
        QCoreApplication::processEvents();
    }

    // The fields hold the right user and password when Escape is pressed, so only the cancelling
    // keeps the user out. LoggedIn starts as true to show that fnLogin resets it and does not
    // merely leave it alone.
    void cancelLeavesLoggedOut()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        CurrentUser.LoggedIn = true; // cleared by fnLogin
        ModalWatcher watcher([](QWidget *modal) {
            modal->findChild<QLineEdit *>("txtUsername")->setText("DEMO");
            modal->findChild<QLineEdit *>("txtPassword")->setText("SEGRETA");
            QTest::keyClick(modal, Qt::Key_Escape); // Annulla is the cancel button
        });
        QVERIFY(!fnLogin());
        QVERIFY(!CurrentUser.LoggedIn);
        QCOMPARE(CurrentUser.IDAzienda, 0);
    }

    // With no first row there is no automatic login flag to read, and the window has to appear.
    // Closing it counts as a refusal, just as Annulla does.
    void noAccountRowShowsTheWindow()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(fx.exec("DELETE FROM [tblAzienda]"));
        bool shown = false;
        ModalWatcher watcher([&shown](QWidget *modal) {
            shown = true;
            modal->close();
        });
        QVERIFY(!fnLogin());
        QVERIFY(shown);
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
