#include "ShellFixture.h"

#include "app/mainwindow/AppWindows.h"
#include "app/today/ui/frmLeft.h"
#include "ui/forms/RecordForm.h"
#include "core/NotificationHub.h"
#include "ui/pickers/ListHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea> // before WindowManager.h
#include "ui/WindowManager.h"
#include <QTreeWidget>
#include <QtTest>

namespace {
// The tree as text: practitioner, then "  " + each appointment.
QStringList treeLines(const frmLeft &panel)
{
    // Needs a panel that owns a tree named tvwMain. Only two levels are read, so one practitioner
    // with one appointment gives two lines, "Rossi" and "  [09.00] - Verdi".
    QStringList lines;
    const auto *tree = panel.findChild<QTreeWidget *>("tvwMain");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *node = tree->topLevelItem(i);
        lines << node->text(0);
        for (int c = 0; c < node->childCount(); ++c)
            lines << "  " + node->child(c)->text(0);
    }
    return lines;
}
} // namespace

class TestTodayPanel : public QObject
{
    Q_OBJECT
private slots:
    void appointmentsOfTodayUnderTheirPractitioner()
    {
        // Declared before the panel, so it is destroyed after it and the archive outlives the
        // widget that reads it.
        ShellFixture fx;
        QVERIFY(fx.ok());
        const QDate today(2024, 3, 15);
        // The second argument decides who gets a node: people with 4 do, those with 1 or 5 do not.
        QVERIFY(fx.addPerson(1, 4, "Rossi", "Mario"));
        QVERIFY(fx.addPerson(2, 1, "Verdi", "Anna"));
        QVERIFY(fx.addPerson(3, 4, "Bianchi"));      // no first name: no trailing space
        QVERIFY(fx.addPerson(4, 1, "Neri", "Luca"));
        QVERIFY(fx.addPerson(5, 4, "Gialli", "Eva")); // no appointments today
        QVERIFY(fx.addPerson(6, 5, "Tecnico"));       // a technician is not a practitioner
        QVERIFY(fx.addAppointment(1, 1, 2, today, "11.30"));
        QVERIFY(fx.addAppointment(2, 1, 4, today, "09.00"));
        QVERIFY(fx.addAppointment(3, 1, 2, today, "09.00"));        // same time: both shown
        QVERIFY(fx.addAppointment(4, 1, 2, today.addDays(1), "08.00")); // tomorrow
        QVERIFY(fx.addAppointment(5, 3, 99, today, "10.00"));       // the patient no longer exists
        QVERIFY(fx.addAppointment(6, 5, 2, today.addDays(-1), "10.00"));

        frmLeft panel;
        panel.fnInit();
        const QStringList lines = treeLines(panel);
        // Three practitioners plus appointments 1, 2, 3 and 5 make seven lines; 4 and 6 fall on
        // the neighbouring days.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.at(0), QStringLiteral("Rossi Mario"));
        // Ten characters cover the indent, the bracketed time and one space. The two rows at 09.00
        // may come in either order, so their times are compared by position and their names by
        // membership.
        QCOMPARE(lines.at(1).left(10), QStringLiteral("  [09.00] "));
        QCOMPARE(lines.at(2).left(10), QStringLiteral("  [09.00] "));
        QCOMPARE(QStringList({lines.at(1), lines.at(2)}).contains("  [09.00] - Neri Luca"), true);
        QCOMPARE(QStringList({lines.at(1), lines.at(2)}).contains("  [09.00] - Verdi Anna"), true);
        QCOMPARE(lines.at(3), QStringLiteral("  [11.30] - Verdi Anna"));
        // Practitioners 1, 3 and 5 come in that order, which is not alphabetical: Bianchi stands
        // after Rossi.
        QCOMPARE(lines.at(4), QStringLiteral("Bianchi"));
        // Patient 99 has no record, yet the appointment keeps its row with nothing after the dash.
        QCOMPARE(lines.at(5), QStringLiteral("  [10.00] - "));
        QCOMPARE(lines.at(6), QStringLiteral("Gialli Eva"));
    }

    void keysAndTitle()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(fx.addPerson(12, 4, "Rossi"));
        QVERIFY(fx.addAppointment(7, 12, 0, QDate(2024, 3, 15), "08.15"));
        QVERIFY(fx.addAppointment(8, 12, 0, QDate(2024, 3, 15), "08.15"));
        frmLeft panel;
        panel.fnInit();
        QCOMPARE(panel.findChild<QLabel *>("lblFrmTitle")->text(), QStringLiteral("Appuntamenti : 15/03/2024"));
        QCOMPARE(panel.windowTitle(), QStringLiteral("Appuntamenti"));
        const auto *tree = panel.findChild<QTreeWidget *>("tvwMain");
        const QTreeWidgetItem *node = tree->topLevelItem(0);
        // The practitioner's number, 12, is padded to eight digits after the three-letter prefix
        // and two more digits. For the appointment below only the first 21 of the key's characters
        // are compared, leaving its last part free.
        QCOMPARE(fnItemKey(node), QStringLiteral("ANA" "00" "00000012" "00000000" "0001"));
        QCOMPARE(fnItemKey(node->child(0)).left(21), QStringLiteral("AGE" "01" "00000007" "00000000"));
        // Both appointments are at 08.15, so this also relies on number 7 coming before number 8.
        QCOMPARE(fnKeyId(fnItemKey(node->child(1))), 8);
        QVERIFY(!node->icon(0).isNull());
        QVERIFY(!node->child(0)->icon(0).isNull());
    }

    void emptyWithoutPractitioners()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(fx.addPerson(1, 1, "Verdi"));
        frmLeft panel;
        panel.fnInit();
        QCOMPARE(panel.findChild<QTreeWidget *>("tvwMain")->topLevelItemCount(), 0);
    }

    // Other windows ask for a rebuild through the notification hub; the clock gives the day.
    void refreshOnRequest()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(fx.addPerson(1, 4, "Rossi"));
        QVERIFY(fx.addPerson(2, 1, "Verdi"));
        frmLeft panel;
        panel.fnInit();
        QCOMPARE(treeLines(panel), QStringList({"Rossi"}));

        QVERIFY(fx.addAppointment(1, 1, 2, QDate(2024, 3, 16), "09.00"));
        NotificationHub::instance().requestTodayPanelRefresh();
        QCOMPARE(treeLines(panel), QStringList({"Rossi"})); // tomorrow's appointment

        // The clock must move before the request, because the rebuild takes its day from it. The
        // tree is compared right after the call, with no event loop in between, so the rebuild has
        // to happen inside it.
        fx.clock.set(QDateTime(QDate(2024, 3, 16), QTime(8, 0)));
        NotificationHub::instance().requestTodayPanelRefresh();
        QCOMPARE(treeLines(panel), QStringList({"Rossi", "  [09.00] - Verdi"}));
        QCOMPARE(panel.shownDate(), QDate(2024, 3, 16));
        QCOMPARE(panel.findChild<QLabel *>("lblFrmTitle")->text(), QStringLiteral("Appuntamenti : 16/03/2024"));
    }

    // A saved or deleted appointment announced by the agenda rebuilds the tree.
    void refreshOnAppointmentChange()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(fx.addPerson(1, 4, "Rossi"));
        frmLeft panel;
        panel.fnInit();
        QVERIFY(fx.addAppointment(1, 1, 0, QDate(2024, 3, 15), "09.00"));
        // The appointment is already in the archive here, so an unchanged tree shows that news of
        // another table causes no rebuild.
        NotificationHub::instance().notifyTableChanged("tblCausali");
        QCOMPARE(treeLines(panel), QStringList({"Rossi"}));
        NotificationHub::instance().notifyTableChanged("tblAppuntamenti");
        QCOMPARE(treeLines(panel), QStringList({"Rossi", "  [09.00] - "}));
    }

    // A double-click on an appointment opens the agenda on it; with the agenda open, it moves there.
    void doubleClickOpensTheAgenda()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        WindowManager &windows = WindowManager::instance();
        app::registerWindows(windows);
        if (!windows.isRegistered("frmAgendaAppuntamenti"))
            QSKIP("built without the agenda");
        QVERIFY(fx.addPerson(1, 4, "Rossi"));
        QVERIFY(fx.addPerson(2, 4, "Bianchi"));
        QVERIFY(fx.addPerson(3, 1, "Verdi"));
        QVERIFY(fx.addAppointment(7, 1, 3, QDate(2024, 3, 15), "08.15"));
        QVERIFY(fx.addAppointment(8, 2, 3, QDate(2024, 3, 15), "09.45"));
        // Added last but earliest in the day: the children are sorted by time, which puts
        // appointment 8 at index 1 instead of 0.
        QVERIFY(fx.addAppointment(9, 2, 3, QDate(2024, 3, 15), "08.00"));
        frmLeft panel;
        panel.fnInit();
        auto *tree = panel.findChild<QTreeWidget *>("tvwMain");
        QCOMPARE(tree->topLevelItem(1)->child(1)->text(0), QStringLiteral("[09.45] - Verdi"));

        emit tree->itemDoubleClicked(tree->topLevelItem(1)->child(1), 0);
        auto *agenda = qobject_cast<RecordForm *>(windows.loadedForm("frmAgendaAppuntamenti"));
        QVERIFY(agenda);
        QCOMPARE(agenda->dcMain.value("IDAppuntamento").toInt(), 8);
        QCOMPARE(agenda->findChild<QComboBox *>("cmbUtente")->currentText().trimmed(), QStringLiteral("Bianchi"));

        // Appointment 7 belongs to the other practitioner, so the open agenda has to change both
        // its record and the choice in cmbUtente.
        emit tree->itemDoubleClicked(tree->topLevelItem(0)->child(0), 0);
        QCOMPARE(windows.loadedForm("frmAgendaAppuntamenti"), agenda); // the same window, moved
        QCOMPARE(agenda->dcMain.value("IDAppuntamento").toInt(), 7);
        QCOMPARE(agenda->findChild<QComboBox *>("cmbUtente")->currentText().trimmed(), QStringLiteral("Rossi"));
        // WindowManager is shared by the whole process, so the agenda is unloaded here and not
        // left for the next test.
        windows.fnUnloadForm(agenda);
    }

    void doubleClickOnPractitionerDoesNothing()
    {
        ShellFixture fx;
        QVERIFY(fx.ok());
        QVERIFY(fx.addPerson(1, 4, "Rossi"));
        frmLeft panel;
        panel.fnInit();
        auto *tree = panel.findChild<QTreeWidget *>("tvwMain");
        // This node's key starts with ANA and names a person, so there is no appointment to open.
        emit tree->itemDoubleClicked(tree->topLevelItem(0), 0);
        QCOMPARE(fx.boxes.count(), 0);
        QCOMPARE(tree->topLevelItemCount(), 1);
    }
};

// Widgets need the application object this macro creates; the moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTodayPanel)
#include "tst_todaypanel.moc"
