// The macro editor and the macro selection driven through their controls: lines added through the line
// dialog, saved with the macro in one transaction (broken at every statement), Annulla and the print;
// the selection finding a macro by each of its codes and dropping its lines, times the quantity, into
// a small owner window.

#include "pricelist/PriceListArchive.h"
#include "reports/PrintArchiveSupport.h"
#include "reports/ReportTestSupport.h"

#include "archive/testing/FaultyConnection.h"
#include "pricelist/ui/frmMacro.h"
#include "pricelist/ui/frmRiga.h"
#include "pricelist/ui/frmSelezioneMacro.h"
#include "reports/driver/ReportDriver.h"
#include "reports/engine/ReportEngine.h"
#include "core/Messages.h"
#include "ui/forms/DetailList.h"
#include "ui/forms/ImageButton.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace pricelisttest;

namespace {

// A window that takes lines, as a chart or a document does.
class Owner : public QWidget, public LineReceiver
{
public:
    // Takes each line offered and never refuses, so `received` holds exactly what was handed over,
    // in the order it came.
    bool fnAddItem(const LineValues &line) override
    {
        received << line;
        return true;
    }
    QList<LineValues> received;
};

// The tables a macro save may touch. archive() compares both, so a change in either one shows as a
// difference.
const QStringList Tables{QStringLiteral("tblMacro"), QStringLiteral("tblVociAssociate")};

// Builds a line with no row key, which fnAddItem appends as a new one. The total is worked out
// here: price 1.5 and quantity 2 give 3. Item 0 stands for a free line, not tied to the price
// list, and gets no barcode.
LineValues line(qint32 item, const QString &code, const QString &description, double price, double quantity,
                const QString &notes = {})
{
    return {item, code, description, price, quantity, price * quantity, item ? QStringLiteral("800%1").arg(item) : QString(),
            2, 1, notes, {}};
}

QStringList descriptions(const QList<LineValues> &lines)
{
    QStringList out;
    for (const LineValues &l : lines)
        out << l.description;
    return out;
}

} // namespace

class tst_MacroEditor : public QObject
{
    Q_OBJECT

private slots:
    // Quantities are typed with a decimal comma here, as "1,9" in selectionRefusals_data, so the
    // default locale must not depend on the machine running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void init();
    void cleanup();

    void linesThroughTheLineDialog();
    void lineButtonsNeedALine_data();
    void lineButtonsNeedALine();
    void searchTooltips();
    void saveRewritesTheLines();
    void annullaShowsTheStoredLines();
    void faultAtEveryStatement_data();
    void faultAtEveryStatement();
    void print();

    void selectionFinds_data();
    void selectionFinds();
    void selectionRefusals_data();
    void selectionRefusals();
    void makeAMacroAndDropItThreeTimes();

private:
    std::unique_ptr<frmMacro> openEditor(bool faulty = false);
    std::unique_ptr<frmSelezioneMacro> openSelection();
    // Finds a control by its object name. An unknown name gives null and the callers use the
    // result directly, so a control renamed in a form must be renamed here too.
    static QLineEdit *field(QWidget &w, const char *name) { return w.findChild<QLineEdit *>(QString::fromLatin1(name)); }
    static void click(frmMacro &form, const char *name) { QTest::mouseClick(form.button(QString::fromLatin1(name)), Qt::LeftButton); }
    static void clickSmall(QWidget &w, const char *name)
    {
        QTest::mouseClick(w.findChild<ImageButton *>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    // Sends real keys instead of calling setText, because the lookups run when the user leaves a
    // field: Tab moves the focus on. Delete empties the field first, which also covers typing an
    // empty text.
    static void type(QLineEdit *f, const QString &text)
    {
        f->setFocus();
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Delete);
        QTest::keyClicks(f, text);
        QTest::keyClick(f, Qt::Key_Tab);
    }
    // Reads through the fixture's own connection, not through m_faulty, so taking a snapshot
    // neither uses up an armed statement nor fails on one.
    archivetest::TableRows archive() { return snapshot(m_fixture->db(), Tables); }
    // Gives each stored line of a macro as "item|description|quantity|notes", for instance
    // "2|Garze|4|" when the notes are empty. Ordering by key makes the result show the order in
    // which the lines were written.
    QStringList storedLines(int macro)
    {
        ResultSet rs;
        m_fixture->db().query("SELECT [IDVoceDiListino], [sDescrizione], [dQuantita], [sNote] FROM [tblVociAssociate] "
                              "WHERE [IDMacro] = ? ORDER BY [IDVoceAssociata]", rs, {macro});
        QStringList out;
        for (const auto &r : std::as_const(rs.rows))
            out << QStringLiteral("%1|%2|%3|%4").arg(r[0].toInt()).arg(r[1].toString()).arg(r[2].toDouble()).arg(r[3].toString());
        return out;
    }

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    // Set by openEditor(true) and shared with the form's dcMain, so that a test can arm the
    // connection the form is using.
    std::shared_ptr<FaultyConnection> m_faulty;
};

// Items 1 (a treatment) and 2 (gauze); macro 1 "Igiene" with three lines, macro 2 "Impianto" with one,
// macro 3 "Vuota" without lines.
void tst_MacroEditor::init()
{
    // A failed QVERIFY in here makes Qt Test skip the test function, so no test runs on a
    // half-seeded archive.
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    Connection &c = m_fixture->db();
    QVERIFY(insertItem(c, {1, "ABLAZ", "8001", 1, "Ablazione tartaro", 60, 0, 0, 0, 0, 5, 5}));
    QVERIFY(insertItem(c, {2, "GARZE", "8002345", 2, "Garze sterili", 1.5, 10, 0, 0, 0, 1, 2}));
    // IGI01 and IGX share the prefix IG, and 7001 and 7002 the prefix 700, so the selection tests
    // can tell a prefix match from an exact one. Keys 1 to 3 are taken, which makes 4 the key of
    // the next new macro.
    QVERIFY(c.execute("INSERT INTO [tblMacro] ([IDMacro], [sCodiceInterno], [sCodiceABarre], [sDescrizione], [sNote]) VALUES "
                      "(1, 'IGI01', '7001', 'Igiene', 'seduta'), (2, 'IMP', '7002', 'Impianto', ''), (3, 'IGX', '', 'Vuota', '')"));
    // The macro lines differ on purpose from the items they point to: item 1 costs 60 but macro 2
    // holds it at 55, and "Garze" is "Garze sterili" in the price list. A test can therefore see
    // which of the two a value came from.
    QVERIFY(c.execute("INSERT INTO [tblVociAssociate] ([IDVoceAssociata], [IDMacro], [IDVoceDiListino], [sCodiceInterno], "
                      "[sDescrizione], [dPrezzo], [dQuantita], [dTotale], [sCodiceABarre], [IDUnitaDiMisura], [IDAliquotaIVA], [sNote]) "
                      "VALUES (1, 1, 1, 'ABLAZ', 'Ablazione', 60, 1, 60, '8001', 5, 5, 'a'), "
                      "(2, 1, 2, 'GARZE', 'Garze', 1.5, 4, 6, '8002345', 2, 1, ''), "
                      "(3, 1, 0, '', 'Lucidatura', 10, 1, 10, '', 0, 0, 'libera'), "
                      "(4, 2, 1, 'ABLAZ', 'Ablazione', 55, 1, 55, '8001', 5, 5, '')"));
}

void tst_MacroEditor::cleanup()
{
    // The wrapper reaches into the fixture's archive, so it is released first and the fixture
    // last.
    m_faulty.reset();
    m_boxes.reset();
    m_fixture.reset();
}

// Opens the editor on macro 1 in browse state; a test has to press Modifica or Nuovo before lines
// can change. With `faulty`, the form's connection is replaced by a wrapper around it.
std::unique_ptr<frmMacro> tst_MacroEditor::openEditor(bool faulty)
{
    auto form = std::make_unique<frmMacro>();
    form->fnInit();
    if (faulty) {
        // Comes after fnInit because the wrapper is built around the connection dcMain has by
        // then, and before the record is looked up, so that the form works through the wrapper
        // from there on. refresh() loads the records again over it.
        m_faulty = std::make_shared<FaultyConnection>(form->dcMain.connection());
        form->dcMain.setConnection(m_faulty);
        form->dcMain.refresh();
    }
    form->fnCallFindRecord(1);
    form->resize(900, 700);
    form->show();
    return form;
}

// Shown with show(), not exec(), so the test goes on while the dialog is open. The window is made
// active because type() relies on focus moving between its fields.
std::unique_ptr<frmSelezioneMacro> tst_MacroEditor::openSelection()
{
    auto dialog = std::make_unique<frmSelezioneMacro>();
    dialog->fnInit();
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    return dialog;
}

// Proprietà and Rimuovi act on a line: disabled while the list is empty, after Nuovo as after Modifica.
void tst_MacroEditor::lineButtonsNeedALine_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("macro");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Nuovo") << "Nuovo" << 1 << false;
    QTest::newRow("Modifica of a macro without lines") << "Modifica" << 3 << false;
    QTest::newRow("Modifica of a macro with lines") << "Modifica" << 1 << true;
}

void tst_MacroEditor::lineButtonsNeedALine()
{
    QFETCH(QString, action);
    QFETCH(int, macro);
    QFETCH(bool, enabled);
    auto form = openEditor();
    form->fnCallFindRecord(macro);
    click(*form, qPrintable(action));
    QVERIFY(form->findChild<ImageButton *>("imgBtnInserisciMain")->isEnabled());
    QCOMPARE(form->findChild<ImageButton *>("imgBtnProprietaMain")->isEnabled(), enabled);
    QCOMPARE(form->findChild<ImageButton *>("imgBtnRimuoviMain")->isEnabled(), enabled);
    if (enabled) { // removing the lines one by one disables them with the last
        while (form->lineList()->rows().count() > 0) {
            form->lineList()->removeRow(0);
        }
        QVERIFY(!form->findChild<ImageButton *>("imgBtnRimuoviMain")->isEnabled());
    }
}

void tst_MacroEditor::searchTooltips()
{
    auto form = openEditor();
    QCOMPARE(form->findChild<ImageButton *>("imgBtnID")->toolTip(), QStringLiteral("Cerca [Codice]"));
    QCOMPARE(form->findChild<ImageButton *>("imgBtnDescrizione")->toolTip(), QStringLiteral("Cerca [Descrizione]"));
}

void tst_MacroEditor::linesThroughTheLineDialog()
{
    auto form = openEditor();
    QTreeWidget *view = form->lineList()->view();
    QCOMPARE(view->topLevelItemCount(), 3);
    QCOMPARE(view->topLevelItem(1)->text(1), QStringLiteral("Garze"));
    // Price and total as amounts (1,50, never 1,5); the quantity as it is.
    QCOMPARE(view->topLevelItem(1)->text(2), QStringLiteral("1,50"));
    QCOMPARE(view->topLevelItem(1)->text(3), QStringLiteral("4"));
    QCOMPARE(view->topLevelItem(1)->text(4), QStringLiteral("6,00"));
    QVERIFY(!form->findChild<ImageButton *>("imgBtnInserisciMain")->isEnabled());
    click(*form, "Modifica");
    QVERIFY(form->findChild<ImageButton *>("imgBtnInserisciMain")->isEnabled());

    // Inserisci: the line dialog opens empty; a barcode and OK give the item as a new last line.
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<frmRiga *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(field(*dialog, "txtDescrizione")->text(), QString());
        type(field(*dialog, "txtCodiceABarre"), QStringLiteral("8002345"));
        type(field(*dialog, "txtQuantita"), QStringLiteral("3"));
        seen = true;
        QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    });
    clickSmall(*form, "imgBtnInserisciMain");
    QVERIFY(seen);
    QCOMPARE(view->topLevelItemCount(), 4);
    QCOMPARE(view->topLevelItem(3)->text(1), QStringLiteral("Garze sterili"));
    QCOMPARE(form->lines().at(3).itemKey, 2);
    QCOMPARE(form->lines().at(3).quantity, 3.0);

    // Proprietà on the first line: the dialog shows it; a new quantity replaces it in place.
    view->setCurrentItem(view->topLevelItem(0));
    seen = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<frmRiga *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(field(*dialog, "txtDescrizione")->text(), QStringLiteral("Ablazione"));
        type(field(*dialog, "txtQuantita"), QStringLiteral("2"));
        seen = true;
        QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    });
    clickSmall(*form, "imgBtnProprietaMain");
    QVERIFY(seen);
    QCOMPARE(view->topLevelItemCount(), 4);
    QCOMPARE(form->lines().at(0).quantity, 2.0);
    QCOMPARE(form->lines().at(0).itemKey, 1);
    QCOMPARE(form->lines().at(0).notes, QStringLiteral("a"));

    // Annulla in the dialog: nothing changes; Rimuovi takes the selected line without asking.
    QTimer::singleShot(0, this, [] {
        if (auto *dialog = qobject_cast<frmRiga *>(QApplication::activeModalWidget()))
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdAnnulla"), Qt::LeftButton);
    });
    clickSmall(*form, "imgBtnInserisciMain");
    QCOMPARE(view->topLevelItemCount(), 4);
    view->setCurrentItem(view->topLevelItem(1));
    clickSmall(*form, "imgBtnRimuoviMain");
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(descriptions(form->lines()), (QStringList{"Ablazione", "Lucidatura", "Garze sterili"}));

    // A line handed by key: replaced; an unknown key: refused, the list as it was.
    LineValues changed = form->lines().at(1);
    changed.description = QStringLiteral("Lucidatura finale");
    QVERIFY(form->fnAddItem(changed));
    changed.rowKey = QStringLiteral("VOC00000000990000000099");
    QVERIFY(!form->fnAddItem(changed));
    QCOMPARE(descriptions(form->lines()), (QStringList{"Ablazione", "Lucidatura finale", "Garze sterili"}));
}

void tst_MacroEditor::saveRewritesTheLines()
{
    auto form = openEditor();
    click(*form, "Modifica");
    QVERIFY(form->fnAddItem(line(0, {}, QStringLiteral("Fluoro"), 15, 1, QStringLiteral("nota nuova"))));
    // Salva asks its question inside the click, so the answer has to be queued before it.
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    // Operation() is 0 in browse, 1 for a new macro and 2 while editing; back at 0 means the save
    // went through.
    QCOMPARE(form->Operation(), 0);
    // The lines are stored in list order, the added one last. The free lines keep item 0.
    QCOMPARE(storedLines(1), (QStringList{"1|Ablazione|1|a", "2|Garze|4|", "0|Lucidatura|1|libera", "0|Fluoro|1|nota nuova"}));
    QCOMPARE(storedLines(2), QStringList{"1|Ablazione|1|"}); // the other macro untouched
    // Every line was written again: the freed keys are taken from the lowest.
    ResultSet rs;
    QVERIFY(m_fixture->db().query("SELECT [IDVoceAssociata] FROM [tblVociAssociate] WHERE [IDMacro] = 1 ORDER BY 1", rs));
    QCOMPARE(rs.rows.size(), 4);
    QCOMPARE(form->lineList()->view()->topLevelItemCount(), 4);

    // All lines removed: the macro keeps no line.
    click(*form, "Modifica");
    // Rimuovi works on the selected line, so the first one is selected again in each round.
    while (form->lineList()->rows().count() > 0) {
        form->lineList()->view()->setCurrentItem(form->lineList()->view()->topLevelItem(0));
        clickSmall(*form, "imgBtnRimuoviMain");
    }
    QVERIFY(!form->findChild<ImageButton *>("imgBtnProprietaMain")->isEnabled());
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(storedLines(1), QStringList());
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblMacro] WHERE [IDMacro] = 1").toInt(), 1);

    // A new macro: description required, then stored with its line under the next key.
    click(*form, "Nuovo");
    QCOMPARE(form->lineList()->view()->topLevelItemCount(), 0);
    QVERIFY(form->fnAddItem(line(2, QStringLiteral("GARZE"), QStringLiteral("Garze"), 1.5, 2)));
    // Drops the earlier messages, so that last() can only be the refusal of this save.
    m_boxes->clear();
    click(*form, "Salva");
    QCOMPARE(m_boxes->last().text, fnMessageText(msg::CampoOmesso));
    QVERIFY(m_boxes->last().title.contains("Descrizione"));
    // The refused save leaves the form in its new state with its line still in the list. The
    // second Salva carries on from there and stores that same line.
    QCOMPARE(form->Operation(), 1);
    // The blanks around the text are there to show that the description is trimmed before it is
    // stored.
    field(*form, "txtDescrizione")->setText(QStringLiteral("  Medicazione "));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(form->dcMain.value("IDMacro").toInt(), 4);
    QCOMPARE(m_fixture->db().scalar("SELECT [sDescrizione] FROM [tblMacro] WHERE [IDMacro] = 4").toString(),
             QStringLiteral("Medicazione"));
    QCOMPARE(storedLines(4), QStringList{"2|Garze|2|"});

    // Elimina takes the lines with the macro.
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Elimina");
    QCOMPARE(m_fixture->db().scalar("SELECT COUNT(*) FROM [tblMacro] WHERE [IDMacro] = 4").toInt(), 0);
    QCOMPARE(storedLines(4), QStringList());
}

void tst_MacroEditor::annullaShowsTheStoredLines()
{
    auto form = openEditor();
    click(*form, "Modifica");
    QVERIFY(form->fnAddItem(line(0, {}, QStringLiteral("Fluoro"), 15, 1)));
    form->lineList()->view()->setCurrentItem(form->lineList()->view()->topLevelItem(0));
    clickSmall(*form, "imgBtnRimuoviMain");
    // Three stored lines plus one added minus one removed is three again, so the count alone could
    // not show that Annulla worked; the descriptions below do.
    QCOMPARE(form->lineList()->view()->topLevelItemCount(), 3);
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Annulla");
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(descriptions(form->lines()), (QStringList{"Ablazione", "Garze", "Lucidatura"}));
    QVERIFY(!form->fnAddItem(line(0, {}, QStringLiteral("In browse"), 1, 1))); // browse takes no line
    QCOMPARE(form->lines().size(), 3);
}

void tst_MacroEditor::faultAtEveryStatement_data()
{
    QTest::addColumn<bool>("adding");
    QTest::newRow("new macro with two lines") << true;
    QTest::newRow("macro edited: a line removed, one added") << false;
}

// Breaks the save at statement 1, then 2 and so on, until one gets through. A broken save must
// leave the tables as seeded, so each round starts from the same state and needs no new seeding.
// If none of the 60 rounds commits, committedAt stays 0 and the last check fails.
void tst_MacroEditor::faultAtEveryStatement()
{
    QFETCH(bool, adding);
    const auto seeded = archive();
    // The broken statements are intended, so their warnings are kept out of the log. The guard
    // restores the rules even when a check ends the test early.
    QLoggingCategory::setFilterRules(QStringLiteral("clinora.*.warning=false"));
    const auto restoreLog = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    int committedAt = 0;
    for (int n = 1; n <= 60 && !committedAt; ++n) {
        // A fresh form and wrapper for each round, since the form of a failed round still holds
        // its unsaved working copy.
        auto form = openEditor(true);
        click(*form, adding ? "Nuovo" : "Modifica");
        if (adding) {
            field(*form, "txtDescrizione")->setText(QStringLiteral("Nuova"));
            QVERIFY(form->fnAddItem(line(2, QStringLiteral("GARZE"), QStringLiteral("Garze"), 1.5, 2)));
        } else {
            form->lineList()->view()->setCurrentItem(form->lineList()->view()->topLevelItem(0));
            clickSmall(*form, "imgBtnRimuoviMain");
        }
        QVERIFY(form->fnAddItem(line(0, {}, QStringLiteral("Fluoro"), 15, 1)));
        m_boxes->clear();
        bool asked = false;
        // Arming the fault from the answer to the question makes n count from the moment the save
        // is confirmed. Statements run while opening the form or changing its lines are left out.
        m_boxes->setResponder([&, n](const ui::MessageRequest &) {
            if (!asked) // the save's question; a refusal's message after it arms nothing
                m_faulty->arm(n);
            asked = true;
            return int(ui::AnswerYes);
        });
        click(*form, "Salva");
        // The responder refers to locals of this round, so it must not outlive it.
        m_boxes->setResponder({});
        const bool fired = m_faulty->fired();
        m_faulty->disarm();
        const QString where = QStringLiteral("statement %1").arg(n);
        // The archive decides whether the save was committed, not the messages. The size check
        // then tells a whole save from a partial one: two lines for the new macro, 3 - 1 + 1 = 3
        // for the edited one.
        if (archive() != seeded) {
            committedAt = n;
            QCOMPARE(form->Operation(), 0);
            QCOMPARE(storedLines(adding ? 4 : 1).size(), adding ? 2 : 3);
        } else {
            // Unchanged tables are accepted only when the fault really struck; a save that quietly
            // wrote nothing fails here.
            QVERIFY2(fired, qPrintable(where));
            QCOMPARE(m_boxes->last().text, fnMessageText(msg::NonRiuscita));
            QCOMPARE(form->Operation(), adding ? 1 : 2);
            QCOMPARE(form->lines().size(), adding ? 2 : 3); // the working copy kept for another try
        }
    }
    // A first success at statement 5 or later means that at least four different statements were
    // broken and rolled back.
    QVERIFY2(committedAt > 4, qPrintable(QString::number(committedAt)));
}

void tst_MacroEditor::print()
{
    const QString shipped = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/REPORT/");
    const QString report = m_fixture->folder() + QStringLiteral("/REPORT/");
    QDir(m_fixture->folder()).mkpath(QStringLiteral("REPORT/parti"));
    for (const QString &file : QDir(shipped).entryList(QDir::Files))
        QVERIFY(QFile::copy(shipped + file, report + file));
    for (const QString &file : QDir(shipped + "parti").entryList(QDir::Files))
        QVERIFY(QFile::copy(shipped + "parti/" + file, report + "parti/" + file));
    QStringList templates;
    const QString pdf = m_fixture->folder() + QStringLiteral("/macro.pdf");
    reports::setPreviewHandler([&](reports::ReportEngine &engine, const QString &file, QWidget *) {
        templates << QFileInfo(file).fileName();
        reporttest::keepPrintedRows();
        return engine.exportPdf(pdf);
    });
    const auto restore = qScopeGuard([] { reports::setPreviewHandler({}); });

    auto form = openEditor();
    QTest::mouseClick(form->button("Stampa"), Qt::LeftButton);
    QCOMPARE(templates, QStringList{"macro.lst"});
    const auto rows = reporttest::printedRows(reports::printtable::VociDiListino);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].value("Descrizione").toString(), QStringLiteral("Ablazione"));
    QCOMPARE(rows[0].value("UnitaDiMisura").toString(), QStringLiteral("SD"));
    QCOMPARE(rows[1].value("AliquotaIVA").toDouble(), 22.0);
    QCOMPARE(rows[1].value("DescrizioneIVA").toString(), QStringLiteral("22 %"));
    for (const auto &row : rows) // each line's rate printed by its name, never a bare 0
        QVERIFY2(reporttest::pdfText(pdf).contains(row.value("DescrizioneIVA").toString()), qPrintable(reporttest::pdfText(pdf)));
    QCOMPARE(rows[1].value("Quantita").toDouble(), 4.0);
    QCOMPARE(rows[1].value("Totale").toDouble(), 6.0);
    QCOMPARE(rows[2].value("Codice").toInt(), 0);
    QCOMPARE(rows[2].value("UnitaDiMisura").toString(), QString());
    const auto header = reporttest::printedRows(reports::printtable::Azienda);
    QCOMPARE(header.value(0).value("strField1").toString(), QStringLiteral("Igiene"));
    QCOMPARE(header.value(0).value("strField2").toString(), QStringLiteral("seduta"));
    QVERIFY2(reporttest::pdfText(pdf).contains("Lucidatura"), qPrintable(reporttest::pdfText(pdf)));

    // A macro without lines prints nothing.
    form->fnCallFindRecord(3);
    QTest::mouseClick(form->button("Stampa"), Qt::LeftButton);
    QCOMPARE(templates.size(), 1);
}

void tst_MacroEditor::selectionFinds_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("macro"); // 0: none found
    QTest::newRow("code") << "txtID" << "2" << 2;
    // IG fits both IGI01 and IGX, and the first is taken. The next row types IGX in full and must
    // get macro 3, so an exact code goes before a prefix.
    QTest::newRow("internal code prefix") << "txtCodiceInterno" << "IG" << 1;
    QTest::newRow("internal code exact before a longer one") << "txtCodiceInterno" << "IGX" << 3;
    QTest::newRow("internal code in other letters") << "txtCodiceInterno" << "imp" << 2;
    QTest::newRow("barcode prefix") << "txtCodiceABarre" << "700" << 1;
    QTest::newRow("barcode exact") << "txtCodiceABarre" << "7002" << 2;
    QTest::newRow("description") << "cmbDescrizione" << "Impianto" << 2;
    QTest::newRow("unknown internal code") << "txtCodiceInterno" << "ZZ" << 0;
    QTest::newRow("unknown code") << "txtID" << "99" << 0;
}

// Types into one control and checks that all the others follow: key, codes, description list and
// grid.
void tst_MacroEditor::selectionFinds()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(int, macro);
    auto dialog = openSelection();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Selezione Macro"));
    QCOMPARE(field(*dialog, "txtQuantita")->text(), QStringLiteral("1"));
    auto *descriptionList = dialog->findChild<QComboBox *>("cmbDescrizione");
    QCOMPARE(descriptionList->itemText(0), QString());
    QCOMPARE(descriptionList->itemText(1), QStringLiteral("Igiene")); // sorted
    // A macro shown first, so that "none found" must clear it.
    type(field(*dialog, "txtID"), QStringLiteral("1"));
    QCOMPARE(dialog->macroKey(), 1);
    if (control == "cmbDescrizione") {
        const int index = descriptionList->findText(typed);
        descriptionList->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for a choice made by the
        // user, so the test emits it itself.
        emit descriptionList->activated(index);
    } else {
        type(field(*dialog, qPrintable(control)), typed);
    }
    QCOMPARE(dialog->macroKey(), macro);
    auto *grid = dialog->findChild<QTableView *>("grdMain");
    // Indexed by macro key, with 0 for none found. Macro 3 exists but has no lines, so it also
    // gives 0; the key and code checks tell the two cases apart.
    const int lineCounts[] = {0, 3, 1, 0};
    QCOMPARE(grid->model()->rowCount(), lineCounts[macro]);
    QCOMPARE(dialog->macroLines().size(), lineCounts[macro]);
    QCOMPARE(field(*dialog, "txtID")->text(), macro ? QString::number(macro) : QString());
    const char *codes[] = {"", "IGI01", "IMP", "IGX"};
    QCOMPARE(field(*dialog, "txtCodiceInterno")->text(), QString::fromLatin1(codes[macro]));
    // With no macro found the list goes back to its blank first entry, whose data reads as 0.
    QCOMPARE(fnSelectedItemData(descriptionList), macro);
    if (macro == 1)
        QCOMPARE(grid->model()->index(2, 2).data().toString(), QStringLiteral("Lucidatura"));
}

void tst_MacroEditor::selectionRefusals_data()
{
    QTest::addColumn<QString>("macro");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QStringList>("handed");
    QTest::newRow("no macro chosen") << "" << "2" << msg::CampoOmesso << QStringList{};
    QTest::newRow("quantity not a number") << "2" << "due" << msg::FormatoDati << QStringList{};
    // Zero and an empty quantity are not errors: the dialog closes as accepted and hands over
    // nothing.
    QTest::newRow("quantity 0") << "2" << "0" << "" << QStringList{};
    QTest::newRow("quantity empty") << "2" << "" << "" << QStringList{};
    QTest::newRow("quantity 2") << "2" << " 2 " << "" << QStringList{"Ablazione", "Ablazione"};
    // The fraction is cut off, not rounded: 1,9 gives one copy, where rounding would give two.
    QTest::newRow("quantity 1,9 counts once") << "2" << "1,9" << "" << QStringList{"Ablazione"};
}

void tst_MacroEditor::selectionRefusals()
{
    QFETCH(QString, macro);
    QFETCH(QString, quantity);
    QFETCH(QString, message);
    QFETCH(QStringList, handed);
    // Declared before the dialog, which keeps a pointer to it in prForm, so that it is destroyed
    // after the dialog.
    Owner owner;
    auto dialog = openSelection();
    dialog->prForm = &owner;
    if (!macro.isEmpty())
        type(field(*dialog, "txtID"), macro);
    field(*dialog, "txtQuantita")->setText(quantity);
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    if (message.isEmpty()) {
        QCOMPARE(m_boxes->count(), 0);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(!dialog->isVisible());
    } else {
        QCOMPARE(m_boxes->last().text, fnMessageText(message));
        QVERIFY(dialog->isVisible());
    }
    QCOMPARE(descriptions(owner.received), handed);
    for (const LineValues &l : std::as_const(owner.received)) {
        QCOMPARE(l.itemKey, 1);
        // 55 is the price held in the macro line; the price list has 60 for the same item.
        QCOMPARE(l.price, 55.0);
        // The stored line's key is not passed on, so the owner sees each line as a new one.
        QCOMPARE(l.rowKey, QString());
    }
}

void tst_MacroEditor::makeAMacroAndDropItThreeTimes()
{
    // Made in the editor: three lines, one of them free.
    auto form = openEditor();
    click(*form, "Nuovo");
    field(*form, "txtCodiceInterno")->setText(QStringLiteral("CONS"));
    field(*form, "txtDescrizione")->setText(QStringLiteral("Conservativa"));
    QVERIFY(form->fnAddItem(line(1, QStringLiteral("ABLAZ"), QStringLiteral("A"), 60, 1, QStringLiteral("n1"))));
    QVERIFY(form->fnAddItem(line(2, QStringLiteral("GARZE"), QStringLiteral("B"), 1.5, 2)));
    QVERIFY(form->fnAddItem(line(0, {}, QStringLiteral("C"), 10, 1)));
    m_boxes->enqueue(ui::AnswerYes);
    click(*form, "Salva");
    QCOMPARE(form->dcMain.value("IDMacro").toInt(), 4);

    // Chosen by its internal code, three times, into an owner.
    Owner owner;
    auto dialog = openSelection();
    dialog->prForm = &owner;
    // Two lower-case letters are enough: "co" finds CONS by prefix, whatever the case.
    type(field(*dialog, "txtCodiceInterno"), QStringLiteral("co"));
    QCOMPARE(dialog->macroKey(), 4);
    type(field(*dialog, "txtQuantita"), QStringLiteral("3"));
    QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    // Each line is repeated in a row before the next one starts; the macro is not run through
    // three times as a whole.
    QCOMPARE(descriptions(owner.received), (QStringList{"A", "A", "A", "B", "B", "B", "C", "C", "C"}));
    QCOMPARE(dialog->linesHanded(), 9);
    QCOMPARE(owner.received[0].notes, QStringLiteral("n1"));
    QCOMPARE(owner.received[3].itemKey, 2);
    // The 3 typed in the dialog sets the number of copies and leaves the lines alone: each copy
    // keeps quantity 2 and total 1.5 * 2 = 3.
    QCOMPARE(owner.received[3].quantity, 2.0);
    QCOMPARE(owner.received[3].total, 3.0);
    QCOMPARE(owner.received[6].itemKey, 0);
    for (const LineValues &l : std::as_const(owner.received))
        QCOMPARE(l.rowKey, QString());
}

// Creates a QApplication, which the forms need. The moc file is included below because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(tst_MacroEditor)
#include "tst_macroeditor.moc"
