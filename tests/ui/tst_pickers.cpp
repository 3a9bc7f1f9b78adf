#include "archive/ArchiveFixture.h"
#include "core/Messages.h"
#include "ui/ShellService.h"
#include "ui/help/HelpWindow.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/pickers/frmCalendar.h"
#include "ui/pickers/frmCerca.h"
#include "ui/pickers/frmInserisci.h"
#include "core/testing/FixedClock.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QtTest>

namespace {

// A window that receives what the pickers hand back.
class Receiver : public QWidget, public FormProtocol, public InsertReceiver
{
public:
    void fnInit(const QVariant &) override {}
    void fnCallFindRecord(const QVariant &key) override { found << key; }
    void fnAddItem(int key) override
    {
        added << key;
        chosen->addItem(QString::number(key), key);
    }
    QVariantList found;
    QList<int> added;
    QComboBox *chosen = new QComboBox(this);
};

// Finds the control by object name at any depth. An absent one gives null after its name is
// logged, so a renamed control can be traced from the test output.
template <typename T>
T *child(QWidget *dialog, const char *name)
{
    T *w = dialog->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qWarning() << "missing control" << name;
    return w;
}

void clickLabel(QWidget *label)
{
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
}

} // namespace

class tst_Pickers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_fx.reset(); }

    void search_data();
    void search();
    void searchEmptyTable();
    void searchTexts();

    void multipleChoiceShowsChosenRows();
    void multipleChoiceFilter();
    void multipleChoiceOk();
    void multipleChoiceOkWithNothingChecked();
    void multipleChoiceCancel();

    void calendar_data();
    void calendar();
    void calendarMonthSteps_data();
    void calendarMonthSteps();
    void calendarClickOnOtherMonth();
    void calendarOkAndCancel();
    void calendarTexts();

    void linkCursorOfTheTheme();

private:
    // One archive serves all the tests: it is filled in initTestCase, and no later test adds or
    // removes people, so they do not depend on each other's order.
    std::unique_ptr<ArchiveFixture> m_fx;
};

void tst_Pickers::initTestCase()
{
    // The calendar tests expect month names such as "Febbraio", so the default locale is fixed
    // before the first dialog exists and the machine's own settings do not matter.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    m_fx = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fx->ok());
    Connection &c = m_fx->db();
    const QString insert = QStringLiteral(
        "INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sCognomeRS], [sNome], [IDCategoria]) VALUES (?, ?, ?, ?)");
    // Some rows are there to show whether a pattern character is taken literally: key 5 would also
    // fit "A_" if the underscore stood for any character, and key 7 would fit "Star*" if the star
    // did. The filter tests rely on the categories: 1 has two people, 3 has none.
    const QList<QVariantList> people{
        {1, "D'Angelo", "Rita", 1},  {2, "Rossi", "Mario", 1},     {3, "50% Sconti", QVariant(), 6},
        {4, "A_B Srl", QVariant(), 6}, {5, "AxB Spa", QVariant(), 6}, {6, "Star*", QVariant(), 6},
        {7, "Starlight", QVariant(), 6}, {8, "[Nota]", QVariant(), 6}, {9, "Nota", QVariant(), 6},
        {10, "Bianchi", "Luca", 4},
    };
    for (const QVariantList &p : people)
        QVERIFY(c.execute(insert, p));
}

void tst_Pickers::search_data()
{
    QTest::addColumn<int>("valType");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");        // 0: nothing found
    QTest::addColumn<QString>("message"); // the box shown, empty for none

    const QString key = QStringLiteral("IDAnagrafica");
    const QString name = QStringLiteral("sCognomeRS");
    // ValType 3 reads the typed text as a whole number: leading blanks and trailing text are
    // dropped and a comma or point ends it, so "  10abc " gives 10 and "2.9" gives 2. A value of
    // 0, as from "0,5" or "abc", is reported as a missing field and not as a key that was not
    // found.
    QTest::newRow("number") << 3 << key << "2" << 2 << "";
    QTest::newRow("number with blanks and trailing text") << 3 << key << "  10abc " << 10 << "";
    QTest::newRow("decimal comma: the whole part") << 3 << key << "1,5" << 1 << "";
    QTest::newRow("decimal point: the whole part") << 3 << key << "2.9" << 2 << "";
    QTest::newRow("zero before the comma") << 3 << key << "0,5" << 0 << msg::CampoOmesso;
    QTest::newRow("number not in the table") << 3 << key << "99" << 0 << msg::NonTrovato;
    QTest::newRow("letters in a numeric search") << 3 << key << "abc" << 0 << msg::CampoOmesso;
    QTest::newRow("zero") << 3 << key << "0" << 0 << msg::CampoOmesso;
    QTest::newRow("empty number") << 3 << key << "   " << 0 << msg::CampoOmesso;
    QTest::newRow("empty text") << 8 << name << "  " << 0 << msg::CampoOmesso;
    QTest::newRow("text prefix without case") << 8 << name << "ros" << 2 << "";
    QTest::newRow("quote") << 8 << name << "d'an" << 1 << "";
    QTest::newRow("percent taken literally") << 8 << name << "50%" << 3 << "";
    // As a wildcard this would match all ten rows; taken literally it begins no surname, hence the
    // not-found box.
    QTest::newRow("percent does not match anything") << 8 << name << "%" << 0 << msg::NonTrovato;
    QTest::newRow("underscore taken literally") << 8 << name << "A_" << 4 << "";
    QTest::newRow("star taken literally") << 8 << name << "Star*" << 6 << "";
    QTest::newRow("star does not match anything") << 8 << name << "*" << 0 << msg::NonTrovato;
    QTest::newRow("bracket taken literally") << 8 << name << "[No" << 8 << "";
    QTest::newRow("question mark taken literally") << 8 << name << "Nota?" << 0 << msg::NonTrovato;
    QTest::newRow("no match") << 8 << name << "Zanetti" << 0 << msg::NonTrovato;
    QTest::newRow("quote cannot widen the search") << 8 << name << "' OR 1=1 OR ''='" << 0 << msg::NonTrovato;
}

void tst_Pickers::search()
{
    QFETCH(int, valType);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, message);

    ui::testing::ScriptedMessageService boxes;
    Receiver owner;
    frmCerca dlg;
    dlg.SourceForm = &owner;
    dlg.SearchTable = QStringLiteral("tblAnagrafiche");
    dlg.SearchField = field;
    dlg.MainField = QStringLiteral("IDAnagrafica");
    dlg.ValType = valType;
    // fnInit comes after the properties are set. The dialog is then shown modeless, so the click
    // on OK runs its handler directly and the checks below see the outcome.
    dlg.fnInit();
    dlg.show();
    child<QLineEdit>(&dlg, "txtCerca")->setText(typed);
    child<QPushButton>(&dlg, "cmdOK")->click();

    // Keys in the fixture start at 1, which leaves 0 free to mean that nothing is found. On
    // success the dialog reports the key once, closes and shows no box; on failure the owner is
    // not called.
    if (key) {
        QCOMPARE(owner.found, QVariantList{key});
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(boxes.count(), 0);
    } else {
        QVERIFY(owner.found.isEmpty());
        QVERIFY(dlg.isVisible()); // stays open for another try
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, fnMessageText(message));
        if (message == QLatin1String(msg::CampoOmesso))
            QCOMPARE(boxes.last().title, QStringLiteral("[ Cerca ]"));
        else
            QCOMPARE(boxes.last().title, QStringLiteral("Clinora 5"));
    }
}

void tst_Pickers::searchEmptyTable()
{
    ui::testing::ScriptedMessageService boxes;
    Receiver owner;
    frmCerca dlg;
    dlg.prForm = &owner; // the same property under its other name
    dlg.SearchTable = QStringLiteral("tblMacro");
    dlg.SearchField = dlg.MainField = QStringLiteral("IDMacro");
    dlg.fnInit();
    child<QLineEdit>(&dlg, "txtCerca")->setText(QStringLiteral("1"));
    child<QPushButton>(&dlg, "cmdOK")->click();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, fnMessageText(QString::fromLatin1(msg::NonTrovato)));
    QVERIFY(owner.found.isEmpty());

    // Names that are not plain field names never reach the archive.
    dlg.SearchTable = QStringLiteral("tblMacro]; DROP TABLE [tblMacro");
    // A table name cannot be a bound value in SQL, it has to be part of the statement's text. A
    // name that is not a plain identifier therefore yields an empty statement; OK then shows a
    // second box, and the table is still there.
    QCOMPARE(dlg.searchStatement(QStringLiteral("1")), QString());
    child<QPushButton>(&dlg, "cmdOK")->click();
    QCOMPARE(boxes.count(), 2);
    QVERIFY(m_fx->db().tableExists(QStringLiteral("tblMacro")));
}

void tst_Pickers::searchTexts()
{
    frmCerca dlg;
    dlg.fnInit();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Cerca"));
    QCOMPARE(child<QLabel>(&dlg, "lblFrmTitle")->text(), QStringLiteral("Cerca"));
    QCOMPARE(child<QLabel>(&dlg, "lblCerca")->text(), QStringLiteral("Cerca"));
    QCOMPARE(child<QPushButton>(&dlg, "cmdOK")->text(), QStringLiteral("OK"));
    QCOMPARE(child<QPushButton>(&dlg, "cmdAnnulla")->text(), QStringLiteral("Annulla"));
    QVERIFY(child<QPushButton>(&dlg, "cmdAiuto")->isHidden());
    QCOMPARE(child<QLineEdit>(&dlg, "txtCerca")->property("tag").toString(), QStringLiteral("Standard"));
}

namespace {
// Sets up the multiple-choice dialog as a window would: the rows already chosen go into the combo
// first, then the names for the people table (A) and the category table (B) are set, and fnInit
// comes last because it fills the list and the filter from them. owner is declared before dlg, so
// the dialog is destroyed first and does not outlive the window and combo it points to.
struct Chooser
{
    Receiver owner;
    frmInserisci dlg;
    explicit Chooser(const QList<int> &already)
    {
        // This text differs from the one the dialog builds for its list, so a row can be
        // recognised as chosen only by its item data, the key.
        for (int key : already)
            owner.chosen->addItem(QStringLiteral("chosen %1").arg(key), key);
        dlg.prForm = &owner;
        dlg.prCmbLst = owner.chosen;
        dlg.prTblAName = QStringLiteral("tblAnagrafiche");
        dlg.prTblAIndex = QStringLiteral("IDAnagrafica");
        dlg.prTblAFieldA = QStringLiteral("sCognomeRS");
        dlg.prTblAFieldB = QStringLiteral("sNome");
        dlg.prTblBName = QStringLiteral("tblCategorie");
        dlg.prTblBIndex = QStringLiteral("IDCategoria");
        dlg.prTblBFieldA = QStringLiteral("sDescrizione");
        dlg.fnInit();
    }
    QListWidget *list() { return child<QListWidget>(&dlg, "lstMain"); }
    QStringList checkedTexts()
    {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            if (list()->item(i)->checkState() == Qt::Checked)
                out << list()->item(i)->text();
        return out;
    }
};
} // namespace

void tst_Pickers::multipleChoiceShowsChosenRows()
{
    Chooser c({2, 10});
    QCOMPARE(c.list()->count(), 10);
    QVERIFY(fnIndexOfItemData(c.list(), 10) < fnIndexOfItemData(c.list(), 1)); // sorted by text
    QVERIFY(fnIndexOfItemData(c.list(), 1) < fnIndexOfItemData(c.list(), 2));
    QCOMPARE(c.checkedTexts(), (QStringList{"Bianchi Luca [10]", "Rossi Mario [2]"}));
    auto *filter = child<QComboBox>(&c.dlg, "cmbSelezione");
    QCOMPARE(filter->itemText(0), QString());
    QCOMPARE(fnTextOfItemData(filter, 4), QStringLiteral("Collaboratore"));
    QCOMPARE(child<QLabel>(&c.dlg, "lblSelezione")->text(), QStringLiteral("Selezione"));
    QCOMPARE(c.dlg.windowTitle(), QStringLiteral("Inserisci"));
    QCOMPARE(c.dlg.helpPage(), QStringLiteral("emailer.html"));

    QStringList opened;
    ui::setHelpHandler([&opened](const QString &target) {
        opened << target;
        return true;
    });
    child<QPushButton>(&c.dlg, "cmdAiuto")->click();
    ui::setHelpHandler({});
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened.first().endsWith(QStringLiteral("/Language/HELP/emailer.html")));
}

void tst_Pickers::multipleChoiceFilter()
{
    Chooser c({2});
    auto *filter = child<QComboBox>(&c.dlg, "cmbSelezione");
    filter->setCurrentIndex(fnIndexOfItemData(filter, 1)); // Paziente
    // Category 1 holds keys 1 and 2. The list is filled again for the filter, and key 2, already
    // chosen, comes back ticked.
    QCOMPARE(c.list()->count(), 2);
    QCOMPARE(c.checkedTexts(), QStringList{"Rossi Mario [2]"});
    filter->setCurrentIndex(fnIndexOfItemData(filter, 3)); // nobody
    QCOMPARE(c.list()->count(), 0);
    filter->setCurrentIndex(0);
    QCOMPARE(c.list()->count(), 10);

    filter->setCurrentIndex(fnIndexOfItemData(filter, 1));
    // A click on this label ticks the rows now listed, so with the filter at category 1 the result
    // is {1, 2} and not all ten keys.
    clickLabel(child<QLabel>(&c.dlg, "lblSelezione"));
    QCOMPARE(c.dlg.checkedKeys(), (QList<int>{1, 2}));
}

void tst_Pickers::multipleChoiceOk()
{
    Chooser c({2});
    c.list()->item(fnIndexOfItemData(c.list(), 10))->setCheckState(Qt::Checked);
    c.list()->item(fnIndexOfItemData(c.list(), 1))->setCheckState(Qt::Checked);
    c.dlg.show();
    child<QPushButton>(&c.dlg, "cmdOK")->click();
    QCOMPARE(c.owner.added, (QList<int>{10, 1, 2})); // list order: Bianchi, D'Angelo, Rossi
    QCOMPARE(c.owner.chosen->count(), 3);             // emptied, then filled by fnAddItem
    QVERIFY(!c.dlg.isVisible());
}

void tst_Pickers::multipleChoiceOkWithNothingChecked()
{
    Chooser c({2, 10});
    for (int i = 0; i < c.list()->count(); ++i)
        c.list()->item(i)->setCheckState(Qt::Unchecked);
    child<QPushButton>(&c.dlg, "cmdOK")->click();
    QVERIFY(c.owner.added.isEmpty());
    QCOMPARE(c.owner.chosen->count(), 0);
}

void tst_Pickers::multipleChoiceCancel()
{
    Chooser c({2});
    // All ten rows are ticked first, so there is a pending change that Annulla has to drop; the
    // combo keeps its one original entry.
    clickLabel(child<QLabel>(&c.dlg, "lblSelezione"));
    c.dlg.show();
    child<QPushButton>(&c.dlg, "cmdAnnulla")->click();
    QVERIFY(!c.dlg.isVisible());
    QCOMPARE(c.dlg.result(), int(QDialog::Rejected));
    QVERIFY(c.owner.added.isEmpty());
    QCOMPARE(c.owner.chosen->count(), 1);

    // fnCallUnload closes as Annulla does.
    c.dlg.show();
    c.dlg.fnCallUnload();
    QVERIFY(!c.dlg.isVisible());
    QCOMPARE(c.owner.chosen->count(), 1);
}

void tst_Pickers::calendar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("daysShown");   // labels of the month itself
    QTest::addColumn<QString>("firstLabel");

    QTest::newRow("leap February") << "29/02/2004" << "Febbraio 2004" << "29/02/2004" << 29 << "26/01/2004";
    QTest::newRow("February 2100 is not leap") << "15/02/2100" << "Febbraio 2100" << "15/02/2100" << 28
                                               << "01/02/2100";
    QTest::newRow("December") << "24/12/2004" << "Dicembre 2004" << "24/12/2004" << 31 << "29/11/2004";
    QTest::newRow("short form of the date") << "1/3/2024" << "Marzo 2024" << "01/03/2024" << 31 << "26/02/2024";
    QTest::newRow("no date: today") << "domani" << "Marzo 2024" << "15/03/2024" << 31 << "26/02/2024";
    QTest::newRow("empty: today") << "" << "Marzo 2024" << "15/03/2024" << 31 << "26/02/2024";
}

void tst_Pickers::calendar()
{
    QFETCH(QString, text);
    QFETCH(QString, month);
    QFETCH(QString, date);
    QFETCH(int, daysShown);
    QFETCH(QString, firstLabel);

    core::testing::FixedClock clock(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    QLineEdit target(text);
    frmCalendar dlg;
    dlg.fnInit(QVariant::fromValue<QObject *>(&target));
    QCOMPARE(dlg.size(), QSize(167, 248));
    QCOMPARE(child<QLabel>(&dlg, "lblMese")->text(), month);
    QCOMPARE(child<QLabel>(&dlg, "lblData")->text(), date);

    const QDate selected = QDate::fromString(date, QStringLiteral("dd/MM/yyyy"));
    int inMonth = 0;
    int circled = 0;
    for (int i = 0; i < 42; ++i) {
        QLabel *day = child<QLabel>(&dlg, qPrintable(QStringLiteral("lblGiorno_%1").arg(i)));
        const QDate d = dlg.dateOfLabel(i);
        QCOMPARE(day->text(), QString::number(d.day()));
        QCOMPARE(day->property("otherMonth").toBool(), d.month() != selected.month());
        if (i > 0)
            QCOMPARE(dlg.dateOfLabel(i - 1).addDays(1), d);
        inMonth += d.month() == selected.month() ? 1 : 0;
        if (day->property("selectedDay").toBool()) {
            ++circled;
            QCOMPARE(d, selected);
        }
    }
    QCOMPARE(inMonth, daysShown);
    QCOMPARE(circled, 1);
    QCOMPARE(dlg.dateOfLabel(0).toString(QStringLiteral("dd/MM/yyyy")), firstLabel);
    QCOMPARE(dlg.dateOfLabel(0).dayOfWeek(), 1); // the grid starts on Monday, as the agenda does
    QCOMPARE(frmCalendar::fnDaysInMonth(selected.month(), selected.year()), daysShown);
}

void tst_Pickers::calendarMonthSteps_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("result");
    // A step keeps the day where the new month has it and otherwise takes that month's last day:
    // 31 January 2005 becomes 28 February. Steps between December and January also change the
    // year.
    QTest::newRow("31 January to February") << "31/01/2005" << true << "28/02/2005";
    QTest::newRow("31 January to leap February") << "31/01/2004" << true << "29/02/2004";
    QTest::newRow("December to January") << "10/12/2004" << true << "10/01/2005";
    QTest::newRow("January to December") << "15/01/2005" << false << "15/12/2004";
    QTest::newRow("31 March back") << "31/03/2005" << false << "28/02/2005";
}

void tst_Pickers::calendarMonthSteps()
{
    QFETCH(QString, start);
    QFETCH(bool, forward);
    QFETCH(QString, result);
    QLineEdit target(start);
    frmCalendar dlg;
    dlg.fnInit(QVariant::fromValue<QObject *>(&target));
    dlg.show();
    clickLabel(child<QLabel>(&dlg, forward ? "imgSuccessivo" : "imgPrecedente"));
    QCOMPARE(child<QLabel>(&dlg, "lblData")->text(), result);
    QCOMPARE(dlg.selectedDate().toString(QStringLiteral("dd/MM/yyyy")), result);
}

void tst_Pickers::calendarClickOnOtherMonth()
{
    QLineEdit target(QStringLiteral("29/02/2004"));
    frmCalendar dlg;
    dlg.fnInit(QVariant::fromValue<QObject *>(&target));
    dlg.show();
    // 29/02/2004 is a Sunday, the end of the fifth row: the first row begins in January, the last with March.
    QCOMPARE(dlg.dateOfLabel(0), QDate(2004, 1, 26));
    clickLabel(child<QLabel>(&dlg, "lblGiorno_35"));
    QCOMPARE(child<QLabel>(&dlg, "lblData")->text(), QStringLiteral("01/03/2004"));
    QCOMPARE(child<QLabel>(&dlg, "lblMese")->text(), QStringLiteral("Marzo 2004"));
    dlg.fnShowMonth(QDate(2004, 2, 29));
    clickLabel(child<QLabel>(&dlg, "lblGiorno_0"));
    QCOMPARE(child<QLabel>(&dlg, "lblData")->text(), QStringLiteral("26/01/2004"));
    QCOMPARE(child<QLabel>(&dlg, "lblMese")->text(), QStringLiteral("Gennaio 2004"));
}

void tst_Pickers::calendarOkAndCancel()
{
    QLineEdit target(QStringLiteral("01/02/2004"));
    {
        frmCalendar dlg;
        dlg.fnInit(QVariant::fromValue<QObject *>(&target));
        dlg.show();
        clickLabel(child<QLabel>(&dlg, "lblGiorno_10")); // 05/02/2004
        child<QPushButton>(&dlg, "cmdAnnulla")->click();
        QCOMPARE(target.text(), QStringLiteral("01/02/2004"));
    }
    frmCalendar dlg;
    dlg.fnInit(QVariant::fromValue<QObject *>(&target));
    dlg.show();
    clickLabel(child<QLabel>(&dlg, "lblGiorno_10"));
    child<QPushButton>(&dlg, "cmdOK")->click();
    QCOMPARE(target.text(), QStringLiteral("05/02/2004"));
    QVERIFY(!dlg.isVisible());
}

void tst_Pickers::calendarTexts()
{
    frmCalendar dlg;
    dlg.fnInit();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Calendario"));
    QStringList initials;
    for (int i = 0; i < 7; ++i)
        initials << child<QLabel>(&dlg, qPrintable(QStringLiteral("lblSettimana_%1").arg(i)))->text();
    QCOMPARE(initials, (QStringList{"L", "M", "M", "G", "V", "S", "D"}));
    QCOMPARE(child<QPushButton>(&dlg, "cmdAnnulla")->text(), QStringLiteral("Annulla"));
    QVERIFY(frmCalendar::fnIsLeapYear(2000));
    QVERIFY(!frmCalendar::fnIsLeapYear(1900));
    QVERIFY(frmCalendar::fnIsLeapYear(2024));
}

void tst_Pickers::linkCursorOfTheTheme()
{
    // With the theme's "icoLink.ico" every clickable label and picture of the pickers shows it (not the
    // platform's hand); without it the default pointer.
    const QString icon = AppSettings.IconsPath + QStringLiteral("icoLink.ico");
    QDir().mkpath(AppSettings.IconsPath);
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::darkBlue);
    QVERIFY(picture.save(icon, "ICO"));
    // The order of the two shapes matters: the first pass runs with the icon in place, and the
    // remove at its end leaves the second pass without it. Both dialogs are built anew in each
    // pass, so that they are set up with the folder as it then is.
    for (const Qt::CursorShape expected : {Qt::BitmapCursor, Qt::ArrowCursor}) {
        frmInserisci choice;
        choice.fnInit();
        QLineEdit target;
        frmCalendar calendar;
        calendar.fnInit(QVariant::fromValue<QObject *>(&target));
        const QList<QWidget *> links{child<QLabel>(&choice, "lblSelezione"), child<QLabel>(&calendar, "lblGiorno_0"),
                                     child<QLabel>(&calendar, "lblGiorno_41"), child<QLabel>(&calendar, "imgSuccessivo"),
                                     child<QLabel>(&calendar, "imgPrecedente")};
        for (QWidget *w : links)
            QVERIFY2(w && w->cursor().shape() == expected, qPrintable(w ? w->objectName() : QStringLiteral("?")));
        QFile::remove(icon);
    }
}

QTEST_MAIN(tst_Pickers)
#include "tst_pickers.moc"
