// The address book: the letter tabs and what each lists, the dial, e-mail and web buttons following the
// person shown (tab, navigation, grid), the dial through the modem's serial device, and the print of the
// listed people.

#include "archive/ArchiveFixture.h"
#include "registry/people/ui/frmRubrica.h"
#include "reports/PrintArchiveSupport.h"
#include "reports/ReportTestSupport.h"
#include "reports/driver/PrintStaging.h"
#include "reports/driver/ReportDriver.h"
#include "ui/ShellService.h"
#include "ui/forms/ImageButton.h"
#include "ui/system/SystemServices.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QDir>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// Stands in for the modem: it installs itself as the serial port service when built and withdraws
// when destroyed, so dialling is recorded for as long as the object lives.
class FakeSerialPort : public ui::system::SerialPortService
{
public:
    FakeSerialPort() { setInstance(this); }
    ~FakeSerialPort() override { setInstance(nullptr); }
    // Reports success each time and keeps one entry per call, so a test can compare the exact
    // bytes and their order.
    bool write(const QString &device, const QByteArray &bytes) override
    {
        Q_UNUSED(device);
        written << bytes;
        return true;
    }
    QList<QByteArray> written;
};

} // namespace

// Each test gets a new archive with eleven people, opens the form directly and drives it with
// clicks and keys. What would leave the program (serial bytes, mail and web targets, the preview)
// is caught by a fake or a handler that the test installs and takes back.
class tst_Rubrica : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabsList_data();
    void tabsList();
    void buttonsFollowThePerson();
    void printsTheListedPeople();

private:
    std::unique_ptr<frmRubrica> openForm();
    QStringList listedSurnames(frmRubrica &form);
    static QString shown(frmRubrica &form) { return form.dcMain.value(QStringLiteral("sCognomeRS")).toString(); }

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
};

void tst_Rubrica::init()
{
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();
    QVERIFY(m_fixture->db().execute(
        "INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome], [sTelefono], [sTelefax], "
        "[sCellulare], [sEMail], [sSitoWeb]) VALUES "
        "(1, 1, 'Rossi', 'Mario', '06/123-45', '', '333 1', 'rossi', 'rossi.it'), "
        "(2, 1, 'Rana', 'Ugo', '', '', '', '', ''), (3, 4, 'Abate', 'Anna', '02 9', '02 8', '', '', ''), "
        "(4, 1, 'Hoffmann', '', '', '', '', '', ''), (5, 1, 'Ivi', '', '', '', '', '', ''), "
        "(6, 1, 'Jonas', '', '', '', '', '', ''), (7, 1, 'Kappa', '', '', '', '', '', ''), "
        "(8, 1, 'Lupi', '', '', '', '', '', ''), (9, 1, '3M Italia', '', '', '', '', '', ''), "
        "(10, 1, 'Gallo', '', '', '', '', '', ''), (11, 1, 'Xeno', '', '', '', '', '', ''), "
        "(12, 1, 'Èrcole', '', '', '', '', '', ''), (13, 1, 'Esposito', '', '', '', '', '', '')"));
}

// The form belongs to the test function and is already destroyed here, so the archive can go
// without leaving a reader behind.
void tst_Rubrica::cleanup()
{
    m_boxes.reset();
    m_fixture.reset();
}

// The caller owns the form. It is shown at a fixed size because the tests click at positions taken
// from tabRect() and visualRect(), which need a laid-out window.
std::unique_ptr<frmRubrica> tst_Rubrica::openForm()
{
    auto form = std::make_unique<frmRubrica>();
    form->fnInit();
    form->resize(900, 700);
    form->show();
    return form;
}

QStringList tst_Rubrica::listedSurnames(frmRubrica &form)
{
    QStringList names;
    for (int r = 0; r < form.dcMain.recordCount(); ++r)
        names << form.dcMain.rowValue(r, QStringLiteral("sCognomeRS")).toString();
    return names;
}

void tst_Rubrica::tabsList_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QStringList>("surnames");
    QTest::newRow("letter") << "R" << QStringList{"Rana", "Rossi"};
    QTest::newRow("accented initial under its letter") << "E" << QStringList{"Èrcole", "Esposito"};
    QTest::newRow("range H-K") << "H-K" << QStringList{"Hoffmann", "Ivi", "Jonas", "Kappa"};
    QTest::newRow("digits") << "0-9" << QStringList{"3M Italia"};
    QTest::newRow("range W-Y, letter between") << "W-Y" << QStringList{"Xeno"};
    QTest::newRow("nobody") << "Z" << QStringList{};
}

void tst_Rubrica::tabsList()
{
    QFETCH(QString, tab);
    QFETCH(QStringList, surnames);
    auto form = openForm();
    QCOMPARE(form->letterTabs()->count(), 21);
    // Opening shows the "A" tab.
    QCOMPARE(form->letterTabs()->tabText(form->letterTabs()->currentIndex()), QStringLiteral("A"));
    QCOMPARE(listedSurnames(*form), QStringList{"Abate"});

    // The position in tabLabels() is used as the position in the tab bar, so the two must keep the
    // same order.
    const int index = frmRubrica::tabLabels().indexOf(tab);
    QTest::mouseClick(form->letterTabs(), Qt::LeftButton, {}, form->letterTabs()->tabRect(index).center());
    QCOMPARE(form->letterTabs()->currentIndex(), index);
    QCOMPARE(listedSurnames(*form), surnames);
    QCOMPARE(form->Operation(), 0);
    // An empty tab such as Z disables printing and navigation, while Chiudi stays available.
    QCOMPARE(form->button("Stampa")->isEnabled(), !surnames.isEmpty());
    QCOMPARE(form->button("Primo")->isEnabled(), !surnames.isEmpty());
    QVERIFY(form->button("Chiudi")->isEnabled());
    // Null pointers: the address book has no editing buttons at all, as opposed to disabled ones.
    QVERIFY(!form->button("Nuovo") && !form->button("Modifica") && !form->button("Elimina"));
}

void tst_Rubrica::buttonsFollowThePerson()
{
    // Declared before the form, so it is destroyed after it and the form never outlives its modem.
    FakeSerialPort modem;
    QStringList opened;
    ui::setShellOpenHandler([&opened](const QString &target) {
        opened << target;
        return true;
    });
    // A failing check returns early from the test; the guard resets the handler even then, before
    // the list it refers to is destroyed.
    const auto restore = qScopeGuard([] { ui::setShellOpenHandler({}); });
    auto form = openForm();
    auto dial = [&](const char *name) { return form->findChild<ImageButton *>(QString::fromLatin1(name)); };
    QVERIFY(dial("imgBtnTelefono") && dial("imgBtnTelefax") && dial("imgBtnCellulare"));
    QVERIFY(dial("imgBtnEMail") && dial("imgBtnSitoWeb"));

    // Abate: telephone and fax, nothing else; the fields are read-only.
    QVERIFY(dial("imgBtnTelefono")->isEnabled() && dial("imgBtnTelefax")->isEnabled());
    QVERIFY(!dial("imgBtnCellulare")->isEnabled() && !dial("imgBtnEMail")->isEnabled());
    QVERIFY(qobject_cast<QLineEdit *>(form->fieldControl("txtTelefono"))->isReadOnly());
    QTest::mouseClick(dial("imgBtnTelefax"), Qt::LeftButton);
    // ATDT is the modem command for tone dialling and the carriage return ends it. Abate's fax '02
    // 8' loses its blank and becomes 028.
    QCOMPARE(modem.written, (QList<QByteArray>{"ATDT028\r"}));

    // Tab R: Rana (nothing) first; through the grid to Rossi, and back with the navigation button.
    form->fnSelectTab(frmRubrica::tabLabels().indexOf("R"));
    QCOMPARE(shown(*form), QStringLiteral("Rana"));
    for (const char *name : {"imgBtnTelefono", "imgBtnTelefax", "imgBtnCellulare", "imgBtnEMail", "imgBtnSitoWeb"})
        QVERIFY2(!dial(name)->isEnabled(), name);
    QTableView *grid = form->grid();
    // Second row of the list, Rossi; clicking a cell makes its row the current person.
    const QModelIndex second = grid->model()->index(1, 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
    QCOMPARE(shown(*form), QStringLiteral("Rossi"));
    for (const char *name : {"imgBtnTelefono", "imgBtnCellulare", "imgBtnEMail", "imgBtnSitoWeb"})
        QVERIFY2(dial(name)->isEnabled(), name);
    QVERIFY(!dial("imgBtnTelefax")->isEnabled());
    QTest::mouseClick(dial("imgBtnTelefono"), Qt::LeftButton);
    QTest::mouseClick(dial("imgBtnCellulare"), Qt::LeftButton);
    // mid(1) skips the fax call made for Abate. '06/123-45' is dialled as 0612345 and '333 1' as
    // 3331.
    QCOMPARE(modem.written.mid(1), (QList<QByteArray>{"ATDT0612345\r", "ATDT3331\r"}));
    QTest::mouseClick(dial("imgBtnEMail"), Qt::LeftButton);
    QTest::mouseClick(dial("imgBtnSitoWeb"), Qt::LeftButton);
    QTest::keyClick(form->fieldControl("txtEMail"), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(opened, (QStringList{"mailto:rossi", "http://rossi.it", "mailto:rossi"}));

    QTest::mouseClick(form->button("Precedente"), Qt::LeftButton);
    QCOMPARE(shown(*form), QStringLiteral("Rana"));
    QVERIFY(!dial("imgBtnTelefono")->isEnabled() && !dial("imgBtnEMail")->isEnabled());
    // Rana has no e-mail address, so the shortcut must do nothing: both lists stay at the three
    // entries collected so far.
    QTest::keyClick(form->fieldControl("txtEMail"), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(opened.size(), 3);
    QCOMPARE(modem.written.size(), 3);
}

void tst_Rubrica::printsTheListedPeople()
{
    const QString shipped = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/REPORT/");
    const QString report = m_fixture->folder() + QStringLiteral("/REPORT/");
    // Done here and not in init(), since this is the one test of the class that prints.
    QDir(m_fixture->folder()).mkpath(QStringLiteral("REPORT/parti"));
    for (const QString &file : QDir(shipped).entryList(QDir::Files))
        QVERIFY(QFile::copy(shipped + file, report + file));
    for (const QString &file : QDir(shipped + "parti").entryList(QDir::Files))
        QVERIFY(QFile::copy(shipped + "parti/" + file, report + "parti/" + file));
    QString pdf = m_fixture->folder() + "/rubrica.pdf";
    QStringList templates;
    reports::setPreviewHandler([&](reports::ReportEngine &engine, const QString &file, QWidget *) {
        templates << QFileInfo(file).fileName();
        // The staged rows are kept while the print is in progress, so printedRows() can return
        // them after the click.
        reporttest::keepPrintedRows();
        return engine.exportPdf(pdf);
    });
    const auto restore = qScopeGuard([] { reports::setPreviewHandler({}); });

    auto form = openForm();
    form->fnSelectTab(frmRubrica::tabLabels().indexOf("H-K"));
    // Moves off the first person, so the test can tell that all four are printed from the start of
    // the tab and that the form then returns to Ivi.
    form->fnMove(1);
    QCOMPARE(shown(*form), QStringLiteral("Ivi"));
    QTest::mouseClick(form->button("Stampa"), Qt::LeftButton);
    QCOMPARE(templates, QStringList{"rubrica.lst"});
    const auto rows = reporttest::printedRows(reports::printtable::Anagrafiche);
    QStringList surnames;
    for (const auto &r : rows) {
        surnames << r.value("CognomeRS").toString();
        // Categoria is staged empty for the address book, although these people have a category in
        // the archive.
        QCOMPARE(r.value("Categoria").toString(), QString());
    }
    QCOMPARE(surnames, (QStringList{"Hoffmann", "Ivi", "Jonas", "Kappa"}));
    QCOMPARE(shown(*form), QStringLiteral("Ivi"));
    const QString text = reporttest::pdfText(pdf);
    QVERIFY2(text.contains("Jonas") && text.contains("Kappa"), qPrintable(text));
}

QTEST_MAIN(tst_Rubrica)
#include "tst_rubrica.moc"
