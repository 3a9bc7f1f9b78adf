#include "AgendaFixture.h"

#include "agenda/AppointmentStore.h"
#include "agenda/AppointmentTime.h"
#include "core/ValueHelpers.h"
#include "archive/ChangeWatcher.h"
#include "archive/testing/FaultyConnection.h"
#include "base/IniFile.h"
#include "reports/PrintArchiveSupport.h"
#include "reports/ReportTestSupport.h"
#include "reports/driver/PrintStaging.h"
#include "reports/driver/ReportDriver.h"
#include "core/NotificationHub.h"
#include "ui/forms/ImageButton.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

class TestAgenda : public QObject
{
    Q_OBJECT
private slots:
    void timeForms_data();
    void timeForms();
    void bookingRules_data();
    void bookingRules();
    void collaboratorFirst();
    void collaboratorRememberedAndDaysMarked();
    void dayShownAndNavigated();
    void moveToAnotherDay();
    void timeButtons_data();
    void timeButtons();
    void findFromAnotherDay();
    void bookedMeanwhileInsideTheSave();
    void changedElsewhereWhileAsked_data();
    void changedElsewhereWhileAsked();
    void deleteRefreshesTheDay();
    void printDay();
    void shortcutsReachTheAgendasCommands();
    void changeWatcherSeesOtherConnections();
    void saveBrokenAtEachStatement_data();
    void saveBrokenAtEachStatement();
};

// ---- the stored form of a time --------------------------------------------------------------------

void TestAgenda::timeForms_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused

    QTest::newRow("point") << "10.30" << "10.30";
    QTest::newRow("colon") << "10:30" << "10.30";
    QTest::newRow("blanks around") << " 09:05 " << "09.05";
    QTest::newRow("midnight") << "00:00" << "00.00";
    QTest::newRow("last minute") << "23.59" << "23.59";
    QTest::newRow("one-digit hour") << "7.30" << "07.30";
    QTest::newRow("one-digit hour, colon") << "9:30" << "09.30";
    QTest::newRow("one-digit hour, one-digit minute") << "9.3" << "";
    QTest::newRow("hour 24") << "24.00" << "";
    QTest::newRow("minute 60") << "10.60" << "";
    QTest::newRow("other separator") << "10-30" << "";
    QTest::newRow("letters") << "ab.cd" << "";
    QTest::newRow("too long") << "10.305" << "";
    QTest::newRow("empty") << "" << "";
}

void TestAgenda::timeForms()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(agenda::AppointmentTime::normalized(typed), stored);
    // Both functions must agree: an empty normalized form and an invalid time are the same thing.
    QCOMPARE(agenda::AppointmentTime::isValid(typed), !stored.isEmpty());
}

// ---- saving ------------------------------------------------------------------------------------------

// An appointment of Rossi at 10.30 today (key 1) and one at 11.00 (key 2); the row booked or edited.
void TestAgenda::bookingRules_data()
{
    QTest::addColumn<int>("edit");        // 0: a new appointment, else the key edited
    QTest::addColumn<int>("collaborator");
    QTest::addColumn<int>("dayOffset");   // from today, chosen on the calendar
    QTest::addColumn<int>("patient");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("stored");  // the time written

    QTest::newRow("same time refused") << 0 << 1 << 0 << 12 << "10.30" << msg::RecordDuplicato
                                       << "[Rossi Mario - Ore : 10.30 - Verdi Anna]" << "";
    QTest::newRow("typed with a colon is the same time") << 0 << 1 << 0 << 12 << "10:30" << msg::RecordDuplicato
                                                         << "[Rossi Mario - Ore : 10.30 - Verdi Anna]" << "";
    QTest::newRow("another collaborator") << 0 << 2 << 0 << 12 << "10.30" << "" << "" << "10.30";
    QTest::newRow("another day") << 0 << 1 << 1 << 12 << "10.30" << "" << "" << "10.30";
    QTest::newRow("overlapping time") << 0 << 1 << 0 << 12 << "10.15" << "" << "" << "10.15";
    QTest::newRow("colon stored with a point") << 0 << 1 << 0 << 12 << "12:45" << "" << "" << "12.45";
    QTest::newRow("one-digit hour") << 0 << 1 << 0 << 12 << "7.30" << "" << "" << "07.30";
    QTest::newRow("no such hour") << 0 << 1 << 0 << 12 << "24.00" << msg::FormatoDati << "[ Ore ]" << "";
    QTest::newRow("no time") << 0 << 1 << 0 << 12 << "" << msg::CampoOmesso << "[ Ore ]" << "";
    QTest::newRow("no patient") << 0 << 1 << 0 << 0 << "12.00" << msg::CampoOmesso << "[ Paziente ]" << "";
    QTest::newRow("edit keeping its time") << 1 << 1 << 0 << 13 << "10.30" << "" << "" << "10.30";
    QTest::newRow("edit retyping its time") << 1 << 1 << 0 << 13 << "10:30" << "" << "" << "10.30";
    QTest::newRow("edit onto another's time") << 1 << 1 << 0 << 13 << "11:00" << msg::RecordDuplicato
                                              << "[Rossi Mario - Ore : 11.00 - Neri Luca]" << "";
}

void TestAgenda::bookingRules()
{
    QFETCH(int, edit);
    QFETCH(int, collaborator);
    QFETCH(int, dayOffset);
    QFETCH(int, patient);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, stored);

    AgendaFixture fx;
    QVERIFY(fx.ready());
    const QDate today = AgendaFixture::today();
    QVERIFY(fx.addAppointment(1, 1, 11, today, "10.30"));
    QVERIFY(fx.addAppointment(2, 1, 12, today, "11.00"));
    const QStringList before = fx.appointments();
    auto form = fx.openAgenda();
    AgendaControls c(*form);
    c.chooseCollaborator(collaborator);
    form->findChild<QCalendarWidget *>("calAgenda")->setSelectedDate(today.addDays(dayOffset));
    if (edit) {
        form->fnCallFindRecord(edit);
        form->fnModifica();
    } else {
        form->fnNuovoAppuntamento();
    }
    QCOMPARE(form->Operation(), edit ? 2 : 1);
    c.choosePatient(patient);
    c.ora->setText(typed);
    c.note->setPlainText("nota");
    fx.answerYes();
    fx.boxes.clear();
    form->fnSalvaAppuntamento();

    if (!message.isEmpty()) {
        QCOMPARE(fx.boxes.count(), 1); // refused before the question
        QCOMPARE(fx.boxes.last().text, fnMessageText(message));
        QCOMPARE(fx.boxes.last().title, title);
        QCOMPARE(form->Operation(), edit ? 2 : 1);
        QCOMPARE(fx.appointments(), before);
        // What was typed stays, a time written as the field keeps it (10:30 as 10.30).
        QCOMPARE(c.ora->text(), fnNormalTime(typed).isEmpty() ? typed : fnNormalTime(typed));
        return;
    }
    QCOMPARE(fx.boxes.count(), 1);
    QCOMPARE(fx.boxes.last().title, fnButtonText("Salva"));
    QCOMPARE(form->Operation(), 0);
    const int key = edit ? edit : 3;
    const QString line = QStringLiteral("%1 %2 %3 %4 %5 nota")
                             .arg(key)
                             .arg(collaborator)
                             .arg(patient)
                             .arg(today.addDays(dayOffset).toString(Qt::ISODate), stored);
    QVERIFY2(fx.appointments().contains(line), qPrintable(fx.appointments().join('\n')));
    QCOMPARE(fx.appointments().size(), edit ? 2 : 3);
    QCOMPARE(form->shownKey(), key); // the saved appointment is shown, in its day
}

// Without an "Ultima" setting no collaborator is chosen and Nuovo asks for one; with it, that one is.
void TestAgenda::collaboratorFirst()
{
    AgendaFixture fx;
    QVERIFY(fx.ready());
    {
        // This window lives in a block of its own. The setting is looked up when a window opens,
        // so the second half needs a fresh one.
        auto form = fx.openAgenda();
        AgendaControls c(*form);
        QCOMPARE(c.utente->currentText(), QString());
        QCOMPARE(c.utente->count(), 3); // blank, Bianchi, Rossi Mario: sorted
        QCOMPARE(c.utente->itemText(1).trimmed(), QStringLiteral("Bianchi"));
        form->fnNuovoAppuntamento();
        // Nuovo is refused before it begins, so the window is still browsing.
        QCOMPARE(form->Operation(), 0);
        QCOMPARE(fx.boxes.last().text, fnMessageText(msg::CampoOmesso));
        QCOMPARE(fx.boxes.last().title, QStringLiteral("[ Collaboratore ]"));
    }
    // The value is the collaborator's key, here 1 for Rossi Mario.
    fnWriteIni("AGENDA", "Ultima", "1", AppSettings.IniFile);
    auto form = fx.openAgenda();
    QCOMPARE(AgendaControls(*form).utente->currentText(), QStringLiteral("Rossi Mario"));
    QCOMPARE(form->collaboratorKey(), 1);
    form->fnNuovoAppuntamento();
    QCOMPARE(form->Operation(), 1);
    // While editing the collaborator is locked and the list is disabled.
    QVERIFY(!AgendaControls(*form).utente->isEnabled());
    QVERIFY(!AgendaControls(*form).list->isEnabled());
    // The time buttons go the other way: enabled while editing, disabled while browsing, as
    // timeButtons() checks.
    QVERIFY(form->findChild<QToolButton *>("imgADDOra")->isEnabled());
}

// The collaborator chosen is the one the workstation opens on next time; the days of the shown month on
// which that collaborator has appointments are marked in the calendar, and follow a save.
void TestAgenda::collaboratorRememberedAndDaysMarked()
{
    AgendaFixture fx;
    QVERIFY(fx.ready());
    const QDate today = AgendaFixture::today();
    QVERIFY(fx.addAppointment(1, 1, 11, today, "10.30"));
    QVERIFY(fx.addAppointment(2, 1, 12, today.addDays(3), "11.00"));
    QVERIFY(fx.addAppointment(3, 2, 12, today.addDays(5), "11.00"));
    auto calendar = [&](frmAgendaAppuntamenti &form) { return form.findChild<QCalendarWidget *>("calAgenda"); };
    const auto marked = [](QCalendarWidget *cal, const QDate &d) { return cal->dateTextFormat(d).fontWeight() == QFont::Bold; };
    {
        auto form = fx.openAgenda();
        AgendaControls c(*form);
        c.chooseCollaborator(1);
        QCOMPARE(fnReadIni("AGENDA", "Ultima", "", AppSettings.IniFile), QStringLiteral("1"));
        QCalendarWidget *cal = calendar(*form);
        QVERIFY(marked(cal, today));
        QVERIFY(marked(cal, today.addDays(3)));
        QVERIFY(!marked(cal, today.addDays(5))); // another collaborator's
        QVERIFY(!marked(cal, today.addDays(1)));
        // A new appointment marks its day.
        cal->setSelectedDate(today.addDays(1));
        form->fnNuovoAppuntamento();
        c.choosePatient(11);
        c.ora->setText("9.00");
        fx.answerYes();
        form->fnSalvaAppuntamento();
        QCOMPARE(form->Operation(), 0);
        QVERIFY(marked(cal, today.addDays(1)));
        c.chooseCollaborator(2);
        QVERIFY(marked(cal, today.addDays(5)));
        QVERIFY(!marked(cal, today));
    }
    auto form = fx.openAgenda();
    QCOMPARE(form->collaboratorKey(), 2);
}

// The day in large letters with the locale's names; the list in time order; the toolbar moves within the
// day; choosing a list row shows it.
void TestAgenda::dayShownAndNavigated()
{
    AgendaFixture fx;
    QVERIFY(fx.ready());
    const QDate today = AgendaFixture::today();
    // Keys and times run in different orders on purpose. By time Rossi's day is 09.15, 10.00,
    // 11.00, which is keys 2, 3, 1, so a list sorted by key would fail.
    QVERIFY(fx.addAppointment(1, 1, 11, today, "11.00", "controllo"));
    QVERIFY(fx.addAppointment(2, 1, 12, today, "09.15"));
    QVERIFY(fx.addAppointment(3, 1, 99, today, "10.00"));     // the patient is gone: empty name
    QVERIFY(fx.addAppointment(4, 2, 13, today, "09.00"));     // another collaborator
    // The same collaborator on the next day, to show that the list is limited to one day.
    QVERIFY(fx.addAppointment(5, 1, 13, today.addDays(1), "08.00"));
    fnWriteIni("AGENDA", "Ultima", "1", AppSettings.IniFile);
    auto form = fx.openAgenda();
    AgendaControls c(*form);
    QCOMPARE(form->findChild<QLabel *>("lblDay")->text(), QStringLiteral("15"));
    QCOMPARE(form->findChild<QLabel *>("lblMonth")->text(), QStringLiteral("MARZO"));
    QCOMPARE(form->findChild<QLabel *>("lblWeekDay")->text(), QStringLiteral("VENERDÌ"));
    QCOMPARE(c.day(), (QStringList{"09.15 Neri Luca", "10.00", "11.00 Verdi Anna"}));
    // Opening shows the first row in time order, key 2, not the lowest key.
    QCOMPARE(form->shownKey(), 2);
    QCOMPARE(c.paziente->currentText(), QStringLiteral("Neri Luca"));

    // Ultimo and Precedente follow the list: from key 2 to the last row, key 1, then back one to
    // key 3.
    QTest::mouseClick(form->button("Ultimo"), Qt::LeftButton);
    QCOMPARE(form->shownKey(), 1);
    QCOMPARE(c.note->toPlainText(), QStringLiteral("controllo"));
    QCOMPARE(c.list->currentItem()->text(1), QStringLiteral("11.00"));
    QTest::mouseClick(form->button("Precedente"), Qt::LeftButton);
    QCOMPARE(form->shownKey(), 3);
    c.list->setCurrentItem(c.list->topLevelItem(0));
    QCOMPARE(form->shownKey(), 2);

    c.chooseCollaborator(2);
    QCOMPARE(c.day(), QStringList{"09.00 Gialli"});
    // Bianchi has nothing on 16/03; the 08.00 of that day is Rossi's. With no row to act on,
    // Modifica and Stampa are disabled.
    form->findChild<QCalendarWidget *>("calAgenda")->setSelectedDate(today.addDays(1));
    QCOMPARE(c.day(), QStringList());
    QVERIFY(!form->button("Modifica")->isEnabled());
    QVERIFY(!form->button("Stampa")->isEnabled());
    QCOMPARE(form->findChild<QLabel *>("lblWeekDay")->text(), QStringLiteral("SABATO"));
}

// A click on another day while editing, then Salva, moves the appointment there; the window then shows
// that day.
void TestAgenda::moveToAnotherDay()
{
    AgendaFixture fx;
    QVERIFY(fx.ready());
    const QDate today = AgendaFixture::today();
    QVERIFY(fx.addAppointment(1, 1, 11, today, "10.30"));
    QVERIFY(fx.addAppointment(2, 1, 12, today.addDays(3), "10.30")); // taken there
    fnWriteIni("AGENDA", "Ultima", "1", AppSettings.IniFile);
    auto form = fx.openAgenda();
    AgendaControls c(*form);
    auto *calendar = form->findChild<QCalendarWidget *>("calAgenda");
    // The spy counts from here on, over both saves below: the refused one must not ask for a
    // refresh, the good one asks once.
    QSignalSpy panel(&NotificationHub::instance(), &NotificationHub::todayPanelRefreshRequested);
    fx.answerYes();

    form->fnModifica();
    // While editing, the calendar changes the day the appointment will be saved to. Key 1 is
    // headed for 18/03, where key 2 holds 10.30 for the same collaborator.
    calendar->setSelectedDate(today.addDays(3));
    QCOMPARE(c.day(), QStringList{"10.30 Verdi Anna"}); // the list is not reloaded while editing
    form->fnSalvaAppuntamento();
    QCOMPARE(fx.boxes.last().text, fnMessageText(msg::RecordDuplicato));
    // Still editing after the refusal, so another day can be picked without starting again.
    QCOMPARE(form->Operation(), 2);

    // 17/03 is free at 10.30, and the same edit now goes through.
    calendar->setSelectedDate(today.addDays(2));
    form->fnSalvaAppuntamento();
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(fx.appointments().first(), QStringLiteral("1 1 11 2024-03-17 10.30"));
    QCOMPARE(c.day(), QStringList{"10.30 Verdi Anna"});
    QCOMPARE(form->shownDate(), today.addDays(2));
    QCOMPARE(form->shownKey(), 1);
    QCOMPARE(panel.count(), 1);
    // Browsing again, so the calendar reloads the list; the day the appointment left is empty.
    calendar->setSelectedDate(today);
    QCOMPARE(c.day(), QStringList());
}

void TestAgenda::timeButtons_data()
{
    QTest::addColumn<QString>("before");
    // The caret tells which part a button changes: 0 and 1 lie in the hours, 4 in the minutes.
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("after");

    // 59 goes to 00 and the hour stays 09; a carry would have given 10.00.
    QTest::newRow("minutes wrap without carry") << "09.59" << 4 << true << "09.00";
    QTest::newRow("hours wrap") << "23.15" << 1 << true << "00.15";
    // Hour 00 goes down to 23 and the minutes are kept.
    QTest::newRow("down through zero") << "00.15" << 0 << false << "23.15";
    QTest::newRow("colon written as a point") << "10:30" << 4 << false << "10.29";
    // The clock's time is put in as it is. The step is not applied to it, or "up" at caret 0 would
    // give 10.30.
    QTest::newRow("unreadable: the current time") << "xx" << 0 << true << "09.30";
}

void TestAgenda::timeButtons()
{
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(bool, up);
    QFETCH(QString, after);
    AgendaFixture fx;
    QVERIFY(fx.ready());
    fnWriteIni("AGENDA", "Ultima", "1", AppSettings.IniFile);
    auto form = fx.openAgenda();
    auto *add = form->findChild<QToolButton *>("imgADDOra");
    auto *sub = form->findChild<QToolButton *>("imgSUBOra");
    QVERIFY(!add->isEnabled()); // browse
    QCOMPARE(add->toolTip(), QStringLiteral("Ore [Incrementa]"));
    QCOMPARE(sub->toolTip(), QStringLiteral("Ore [Decrementa]"));
    form->fnNuovoAppuntamento();
    AgendaControls c(*form);
    c.ora->setText(before);
    // Set after the text, because setText() moves the caret to the end, which would choose the
    // minutes in every row.
    c.ora->setCursorPosition(caret);
    QTest::mouseClick(up ? add : sub, Qt::LeftButton);
    QCOMPARE(c.ora->text(), after);
}

// The today panel opens an appointment: its collaborator is chosen; one of another day than the calendar's
// is not among the rows and the window stays where it was.
void TestAgenda::findFromAnotherDay()
{
    AgendaFixture fx;
    QVERIFY(fx.ready());
    const QDate today = AgendaFixture::today();
    QVERIFY(fx.addAppointment(1, 1, 11, today, "10.30"));
    QVERIFY(fx.addAppointment(2, 2, 12, today, "09.00"));
    QVERIFY(fx.addAppointment(3, 2, 13, today.addDays(1), "09.00"));
    // No "Ultima" setting here: the window opens without a collaborator, and the search itself has
    // to choose one.
    auto form = fx.openAgenda();
    AgendaControls c(*form);
    form->fnCallFindRecord(2);
    QCOMPARE(form->collaboratorKey(), 2);
    QCOMPARE(form->shownKey(), 2);
    // Key 3 is Bianchi's but on 16/03. The search doesn't move the calendar, so key 2 stays shown.
    form->fnCallFindRecord(3);
    QCOMPARE(form->shownKey(), 2);
    QCOMPARE(form->shownDate(), today);
    // Key 1 is Rossi's, so the collaborator changes back and the day is reloaded for him.
    form->fnCallFindRecord(1);
    QCOMPARE(c.utente->currentText(), QStringLiteral("Rossi Mario"));
    QCOMPARE(form->shownKey(), 1);

    // While editing: asked first; No keeps the edit.
    form->fnModifica();
    // Queued before the call, since the question is asked inside it.
    fx.boxes.enqueue(ui::AnswerNo);
    form->fnCallFindRecord(2);
    QCOMPARE(form->Operation(), 2);
    QCOMPARE(fx.boxes.last().title, fnButtonText("Annulla"));
    fx.boxes.enqueue(ui::AnswerYes);
    form->fnCallFindRecord(2);
    // Yes gives up the edit, and the search then goes on to key 2 in the same call.
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(form->shownKey(), 2);
}

// Another workstation books the same time after this one's check and before its save: the save's
// transaction looks again and refuses, with the same message, and nothing of this save is written.
void TestAgenda::bookedMeanwhileInsideTheSave()
{
    AgendaFixture fx;
    QVERIFY(fx.ready());
    fnWriteIni("AGENDA", "Ultima", "1", AppSettings.IniFile);
    auto form = fx.openAgenda();
    AgendaControls c(*form);
    form->fnNuovoAppuntamento();
    c.choosePatient(11);
    c.ora->setText("16:00");
    c.note->setPlainText("prima visita");

    ConnectionPtr other = archive::createConnection();
    QVERIFY(other->open(AppSettings.DatabaseFile, AppSettings.archivePassword(), OpenMode::ReadWrite));
    fx.boxes.setResponder([&](const ui::MessageRequest &r) {
        if (r.buttons == ui::MessageButtons::YesNo) {
            // While the question is open, the other workstation books 16.00 for Rossi.
            other->execute("INSERT INTO [tblAppuntamenti] ([IDAppuntamento], [IDUtente], [IDPaziente], [dtData], "
                           "[sOra]) VALUES (50, 1, 12, ?, '16.00')",
                           {AgendaFixture::today()});
            return int(ui::AnswerYes);
        }
        return int(ui::AnswerOk);
    });
    form->fnSalvaAppuntamento();
    QCOMPARE(fx.boxes.last().text, fnMessageText(msg::RecordDuplicato));
    QCOMPARE(fx.boxes.last().title, QStringLiteral("[Rossi Mario - Ore : 16.00 - Neri Luca]"));
    QCOMPARE(fx.appointments(), QStringList{"50 1 12 2024-03-15 16.00"});
    QCOMPARE(form->Operation(), 1);
    QCOMPARE(c.paziente->currentText(), QStringLiteral("Verdi Anna"));
    QCOMPARE(c.ora->text(), QStringLiteral("16.00"));
    QCOMPARE(c.note->toPlainText(), QStringLiteral("prima visita"));

    // Another time then goes through, with the next free key.
    fx.boxes.setResponder([](const ui::MessageRequest &r) {
        return r.buttons == ui::MessageButtons::YesNo ? int(ui::AnswerYes) : int(ui::AnswerOk);
    });
    c.ora->setText("16.30");
    form->fnSalvaAppuntamento();
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(fx.appointments(), (QStringList{"1 1 11 2024-03-15 16.30 prima visita", "50 1 12 2024-03-15 16.00"}));
    QCOMPARE(c.day(), (QStringList{"16.00 Neri Luca", "16.30 Verdi Anna"}));
}

void TestAgenda::changedElsewhereWhileAsked_data()
{
    QTest::addColumn<QString>("statement"); // what the other workstation does to appointment 1
    QTest::addColumn<QString>("why");       // the end of the refusal's title
    QTest::newRow("moved to another day") << "UPDATE [tblAppuntamenti] SET [dtData] = ? WHERE [IDAppuntamento] = 1"
                                          << "Cambiato da un'altra postazione";
    // The test passes one date to either statement. A delete has no use for it, so the condition
    // "? IS NOT NULL" takes it up and is true.
    QTest::newRow("deleted") << "DELETE FROM [tblAppuntamenti] WHERE [IDAppuntamento] = 1 AND ? IS NOT NULL"
                             << "Eliminato da un'altra postazione";
}

// The appointment edited here is moved or deleted on another workstation while Salva's question is open:
// nothing is written, and the window shows the day as the archive holds it now.
void TestAgenda::changedElsewhereWhileAsked()
{
    QFETCH(QString, statement);
    QFETCH(QString, why);
    AgendaFixture fx;
    QVERIFY(fx.ready());
    const QDate today = AgendaFixture::today();
    QVERIFY(fx.addAppointment(1, 1, 11, today, "10.30"));
    QVERIFY(fx.addAppointment(2, 1, 12, today, "11.30"));
    fnWriteIni("AGENDA", "Ultima", "1", AppSettings.IniFile);
    auto form = fx.openAgenda();
    AgendaControls c(*form);
    // 10.30 is the first row of the day, so Modifica below edits key 1, the one the other
    // workstation changes.
    QCOMPARE(form->shownKey(), 1);
    form->fnModifica();
    c.ora->setText("10:45");

    ConnectionPtr other = archive::createConnection();
    QVERIFY(other->open(AppSettings.DatabaseFile, AppSettings.archivePassword(), OpenMode::ReadWrite));
    // The change is made while Salva's question is open, after the window has loaded the
    // appointment and before it writes.
    fx.boxes.setResponder([&](const ui::MessageRequest &r) {
        if (r.buttons == ui::MessageButtons::YesNo) {
            other->execute(statement, {today.addDays(1)});
            return int(ui::AnswerYes);
        }
        return int(ui::AnswerOk);
    });
    form->fnSalvaAppuntamento();
    QCOMPARE(fx.boxes.last().text, fnMessageText(msg::NonRiuscita));
    QVERIFY2(fx.boxes.last().title.contains(why), qPrintable(fx.boxes.last().title));
    // Unlike a duplicate, this refusal ends the edit: the appointment is no longer there to be
    // saved as it was.
    QCOMPARE(form->Operation(), 0);
    // The typed 10:45 must not turn up anywhere, neither on the moved row nor as a new one.
    QVERIFY(!fx.appointments().join(' ').contains("10.45"));
    QCOMPARE(c.day(), QStringList{"11.30 Neri Luca"});
    // Key 1 has left the day in both cases, so the remaining row is shown.
    QCOMPARE(form->shownKey(), 2);
    // The controls locked during the edit must be free again, or the window could not be used
    // after the refusal.
    QVERIFY(form->button("Nuovo")->isEnabled());
    QVERIFY(c.utente->isEnabled());
}

void TestAgenda::deleteRefreshesTheDay()
{
    AgendaFixture fx;
    QVERIFY(fx.ready());
    const QDate today = AgendaFixture::today();
    QVERIFY(fx.addAppointment(1, 1, 11, today, "10.30"));
    QVERIFY(fx.addAppointment(2, 1, 12, today, "11.30"));
    fnWriteIni("AGENDA", "Ultima", "1", AppSettings.IniFile);
    auto form = fx.openAgenda();
    AgendaControls c(*form);
    // Created after the setup, so that only the deletion is counted.
    QSignalSpy changed(&NotificationHub::instance(), &NotificationHub::tableChanged);
    fx.answerYes();
    // Elimina acts on the appointment shown, here key 1 at 10.30, the first of the day.
    QTest::mouseClick(form->button("Elimina"), Qt::LeftButton);
    QCOMPARE(fx.boxes.last().title, fnButtonText("Elimina"));
    QCOMPARE(fx.appointments(), QStringList{"2 1 12 2024-03-15 11.30"});
    QCOMPARE(c.day(), QStringList{"11.30 Neri Luca"});
    QCOMPARE(form->shownKey(), 2);
    // One signal for the deletion, with the table's name as its argument.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("tblAppuntamenti"));
}

// Stampa: the day of the chosen collaborator in time order, the collaborator and the day in the header.
void TestAgenda::printDay()
{
    AgendaFixture fx;
    QVERIFY(fx.ready());
    const QString shipped = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/REPORT/");
    const QString report = fx.folder() + QStringLiteral("/REPORT/");
    QDir(fx.folder()).mkpath(QStringLiteral("REPORT/parti"));
    // The entry list holds files only, so the subfolder "parti" needs the second loop. A copy that
    // fails stops the test here rather than later in the report.
    for (const QString &file : QDir(shipped).entryList(QDir::Files))
        QVERIFY(QFile::copy(shipped + file, report + file));
    for (const QString &file : QDir(shipped + "parti").entryList(QDir::Files))
        QVERIFY(QFile::copy(shipped + "parti/" + file, report + "parti/" + file));
    const QDate today = AgendaFixture::today();
    QVERIFY(fx.addAppointment(1, 1, 11, today, "11.00", "controllo"));
    QVERIFY(fx.addAppointment(2, 1, 12, today, "09.15", "igiene"));
    QVERIFY(fx.addAppointment(3, 2, 13, today, "09.00"));
    fnWriteIni("AGENDA", "Ultima", "1", AppSettings.IniFile);

    const QString pdf = fx.folder() + "/agenda.pdf";
    QStringList templates;
    // Takes the place of the preview: it notes the template's name, keeps the printed rows for the
    // checks below and writes a PDF whose text can be read.
    reports::setPreviewHandler([&](reports::ReportEngine &engine, const QString &file, QWidget *) {
        templates << QFileInfo(file).fileName();
        reporttest::keepPrintedRows();
        return engine.exportPdf(pdf);
    });
    // The handler is shared by the process and holds references to locals of this test. The guard
    // removes it on every way out, also when a check fails and returns early.
    const auto restore = qScopeGuard([] { reports::setPreviewHandler({}); });

    auto form = fx.openAgenda();
    // Moves off the first row, so that coming back to key 1 after printing proves that the
    // position was restored.
    QTest::mouseClick(form->button("Ultimo"), Qt::LeftButton);
    QCOMPARE(form->shownKey(), 1);
    QTest::mouseClick(form->button("Stampa"), Qt::LeftButton);
    QCOMPARE(templates, QStringList{"agenda.lst"});
    const auto rows = reporttest::printedRows(reports::printtable::Appuntamenti);
    // Two of the three rows: Bianchi's 09.00 is left out. The order is by time, so key 2 at 09.15
    // comes before key 1.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value("Ora").toString(), QStringLiteral("09.15"));
    QCOMPARE(rows[0].value("Paziente").toString(), QStringLiteral("Neri Luca"));
    QCOMPARE(rows[1].value("Note").toString(), QStringLiteral("controllo"));
    QCOMPARE(rows[1].value("Data").toDate(), today);
    QCOMPARE(form->shownKey(), 1); // back on the appointment shown
    const QString text = reporttest::pdfText(pdf);
    for (const char *expected : {"Rossi Mario", "venerdì 15 marzo 2024", "09.15", "Neri Luca", "igiene", "11.00",
                                 "Verdi Anna", "controllo"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
    QVERIFY(!text.contains("Gialli"));
}

// Ctrl+Shift+N and Ctrl+Shift+S run this window's Nuovo and Salva (the collaborator first, the time check).
void TestAgenda::shortcutsReachTheAgendasCommands()
{
    AgendaFixture fx;
    QVERIFY(fx.ready());
    QVERIFY(fx.addAppointment(1, 1, 11, AgendaFixture::today(), "10.30"));
    auto form = fx.openAgenda();
    form->show();
    form->activateWindow();
    // Shortcuts are delivered only to an active window, so the test waits until it is one.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    AgendaControls c(*form);
    c.paziente->setFocus();
    QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // Nuovo ran and was refused for want of a collaborator; the box below shows that the shortcut
    // reached it.
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(fx.boxes.last().text, fnMessageText(msg::CampoOmesso));

    c.chooseCollaborator(1);
    QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form->Operation(), 1);
    c.choosePatient(12);
    c.ora->setText("10:30");
    fx.answerYes();
    // Sent to the time field rather than the window: the shortcut must work while the user is
    // typing there.
    QTest::keyClick(c.ora, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(fx.boxes.last().text, fnMessageText(msg::RecordDuplicato));
    QCOMPARE(fx.appointments().size(), 1);
    // A free time in the same edit; the second Salva writes key 2 beside the existing key 1.
    c.ora->setText("10:45");
    QTest::keyClick(c.ora, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(fx.appointments().last(), QStringLiteral("2 1 12 2024-03-15 10.45"));
}

// The watcher tells of commits of other connections only, once per change, and not of reads.
void TestAgenda::changeWatcherSeesOtherConnections()
{
    AgendaFixture fx;
    QVERIFY(fx.ready());
    const ConnectionPtr own = archive::openArchive().connection;
    std::unique_ptr<archive::ChangeWatcher> watcher(archive::ChangeWatcher::create(own, 50));
    QVERIFY(watcher);
    QSignalSpy changed(watcher.get(), &archive::ChangeWatcher::changed);
    watcher->start();
    // A commit on the watched connection itself, which must not count as a change from outside.
    QVERIFY(own->execute("UPDATE [tblAnagrafiche] SET [sNote] = 'a' WHERE [IDAnagrafica] = 1"));
    // Checked directly, so that the zero below doesn't depend on how long the test waited.
    watcher->check();
    QCOMPARE(changed.count(), 0);

    ConnectionPtr other = archive::createConnection();
    QVERIFY(other->open(AppSettings.DatabaseFile, AppSettings.archivePassword(), OpenMode::ReadWrite));
    ResultSet rs;
    QVERIFY(other->query("SELECT * FROM [tblAppuntamenti]", rs));
    watcher->check();
    QCOMPARE(changed.count(), 0);
    QVERIFY(other->execute("UPDATE [tblAnagrafiche] SET [sNote] = 'b' WHERE [IDAnagrafica] = 1"));
    // No check() this time: the watcher has to notice the commit by itself, within a second.
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 1000);
    // Time for a second signal to arrive, if the same change were told twice.
    QTest::qWait(200);
    QCOMPARE(changed.count(), 1);
}

void TestAgenda::saveBrokenAtEachStatement_data()
{
    QTest::addColumn<bool>("move"); // an appointment moved to another day, or a new one
    QTest::newRow("new") << false;
    QTest::newRow("moved") << true;
}

// The save broken at each of its statements: the archive holds all of it or nothing, and a save that did
// not go through leaves the window editing with what was typed.
void TestAgenda::saveBrokenAtEachStatement()
{
    QFETCH(bool, move);
    AgendaFixture fx;
    QVERIFY(fx.ready());
    const QDate today = AgendaFixture::today();
    QVERIFY(fx.addAppointment(1, 1, 11, today, "10.30"));
    fnWriteIni("AGENDA", "Ultima", "1", AppSettings.IniFile);
    auto form = fx.openAgenda();
    AgendaControls c(*form);
    auto *calendar = form->findChild<QCalendarWidget *>("calAgenda");
    // The wrapper stands between the window and its connection, so it counts and breaks the
    // window's statements. The fixture works on its own db() and is not affected.
    auto faulty = std::make_shared<FaultyConnection>(form->dcMain.connection());
    form->dcMain.setConnection(faulty);
    form->fnLoadDay();
    fx.answerYes();
    const QStringList before = fx.appointments();
    // The two expected rows: key 1 moved from 15/03 to 18/03 with its patient 11, or a new key 2
    // for patient 12 today.
    const QString saved = move ? QStringLiteral("1 1 11 2024-03-18 10.45 nota") : QStringLiteral("2 1 12 2024-03-15 10.45 nota");

    // One whole save as the user does it. It runs once unbroken and then once for each statement,
    // so the statements must come in the same order each time.
    auto attempt = [&] {
        if (move) {
            form->fnModifica();
            calendar->setSelectedDate(today.addDays(3));
        } else {
            form->fnNuovoAppuntamento();
            c.choosePatient(12);
        }
        c.ora->setText("10:45");
        c.note->setPlainText("nota");
        form->fnSalvaAppuntamento();
    };
    auto reset = [&] {
        // Back to where the attempt started, in the archive and in the window.
        QVERIFY(fx.db().execute("DELETE FROM [tblAppuntamenti]"));
        QVERIFY(fx.addAppointment(1, 1, 11, today, "10.30"));
        fx.boxes.clear();
        // Leaves the edit a broken save may have kept open; while editing, the calendar would
        // change the appointment's day instead of reloading the list.
        form->fnCancelUpdate();
        calendar->setSelectedDate(today);
        // Brings the window back to key 1, which Modifica edits in the next attempt.
        form->fnCallFindRecord(1);
    };

    // The unbroken run comes first: it shows that the save works and gives the number of
    // statements to break.
    faulty->disarm();
    attempt();
    QCOMPARE(form->Operation(), 0);
    QVERIFY(fx.appointments().contains(saved));
    const int count = faulty->statementCount();
    // Guards the loop below: with a count near zero it would pass while testing almost nothing.
    QVERIFY(count > 3);
    for (int n = 1; n <= count; ++n) {
        reset();
        // Armed after the reset and disarmed right after the attempt, so that only statements of
        // the attempt itself can fail. Statements are counted from 1.
        faulty->arm(n);
        attempt();
        faulty->disarm();
        const QStringList after = fx.appointments();
        if (form->Operation() == 0) {
            // A read outside the save's transaction failed (the check before the question, whose answer
            // the transaction gives again, or the refresh after the commit): the whole save is there.
            QVERIFY2(after.contains(saved), qPrintable(QString::number(n)));
            continue;
        }
        // Not saved, so nothing may have changed: a row half written or an extra one would show up
        // here.
        QVERIFY2(after == before, qPrintable(QString::number(n) + ": " + after.join(" | ")));
        QCOMPARE(fx.boxes.last().text, fnMessageText(msg::NonRiuscita));
        // Typed as 10:45; the window has normalized it, and the failed save keeps it in that form.
        QCOMPARE(c.ora->text(), QStringLiteral("10.45"));
        QCOMPARE(c.note->toPlainText(), QStringLiteral("nota"));
        // A moved appointment keeps its own patient 11, a new one the 12 chosen in the attempt.
        QCOMPARE(c.paziente->currentData().toInt(), move ? 11 : 12);
    }
}

// Supplies main() with the application object that widgets need. The include below brings in the
// meta-object code for a Q_OBJECT class declared in a source file.
QTEST_MAIN(TestAgenda)
#include "tst_agenda.moc"
