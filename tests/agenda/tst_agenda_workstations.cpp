// Two workstations on one archive: each a process of its own (tst_agenda_workstation) beside the windows
// of this one.

#include "AgendaFixture.h"

#include "app/today/ui/frmLeft.h"
#include "base/IniFile.h"
#include "ui/forms/ImageButton.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

QStringList runWorkstation(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(AGENDA_WORKSTATION), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qWarning() << "workstation" << args << p.exitCode() << p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QStringList panelLines(const frmLeft &panel)
{
    QStringList lines;
    const auto *tree = panel.findChild<QTreeWidget *>("tvwMain");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        lines << tree->topLevelItem(i)->text(0);
        for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c)
            lines << "  " + tree->topLevelItem(i)->child(c)->text(0);
    }
    return lines;
}

} // namespace

class TestAgendaWorkstations : public QObject
{
    Q_OBJECT
private slots:
    void sameTimeBookedAtOnce();
    void anotherWorkstationBooksMovesDeletes();
    void waitsForTheEditToEnd();
    void holdsBackUnderAQuestion();
};

// Two workstations book the same 200 times of one collaborator's day at once, each through its agenda:
// every time is booked exactly once, each refusal is answered with "Record Duplicato", and the rows that
// were there stay as they were.
void TestAgendaWorkstations::sameTimeBookedAtOnce()
{
    AgendaFixture fx;
    QVERIFY(fx.ready());
    const QDate day(2024, 4, 2);
    QVERIFY(fx.addAppointment(1, 1, 11, day, "07.00", "prima"));
    QVERIFY(fx.addAppointment(2, 2, 12, day, "08.00"));
    QVERIFY(fx.addAppointment(3, 1, 13, day.addDays(1), "08.00"));
    const QStringList before = fx.appointments();

    const int count = 200;
    const QString go = fx.folder() + "/go";
    const QStringList args{fx.folder(), "book", "1", "11", day.toString(Qt::ISODate), QString::number(count), go};
    QProcess a, b;
    a.start(QStringLiteral(AGENDA_WORKSTATION), args);
    QStringList argsB = args;
    argsB[3] = QStringLiteral("12");
    b.start(QStringLiteral(AGENDA_WORKSTATION), argsB);
    QVERIFY(a.waitForReadyRead(30000));
    QVERIFY(b.waitForReadyRead(30000));
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY(a.waitForFinished(180000));
    QVERIFY(b.waitForFinished(180000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    const QStringList linesA = QString::fromUtf8(a.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QStringList linesB = QString::fromUtf8(b.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(linesA.size(), count + 1);
    QCOMPARE(linesB.size(), count + 1);

    int okA = 0, okB = 0, refusals = 0;
    for (int i = 0; i < count; ++i) {
        const QString time = QStringLiteral("%1.%2").arg(8 + i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        const QString la = linesA.at(i + 1), lb = linesB.at(i + 1);
        const bool savedA = la == "OK " + time, savedB = lb == "OK " + time;
        QVERIFY2(savedA != savedB, qPrintable(la + " / " + lb)); // exactly one of the two
        const QString refused = savedA ? lb : la;
        // The refusal names the patient the other workstation booked at that time.
        const QString holder = savedA ? QStringLiteral("Verdi Anna") : QStringLiteral("Neri Luca");
        QCOMPARE(refused, "DUP " + time + " [Rossi Mario - Ore : " + time + " - " + holder + "]");
        okA += savedA;
        okB += savedB;
        ++refusals;
    }
    QCOMPARE(okA + okB, count);
    QCOMPARE(refusals, count);

    // One appointment per time, of the workstation that reported it saved; the rows before untouched.
    const QStringList after = fx.appointments();
    QCOMPARE(after.size(), before.size() + count);
    for (const QString &line : before)
        QVERIFY(after.contains(line));
    ResultSet rs;
    QVERIFY(fx.db().query("SELECT [sOra], COUNT(*) AS [n], MIN([IDPaziente]) AS [p] FROM [tblAppuntamenti] "
                          "WHERE [IDUtente] = 1 AND [dtData] = ? GROUP BY [sOra]",
                          rs, {day}));
    QCOMPARE(rs.rows.size(), count + 1); // with 07.00
    for (int r = 0; r < rs.rows.size(); ++r) {
        QCOMPARE(rs.value(r, "n").toInt(), 1);
        const QString time = rs.value(r, "sOra").toString();
        if (time == "07.00")
            continue;
        const int patient = rs.value(r, "p").toInt();
        QVERIFY(linesA.contains("OK " + time) ? patient == 11 : patient == 12);
    }
}

// Another workstation books, moves and deletes an appointment of today: the open agenda and the today
// panel show each change within two seconds, without any action here.
void TestAgendaWorkstations::anotherWorkstationBooksMovesDeletes()
{
    AgendaFixture fx;
    QVERIFY(fx.ready());
    const QDate today = AgendaFixture::today(); // the other workstation books on that day of its calendar
    QVERIFY(fx.addAppointment(1, 1, 11, today, "09.00"));
    fnWriteIni("AGENDA", "Ultima", "1", AppSettings.IniFile);
    auto form = fx.openAgenda();
    AgendaControls c(*form);
    frmLeft panel;
    panel.fnInit();
    QCOMPARE(c.day(), QStringList{"09.00 Verdi Anna"});
    QCOMPARE(panelLines(panel), (QStringList{"Rossi Mario", "  [09.00] - Verdi Anna", "Bianchi"}));

    QCOMPARE(runWorkstation({fx.folder(), "at", "1", "12", today.toString(Qt::ISODate), "10:15"}),
             (QStringList{"READY", "OK 10:15"}));
    QTRY_COMPARE_WITH_TIMEOUT(c.day(), (QStringList{"09.00 Verdi Anna", "10.15 Neri Luca"}), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(panelLines(panel),
                              (QStringList{"Rossi Mario", "  [09.00] - Verdi Anna", "  [10.15] - Neri Luca", "Bianchi"}),
                              2000);
    QCOMPARE(form->shownKey(), 1); // the appointment shown stays shown

    QCOMPARE(runWorkstation({fx.folder(), "move", "1", today.addDays(1).toString(Qt::ISODate)}), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(c.day(), QStringList{"10.15 Neri Luca"}, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(panelLines(panel), (QStringList{"Rossi Mario", "  [10.15] - Neri Luca", "Bianchi"}), 2000);

    QCOMPARE(runWorkstation({fx.folder(), "delete", "2"}), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(c.day(), QStringList(), 2000);
    QTRY_COMPARE_WITH_TIMEOUT(panelLines(panel), (QStringList{"Rossi Mario", "Bianchi"}), 2000);
    QVERIFY(!form->button("Modifica")->isEnabled());
}

// While this workstation edits, what another books waits: the fields keep what is typed, and the day is
// read again once the edit ends.
void TestAgendaWorkstations::waitsForTheEditToEnd()
{
    AgendaFixture fx;
    QVERIFY(fx.ready());
    const QDate today = AgendaFixture::today();
    QVERIFY(fx.addAppointment(1, 1, 11, today, "09.00"));
    fnWriteIni("AGENDA", "Ultima", "1", AppSettings.IniFile);
    auto form = fx.openAgenda();
    AgendaControls c(*form);
    form->fnModifica();
    c.note->setPlainText("in corso");

    QCOMPARE(runWorkstation({fx.folder(), "at", "1", "12", today.toString(Qt::ISODate), "11.00"}),
             (QStringList{"READY", "OK 11.00"}));
    QTest::qWait(1500);
    QCOMPARE(c.day(), QStringList{"09.00 Verdi Anna"});
    QCOMPARE(c.note->toPlainText(), QStringLiteral("in corso"));
    QCOMPARE(form->Operation(), 2);

    fx.boxes.enqueue(ui::AnswerYes);
    form->fnAnnulla();
    QTRY_COMPARE_WITH_TIMEOUT(c.day(), (QStringList{"09.00 Verdi Anna", "11.00 Neri Luca"}), 2000);
    QCOMPARE(form->shownKey(), 1);
}

// While a question or a preview is open above the agenda (Elimina asks about the appointment shown),
// the day is not read again under it; it is once the box closes.
void TestAgendaWorkstations::holdsBackUnderAQuestion()
{
    AgendaFixture fx;
    QVERIFY(fx.ready());
    const QDate today = AgendaFixture::today();
    QVERIFY(fx.addAppointment(1, 1, 11, today, "09.00"));
    fnWriteIni("AGENDA", "Ultima", "1", AppSettings.IniFile);
    auto form = fx.openAgenda();
    AgendaControls c(*form);
    QDialog box(form.get());
    box.setModal(true);
    QStringList underTheBox;
    QTimer::singleShot(0, &box, [&] {
        runWorkstation({fx.folder(), "at", "1", "12", today.toString(Qt::ISODate), "08.00"});
        QTest::qWait(1500);
        underTheBox = c.day();
        box.accept();
    });
    box.exec();
    QCOMPARE(underTheBox, QStringList{"09.00 Verdi Anna"});
    QTRY_COMPARE_WITH_TIMEOUT(c.day(), (QStringList{"08.00 Neri Luca", "09.00 Verdi Anna"}), 2000);
    QCOMPARE(form->shownKey(), 1);
}

QTEST_MAIN(TestAgendaWorkstations)
#include "tst_agenda_workstations.moc"
