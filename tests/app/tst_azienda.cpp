#include "ShellFixture.h"

#include "app/login/ui/frmAzienda.h"
#include "app/login/ui/frmLogin.h"
#include "archive/PasswordHash.h"
#include "ui/ShellService.h"
#include "ui/forms/ImageButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// Gives null when the window has no control of that name; callers use the result at once, so the
// names have to match the window's exactly.
QLineEdit *field(QWidget &w, const char *name) { return w.findChild<QLineEdit *>(name); }
ImageButton *imageButton(QWidget &w, const char *name) { return w.findChild<ImageButton *>(name); }

QString storedValue(ShellFixture &fx, const char *column)
{
    return fx.db().scalar(QStringLiteral("SELECT [%1] FROM [tblAzienda] WHERE [IDAzienda] = 1").arg(column)).toString();
}

} // namespace

class TestAzienda : public QObject
{
    Q_OBJECT
private slots:
    // Browse: only Modifica, Chiudi and Aiuto; edit: Annulla, Salva and the field buttons.
    void buttonStates()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        frmAzienda window;
        window.fnInit();
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Studio"));
        QCOMPARE(field(window, "txtCognomeRS")->text(), QStringLiteral("Studio Odontoiatrico"));
        QCOMPARE(field(window, "txtUsername")->text(), QStringLiteral("DEMO"));

        // The buttons for adding, deleting and moving between records have no use with the single
        // record of the practice; the same six are checked while browsing and again while editing.
        const QStringList never = {"imgBtnNuovo", "imgBtnElimina", "imgBtnPrimo", "imgBtnPrecedente",
                                   "imgBtnSuccessivo", "imgBtnUltimo"};
        // Follows the pointer without a check, so it serves for buttons that exist; the absent
        // imgBtnStampa is looked up directly.
        auto enabled = [&window](const QString &name) { return window.findChild<ImageButton *>(name)->isEnabled(); };
        for (const QString &name : never)
            QVERIFY2(!enabled(name), qPrintable(name));
        QVERIFY(!window.findChild<ImageButton *>("imgBtnStampa")); // the toolbar declares no Stampa
        QVERIFY(enabled("imgBtnModifica") && enabled("imgBtnChiudi") && enabled("imgBtnAiuto"));
        QVERIFY(!enabled("imgBtnAnnulla") && !enabled("imgBtnSalva"));
        QVERIFY(!enabled("imgBtnCitta"));
        QVERIFY(!enabled("imgBtnEMail") && !enabled("imgBtnSitoWeb")); // their fields are empty
        QVERIFY(field(window, "txtPassword")->text().isEmpty()); // never the stored hash
        QVERIFY(field(window, "txtPassword")->isReadOnly());
        QVERIFY(!window.findChild<QCheckBox *>("chkAutoLogin")->isEnabled());
        QCOMPARE(imageButton(window, "imgBtnCitta")->toolTip(), QStringLiteral("Esegui [Città]"));

        // Shortcuts and focusWidget() need an active window with a focused control, hence the
        // wait. txtTelefono is the place the focus must not leave.
        QWidget *focused = field(window, "txtTelefono");
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        focused->setFocus();
        QTest::keyClick(focused, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier); // Nuovo is never enabled
        QCOMPARE(window.Operation(), 0);
        QTest::keyClick(focused, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(window.Operation(), 2);
        QCOMPARE(QApplication::focusWidget(), focused); // Modifica leaves the focus where it was
        for (const QString &name : never)
            QVERIFY2(!enabled(name), qPrintable(name));
        QVERIFY(!enabled("imgBtnModifica") && !enabled("imgBtnChiudi"));
        QVERIFY(enabled("imgBtnAnnulla") && enabled("imgBtnSalva"));
        // While editing, the mail and web buttons are enabled though their fields are still empty;
        // while browsing they depend on the content, as mailAndWebButtons() shows.
        QVERIFY(enabled("imgBtnCitta") && enabled("imgBtnEMail") && enabled("imgBtnSitoWeb"));
        QVERIFY(!field(window, "txtPassword")->isReadOnly());
        QVERIFY(window.findChild<QCheckBox *>("chkAutoLogin")->isEnabled());
    }

    void validation_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("conferma");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");

        const QString omitted = QStringLiteral("Sono stati omessi uno o più campi obbligatori!");
        const QString format = QStringLiteral("Il formato dati non è valido o il valore non consentito!");
        const QString compare = QStringLiteral("Errore di confronto fra i campi!");
        // Three spaces count as an omitted value, so the check has to look past blanks.
        QTest::newRow("no name") << "txtCognomeRS" << "   " << "" << "" << "[ Cognome o Ragione Sociale ]" << omitted;
        QTest::newRow("nation not numeric") << "txtNazione" << "IT" << "" << "" << "[ Nazione ]" << format;
        QTest::newRow("postcode of 4 digits") << "txtCap" << "2010" << "" << "" << "[ C.a.p. ]" << format;
        // The second character is the letter O, so the length is right and just the check for
        // digits can refuse it.
        QTest::newRow("postcode not numeric") << "txtCap" << "2O100" << "" << "" << "[ C.a.p. ]" << format;
        QTest::newRow("no user name") << "txtUsername" << "" << "" << "" << "[ Username ]" << omitted;
        QTest::newRow("no confirmation") << "txtNome" << "Mario" << "NUOVA" << "" << "[ Conferma Password ]" << omitted;
        QTest::newRow("no password") << "txtNome" << "Mario" << "" << "NUOVA" << "[ Password ]" << omitted;
        QTest::newRow("different") << "txtNome" << "Mario" << "NUOVA" << "NUOVE" << "[ Password - Conferma Password ]" << compare;
        QTest::newRow("letter case differs") << "txtNome" << "Mario" << "NUOVA" << "nuova" << "[ Password - Conferma Password ]" << compare;
    }

    void validation()
    {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QString, password);
        QFETCH(QString, conferma);
        QFETCH(QString, title);
        QFETCH(QString, text);

        ShellFixture fx;
        QVERIFY(fx.ok());
        const QString hashBefore = storedValue(fx, "sPassword");
        frmAzienda window;
        window.fnInit();
        window.show();
        window.fnModifica();
        window.findChild<QLineEdit *>(control)->setText(value);
        field(window, "txtPassword")->setText(password);
        field(window, "txtConferma")->setText(conferma);
        window.fnSalva();

        QCOMPARE(fx.boxes.count(), 1); // the check stops before "Confermi"
        QCOMPARE(fx.boxes.last().title, title);
        QCOMPARE(fx.boxes.last().text, text);
        // After a refusal the window is still editing, so the user can correct the field, and the
        // stored hash is the one read at the start.
        QCOMPARE(window.Operation(), 2);
        QCOMPARE(storedValue(fx, "sPassword"), hashBefore);
    }

    // Saving without touching the password fields keeps the stored hash; a new password is stored hashed.
    void passwordOnSave_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("loginWith");
        // The first row logs in with the password the account had before the save.
        QTest::newRow("untouched") << "" << "SEGRETA";
        QTest::newRow("new") << "NUOVA" << "NUOVA";
    }

    void passwordOnSave()
    {
        QFETCH(QString, typed);
        QFETCH(QString, loginWith);
        ShellFixture fx;
        QVERIFY(fx.ok());
        const QString hashBefore = storedValue(fx, "sPassword");
        frmAzienda window;
        window.fnInit();
        window.show();
        window.fnModifica();
        field(window, "txtNome")->setText("Mario");
        // The leading zeros have to survive, so the postcode must be handled as text and not as a
        // number.
        field(window, "txtCap")->setText("00100");
        field(window, "txtPassword")->setText(typed);
        field(window, "txtConferma")->setText(typed);
        fx.boxes.enqueue(ui::AnswerYes);
        window.fnSalva();
        QCOMPARE(fx.boxes.count(), 1);
        QCOMPARE(fx.boxes.last().title, QStringLiteral("Salva"));
        QCOMPARE(window.Operation(), 0);

        QCOMPARE(storedValue(fx, "sNome"), QStringLiteral("Mario"));
        QCOMPARE(storedValue(fx, "sCap"), QStringLiteral("00100"));
        const QString stored = storedValue(fx, "sPassword");
        QVERIFY(password::isHash(stored));
        QVERIFY(!stored.contains(loginWith));
        // One comparison for both rows: the hash is the same when nothing was typed and different
        // when a new password was.
        QCOMPARE(stored == hashBefore, typed.isEmpty());
        QVERIFY(field(window, "txtPassword")->text().isEmpty());
        // findAccount() gives an account with an empty Username when name and password do not
        // match, so this shows that the stored hash accepts the password.
        QVERIFY(!app::findAccount("DEMO", loginWith).Username.isEmpty());
        if (!typed.isEmpty()) {
            // sConferma has to hold the same text as sPassword, and the old password must no
            // longer open the account.
            QCOMPARE(storedValue(fx, "sConferma"), stored);
            QVERIFY(app::findAccount("DEMO", "SEGRETA").Username.isEmpty());
        }
    }

    // A new password answered No at "Confermi", then cleared: the stored password stays.
    void unconfirmedPasswordIsNotKept()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        const QString hashBefore = storedValue(fx, "sPassword");
        frmAzienda window;
        window.fnInit();
        window.show();
        window.fnModifica();
        field(window, "txtPassword")->setText("NUOVA");
        field(window, "txtConferma")->setText("NUOVA");
        // The second save follows without another fnModifica(), so the window is expected to be
        // still editing after a No. If the hash of the first attempt were kept in the window, that
        // second save, with empty fields, would write it.
        fx.boxes.enqueue(ui::AnswerNo);
        window.fnSalva();
        field(window, "txtPassword")->clear();
        field(window, "txtConferma")->clear();
        fx.boxes.enqueue(ui::AnswerYes);
        window.fnSalva();
        QCOMPARE(window.Operation(), 0);
        QCOMPARE(storedValue(fx, "sPassword"), hashBefore);
    }

    void townLookup_data()
    {
        QTest::addColumn<QString>("town");
        QTest::addColumn<QStringList>("after"); // town, cap, province, region, nation
        QTest::addColumn<bool>("focusOnPhone");
        // The match ignores letter case and the field takes the spelling of [tblComuni]: roma
        // becomes Roma.
        QTest::newRow("found") << "roma" << QStringList{"Roma", "00100", "RM", "12", "1"} << true;
        // Milano is stored with an empty postcode, so the 99999 typed before the look-up stays
        // while the other fields are replaced.
        QTest::newRow("found, empty postcode keeps it") << "Milano" << QStringList{"Milano", "99999", "MI", "03", "1"} << true;
        QTest::newRow("not found") << "Atlantide" << QStringList{"Atlantide", "", "", "", ""} << false;
        // An apostrophe must not break the look-up: the town is simply not found, its text stays
        // and the other fields are emptied.
        QTest::newRow("quote") << "Sant'Elia" << QStringList{"Sant'Elia", "", "", "", ""} << false;
    }

    void townLookup()
    {
        QFETCH(QString, town);
        QFETCH(QStringList, after);
        QFETCH(bool, focusOnPhone);
        ShellFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(fx.exec("INSERT INTO [tblComuni] ([IDComune], [sComune], [sCap], [sProvincia], [sRegione], [sNazione]) "
                        "VALUES (1, 'Roma', '00100', 'RM', '12', '1'), (2, 'Milano', '', 'MI', '03', '1')"));
        frmAzienda window;
        window.fnInit();
        window.show();
        window.fnModifica();
        field(window, "txtCitta")->setText(town);
        // Starting values that belong to neither town, so a field left alone can be told from one
        // that was filled or emptied.
        field(window, "txtCap")->setText("99999");
        field(window, "txtProvincia")->setText("XX");
        field(window, "txtRegione")->setText("YY");
        field(window, "txtNazione")->setText("7");
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The focus starts away from txtTelefono, so finding it there afterwards is the work of
        // the look-up.
        field(window, "txtCognomeRS")->setFocus();
        QTest::mouseClick(imageButton(window, "imgBtnCitta"), Qt::LeftButton);
        const QStringList shown = {field(window, "txtCitta")->text(), field(window, "txtCap")->text(),
                                   field(window, "txtProvincia")->text(), field(window, "txtRegione")->text(),
                                   field(window, "txtNazione")->text()};
        QCOMPARE(shown, after);
        QCOMPARE(QApplication::focusWidget() == field(window, "txtTelefono"), focusOnPhone);
    }

    void mailAndWebButtons()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        // Written before the window is made, so that it loads these values and enables the two
        // buttons without editing.
        QVERIFY(fx.exec("UPDATE [tblAzienda] SET [sEMail] = 'studio@example.it', [sSitoWeb] = 'www.example.it'"));
        QStringList opened;
        // Stands in for the opening of outside programs: the targets are recorded, and true
        // reports them as opened.
        ui::setShellOpenHandler([&opened](const QString &target) { opened << target; return true; });
        frmAzienda window;
        window.fnInit();
        window.show();
        QVERIFY(imageButton(window, "imgBtnEMail")->isEnabled());
        QTest::mouseClick(imageButton(window, "imgBtnEMail"), Qt::LeftButton);
        QTest::mouseClick(imageButton(window, "imgBtnSitoWeb"), Qt::LeftButton);
        // The handler refers to the local list opened, so it is removed before that list goes out
        // of scope.
        ui::setShellOpenHandler({});
        QCOMPARE(opened, QStringList({"mailto:studio@example.it", "http://www.example.it"}));
    }

    // At 800 x 600 the window gets about 570 x 530 pixels beside the today panel: long values of the
    // practice show whole, and the last row is inside the window.
    void longValuesShowWhole()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        frmAzienda window;
        window.fnInit();
        // A little smaller than the space described above, to leave some margin.
        window.resize(560, 520);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QList<std::pair<const char *, QString>> values{
            {"txtCognomeRS", "Studio Odontoiatrico Dott. Mario Bianchi"},
            {"txtIndirizzo", "Via Giuseppe Garibaldi 123"},
            {"txtCitta", "San Valentino in Abruzzo Citeriore"},
            {"txtEMail", "segreteria@studiodentisticobianchi.it"},
            {"txtSitoWeb", "https://www.studiodentisticobianchi.it"},
            {"txtCodiceFiscale", "BNCMRA80A01H501U"},
            {"txtPartitaIVA", "01234567890"},
            {"txtTelefono", "+39 06 12345678"},
        };
        for (const auto &[name, value] : values) {
            QLineEdit *edit = field(window, name);
            edit->setText(value);
            // The value has to fit in the field's own font, with 8 pixels of the field's width
            // left out of the count.
            QVERIFY2(edit->width() - 8 >= edit->fontMetrics().horizontalAdvance(value), name);
        }
        QWidget *last = window.findChild<QCheckBox *>("chkAutoLogin");
        QVERIFY(last->mapTo(&window, QPoint(0, last->height())).y() <= window.height());
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestAzienda)
#include "tst_azienda.moc"
