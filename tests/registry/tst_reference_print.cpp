// Stampa of the reference-table editors, from the click to the preview's PDF: the rows staged (all of
// the list, or the municipality on screen), the practice header, the page count, the designer with a
// modifier, a column added in the designer, cancelling, broken templates and the print archive.

#include "archive/ArchiveFixture.h"
#include "reports/PrintArchiveSupport.h"
#include "reports/ReportTestSupport.h"
#include "archive/DataSource.h"
#include "registry/ui/RegistryWindows.h"
#include "reports/driver/PrintStaging.h"
#include "reports/driver/ReportDriver.h"
#include "reports/engine/ReportDesigner.h"
#include "core/Messages.h"
#include "ui/WindowManager.h"
#include "ui/forms/ImageButton.h"
#include "ui/forms/RecordForm.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace reports;

namespace {

// init() writes this name into tblAzienda, and the tests look for it both in the staged header row
// and in the PDF text. It is pasted between single quotes into the SQL, so it must not contain an
// apostrophe.
const QString kPractice = QStringLiteral("Studio Dentistico Aurora");


using reporttest::pdfPages;
using reporttest::pdfText;
using reporttest::printedRows;

// Print column -> field of the window's table, as the window stages them besides ID and Codice.
using ColumnMap = QList<QPair<QString, QString>>;
// The order of the pairs matters: printsTheListOrTheShownRow() takes the field of the first pair
// as the one whose value it searches for in the PDF, row by row. That field must therefore tell
// the rows apart.
const ColumnMap kVatColumns{{"Descrizione", "sDescrizione"}, {"Percentuale", "dPercentuale"}};
const ColumnMap kDescriptionColumns{{"Descrizione", "sDescrizione"}};
const ColumnMap kUnitColumns{{"Descrizione", "sDescrizione"}, {"Abbreviazione", "sAbbreviazione"}};
const ColumnMap kMunicipalityColumns{{"Comune", "sComune"},     {"Provincia", "sProvincia"}, {"Regione", "sRegione"},
                                     {"Nazione", "sNazione"},   {"Prefisso", "sPrefisso"},   {"Cap", "sCap"},
                                     {"CapMax", "sCapMax"},     {"Cab", "sCab"},
                                     {"CodiceCatastale", "sCodiceCatastale"}};

} // namespace

// Lets the map travel in a QVariant, which QTest::addColumn and QFETCH need. The alias is required
// too, because the comma inside QPair<QString, QString> would split the macro's argument.
Q_DECLARE_METATYPE(ColumnMap)

class tst_ReferencePrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void printsTheListOrTheShownRow_data();
    void printsTheListOrTheShownRow();
    void pageCountOnTheLastPage_data();
    void pageCountOnTheLastPage();
    void lockedClassPrints();
    void modifierOpensTheDesigner_data();
    void modifierOpensTheDesigner();
    void columnAddedInTheDesignerIsPrinted();
    void cancelShowsNothing();
    void brokenTemplateShowsTheErrorBox_data();
    void brokenTemplateShowsTheErrorBox();
    void printArchiveHoldsOnlyTheLastPrint();

private:
    RecordForm *open(const QString &name);
    void clickStampa(RecordForm *form, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    QString reportPath(const QString &file) const { return m_fixture->folder() + QStringLiteral("/REPORT/") + file; }
    QString shippedPath(const QString &file) const
    {
        return QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/REPORT/") + file;
    }
    QString pdfPath(const QString &name) const { return m_fixture->folder() + QLatin1Char('/') + name + ".pdf"; }
    // Keeps a rendered print in CLINORA_REPORT_PDF_DIR, for whoever edits the templates.
    void keepPdf(const QString &pdf) const;

    std::unique_ptr<ArchiveFixture> m_fixture;
    std::unique_ptr<ui::ScriptedMessageService> m_boxes;
    // Counted up by the preview handler and set back by init(). Comparing it after a click tells
    // whether the job got as far as the preview.
    int m_previews = 0;
    QString m_pdf;                  // where the preview exports the job ("" none)
    QStringList m_printedVariables; // names defined when the preview came
    QStringList m_printedFields;
};

void tst_ReferencePrint::initTestCase()
{
    // Becomes the locale of QLocale objects default-constructed from here on, so it is set before
    // the first window or archive exists.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // The window manager is shared by the whole run, so the names that open() asks for are
    // registered once and not in init().
    registry::registerWindows(WindowManager::instance());
}

// Runs before each test and each data row, so every one starts from its own archive and its own
// copies of the templates. Tests may delete rows or damage a template without affecting the next.
void tst_ReferencePrint::init()
{
    m_fixture = std::make_unique<ArchiveFixture>();
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::ScriptedMessageService>();

    // The program folder's templates, as the build ships them.
    QDir(m_fixture->folder()).mkpath(QStringLiteral("REPORT/parti"));
    // entryList(QDir::Files) leaves subfolders out, so "parti" needs the second loop. QFile::copy
    // doesn't create folders, which is why mkpath comes first.
    for (const QString &file : QDir(shippedPath(QString())).entryList(QDir::Files))
        QVERIFY(QFile::copy(shippedPath(file), reportPath(file)));
    for (const QString &file : QDir(shippedPath(QStringLiteral("parti"))).entryList(QDir::Files))
        QVERIFY(QFile::copy(shippedPath(QStringLiteral("parti/") + file), reportPath(QStringLiteral("parti/") + file)));

    Connection &db = m_fixture->db();
    QVERIFY(db.execute(QStringLiteral("UPDATE [tblAzienda] SET [sCognomeRS] = '%1', [sCitta] = 'Moncalieri'").arg(kPractice)));
    // Three towns are the least the tests can work with: printsTheListOrTheShownRow() requires
    // three records, and printArchiveHoldsOnlyTheLastPrint() moves to position 2.
    QVERIFY(db.execute(QStringLiteral(
        "INSERT INTO [tblComuni] ([IDComune], [sComune], [sProvincia], [sRegione], [sNazione], [sPrefisso], [sCap], "
        "[sCapMax], [sCab], [sCodiceCatastale]) VALUES "
        "(1, 'Torino', 'TO', 'PIE', '100', '011', '10121', '10156', '01000', 'L219'), "
        "(2, 'Bardonecchia', 'TO', 'PIE', '100', '0122', '10052', '', '30240', 'A651'), "
        "(3, 'Aosta', 'AO', 'VDA', '100', '0165', '11100', '', '01200', 'A326')")));

    // Qt Test uses one object for all the tests, so what the previous one left in these members
    // has to be reset by hand.
    m_previews = 0;
    m_pdf.clear();
    m_printedVariables.clear();
    m_printedFields.clear();
    reporttest::forgetPrintedRows();
    // The default hook does nothing with the dialogs it is given. Tests that look into the
    // designer install their own in its place.
    ReportEngine::setDialogHook([](QDialog *) {});
    // Takes the place of the preview window and runs inside the click on Stampa, while the engine
    // still has the job's variables and fields defined. Their names are copied here so that
    // modifierOpensTheDesigner() can compare them later. With an empty m_pdf no file is written
    // and the job still ends with LL_OK.
    setPreviewHandler([this](ReportEngine &engine, const QString &, QWidget *) {
        ++m_previews;
        m_printedVariables = engine.variableNames();
        m_printedFields = engine.fieldNames();
        reporttest::keepPrintedRows();
        return m_pdf.isEmpty() ? LL_OK : engine.exportPdf(m_pdf);
    });
}

// The order counts. The handlers go first, because the preview handler captures this object and
// some dialog hooks capture locals of a test that has already returned. The windows follow, and
// the archive they read from is released last.
void tst_ReferencePrint::cleanup()
{
    setPreviewHandler({});
    ReportEngine::setDialogHook({});
    WindowManager::instance().fnUnloadAll();
    // No event loop runs between two tests, so objects queued with deleteLater() would outlive the
    // archive. This destroys them while m_fixture still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_boxes.reset();
    m_fixture.reset();
}

// Returns null when the window can't be opened or isn't a RecordForm, so callers check it before
// use. The tests never delete the form: cleanup() has the window manager unload it.
RecordForm *tst_ReferencePrint::open(const QString &name)
{
    auto *form = qobject_cast<RecordForm *>(WindowManager::instance().fnOpenForm(name));
    if (form)
        form->resize(800, 600);
    return form;
}

// The click is delivered synchronously: when this returns, the preview handler or the designer
// hook has already run, and callers can check counters at once. A failed QVERIFY leaves this
// helper alone, and the calling test goes on with its next line.
void tst_ReferencePrint::clickStampa(RecordForm *form, Qt::KeyboardModifiers modifiers)
{
    ImageButton *stampa = form->findChild<ImageButton *>(QStringLiteral("imgBtnStampa"));
    QVERIFY(stampa);
    QVERIFY(stampa->isEnabled());
    QTest::mouseClick(stampa, Qt::LeftButton, modifiers);
}

void tst_ReferencePrint::keepPdf(const QString &pdf) const
{
    if (const QString keep = qEnvironmentVariable("CLINORA_REPORT_PDF_DIR"); !keep.isEmpty()) {
        const QString target = QDir(keep).filePath(QFileInfo(pdf).fileName());
        // QFile::copy refuses to overwrite, so the PDF kept by an earlier run is removed first.
        // Neither result is checked: a folder that can't be written doesn't fail the test.
        QFile::remove(target);
        QFile::copy(pdf, target);
    }
}

// ---- what is printed ----------------------------------------------------------------------------

void tst_ReferencePrint::printsTheListOrTheShownRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    QTest::addColumn<ColumnMap>("columns");
    // True where the print lists all the rows of the window, false where it holds just the one on
    // screen.
    QTest::addColumn<bool>("allRows");
    QTest::newRow("VAT rates") << "frmAliquoteIVA" << printtable::AliquoteIVA << kVatColumns << true;
    QTest::newRow("classes") << "frmClassiVoci" << printtable::Classi << kDescriptionColumns << true;
    QTest::newRow("units") << "frmUnitaDiMisura" << printtable::UnitaDiMisura << kUnitColumns << true;
    QTest::newRow("titles") << "frmTitoliAnagrafici" << printtable::Titoli << kDescriptionColumns << true;
    QTest::newRow("one municipality") << "frmComuni" << printtable::Comuni << kMunicipalityColumns << false;
}

void tst_ReferencePrint::printsTheListOrTheShownRow()
{
    QFETCH(QString, name);
    QFETCH(QString, table);
    QFETCH(ColumnMap, columns);
    QFETCH(bool, allRows);
    RecordForm *form = open(name);
    QVERIFY(form);
    DataSource &dc = form->dcMain;
    // With three or more rows, position 1 has a neighbour on both sides, so a print that ended on
    // the first or the last row would be noticed below.
    QVERIFY(dc.recordCount() >= 3);
    // A row other than the first is shown: a list print walks from the first row and comes back.
    form->fnMove(1);
    const int shownRow = dc.position();
    const QVariant shownKey = dc.value(dc.keyField());
    // Positions count from 0, so this is the second row.
    QCOMPARE(shownRow, 1);

    // Has to be set before the click, since the preview handler reads it while the click is being
    // handled.
    m_pdf = pdfPath(name);
    clickStampa(form);
    QCOMPARE(m_previews, 1);
    QCOMPARE(m_boxes->count(), 0);
    // Staging must leave the window as it was: same position, same key, and Operation() still 0,
    // the browse state.
    QCOMPARE(dc.position(), shownRow);
    QCOMPARE(dc.value(dc.keyField()), shownKey);
    QCOMPARE(form->Operation(), 0);

    // Positions in the form's list that should have been staged, in order. With four rows a list
    // gives 0, 1, 2, 3; the municipality gives 1 alone, so staged[0] is then compared with row 1
    // of the form.
    QList<int> expected;
    if (allRows) {
        for (int r = 0; r < dc.recordCount(); ++r)
            expected << r;
    } else {
        expected << shownRow;
    }
    const auto staged = printedRows(table);
    QCOMPARE(staged.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // rowValue() reads a row by its position without moving the form. The same key is expected
        // in both ID and Codice.
        const QVariant key = dc.rowValue(expected[i], dc.keyField());
        QCOMPARE(staged[i].value("ID").toInt(), key.toInt());
        QCOMPARE(staged[i].value("Codice").toInt(), key.toInt());
        for (const auto &[column, field] : columns)
            QCOMPARE(staged[i].value(column).toString(), dc.rowValue(expected[i], field).toString());
    }
    // value(0) on an empty list yields an empty row, so a header that was not staged fails the
    // comparison instead of reading out of range.
    QCOMPARE(printedRows(printtable::Azienda).value(0).value("CognomeRS").toString(), kPractice);

    keepPdf(m_pdf);
    const QString text = pdfText(m_pdf);
    QVERIFY2(text.contains(kPractice), qPrintable(text));
    const QString shownField = columns.first().second;
    // Checks both ways: a row that belongs to the print must be in the text and any other must
    // not. For the municipality, printed is true at r = 1 and false at 0 and 2. The value is
    // escaped before it enters the pattern, so dots or brackets in it are matched literally.
    for (int r = 0; r < dc.recordCount(); ++r) {
        const QString value = dc.rowValue(r, shownField).toString();
        const bool printed = allRows || r == shownRow;
        // A whole cell: blanks or the line's ends around it.
        const QRegularExpression cell(QStringLiteral("(?<!\\S)%1(?!\\S)").arg(QRegularExpression::escape(value)));
        QVERIFY2(text.contains(cell) == printed,
                 qPrintable(value + "\n" + text));
    }
    // The single record shows all its columns, so each field of the current row is looked for, not
    // just the first one as above.
    if (!allRows) {
        for (const auto &[column, field] : columns)
            QVERIFY2(text.contains(dc.value(field).toString()), qPrintable(column + "\n" + text));
    }
}

void tst_ReferencePrint::pageCountOnTheLastPage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    // Table and key are needed because the test fills the tables with SQL. The municipality has no
    // row here: it prints one record, not a list.
    QTest::addColumn<QString>("key");
    QTest::newRow("VAT rates") << "frmAliquoteIVA" << "aliquote_iva.lst" << "tblAliquoteIVA" << "IDAliquotaIVA";
    QTest::newRow("classes") << "frmClassiVoci" << "classi.lst" << "tblClassi" << "IDClasse";
    QTest::newRow("units") << "frmUnitaDiMisura" << "unita_di_misura.lst" << "tblUnitaDiMisura" << "IDUnitaDiMisura";
    QTest::newRow("titles") << "frmTitoliAnagrafici" << "titoli.lst" << "tblTitoli" << "IDTitolo";
}

void tst_ReferencePrint::pageCountOnTheLastPage()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QString, key);
    Connection &db = m_fixture->db();
    // Empties the table so that the page count depends on nothing but the 25 rows inserted next.
    QVERIFY(db.execute(QStringLiteral("DELETE FROM [%1]").arg(table)));
    // At ten lines a page, 25 rows fill two pages and leave five for a third. The first arg() call
    // fills %1 and %2, the second puts the number in both places marked %3, so i = 7 gives key 7
    // and 'Riga 7'.
    for (int i = 1; i <= 25; ++i)
        QVERIFY(db.execute(QStringLiteral("INSERT INTO [%1] ([%2], [sDescrizione]) VALUES (%3, 'Riga %3')")
                               .arg(table, key)
                               .arg(i)));

    // The shipped template with ten lines per table.
    QFile f(reportPath(file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QJsonObject tpl = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    // toObject() returns a copy, so the changed band has to be put back into tpl or the new limit
    // would be lost. The rest of the template is kept as shipped.
    QJsonObject tableBand = tpl.value("table").toObject();
    tableBand["linesPerTable"] = 10;
    tpl["table"] = tableBand;
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(tpl).toJson());
    // Closing flushes the text to disk before the click makes the engine read the template.
    f.close();

    RecordForm *form = open(name);
    QVERIFY(form);
    QCOMPARE(form->dcMain.recordCount(), 25);
    m_pdf = pdfPath(name + "-pagine");
    clickStampa(form);
    QCOMPARE(m_previews, 1);
    QCOMPARE(m_boxes->count(), 0);
    // The total is already in the staged header row, which is how page 1 can say "di 3" before the
    // later pages are laid out.
    QCOMPARE(printedRows(printtable::Azienda).value(0).value("nPagine").toInt(), 3);
    QCOMPARE(pdfPages(m_pdf), 3);
    const QString first = pdfText(m_pdf, 1);
    // Page 1 ends at row 10, which also shows that the rows follow the key: sorted as text, "Riga
    // 11" would come third, right after "Riga 1" and "Riga 10".
    QVERIFY2(first.contains(kPractice) && first.contains("Pagina 1 di 3") && first.contains("Riga 10")
                 && !first.contains("Riga 11"),
             qPrintable(first));
    // The last page holds rows 21 to 25 and repeats the practice header.
    const QString last = pdfText(m_pdf, 3);
    QVERIFY2(last.contains(kPractice) && last.contains("Pagina 3 di 3") && last.contains("Riga 25")
                 && !last.contains("Riga 20 "),
             qPrintable(last));
}

void tst_ReferencePrint::lockedClassPrints()
{
    // Locks all the classes before the window opens, so whichever one it shows is locked. The
    // disabled Modifica button proves the lock is in force when Stampa is clicked.
    QVERIFY(m_fixture->db().execute(QStringLiteral("UPDATE [tblClassi] SET [bLocked] = True")));
    RecordForm *form = open(QStringLiteral("frmClassiVoci"));
    QVERIFY(form);
    QVERIFY(!form->button("Modifica")->isEnabled());
    clickStampa(form);
    QCOMPARE(m_previews, 1);
    QCOMPARE(printedRows(printtable::Classi).size(), form->dcMain.recordCount());
}

// ---- the designer -------------------------------------------------------------------------------

void tst_ReferencePrint::modifierOpensTheDesigner_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    // Stored as int, so the test casts it back to Qt::KeyboardModifiers before clicking.
    QTest::addColumn<int>("modifiers");
    QTest::newRow("VAT rates, Shift") << "frmAliquoteIVA" << "aliquote_iva.lst" << int(Qt::ShiftModifier);
    QTest::newRow("VAT rates, Ctrl") << "frmAliquoteIVA" << "aliquote_iva.lst" << int(Qt::ControlModifier);
    QTest::newRow("VAT rates, Alt") << "frmAliquoteIVA" << "aliquote_iva.lst" << int(Qt::AltModifier);
    QTest::newRow("classes, Shift") << "frmClassiVoci" << "classi.lst" << int(Qt::ShiftModifier);
    QTest::newRow("units, Shift") << "frmUnitaDiMisura" << "unita_di_misura.lst" << int(Qt::ShiftModifier);
    QTest::newRow("titles, Shift") << "frmTitoliAnagrafici" << "titoli.lst" << int(Qt::ShiftModifier);
    QTest::newRow("municipalities, Shift") << "frmComuni" << "comuni.lst" << int(Qt::ShiftModifier);
}

void tst_ReferencePrint::modifierOpensTheDesigner()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(int, modifiers);
    RecordForm *form = open(name);
    QVERIFY(form);
    // A plain print comes first to fill m_printedVariables and m_printedFields, the lists the
    // designer must offer as well.
    clickStampa(form);
    QCOMPARE(m_previews, 1);
    QVERIFY(!m_printedFields.isEmpty());

    QFile f(reportPath(file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Opening the designer without saving must leave the template byte for byte as it is, so the
    // content is kept for the comparison at the end.
    const QByteArray before = f.readAll();
    f.close();

    QString designerFile, title;
    QStringList variables, fields;
    int designers = 0;
    // Captures the locals by reference, so it must not be called once the test has returned;
    // cleanup() takes it away before it unloads the windows.
    ReportEngine::setDialogHook([&](QDialog *dialog) {
        auto *designer = qobject_cast<ReportDesigner *>(dialog);
        // Other dialogs of the engine may come through the same hook; ignoring them keeps the
        // count to designers.
        if (!designer)
            return;
        ++designers;
        designerFile = designer->fileName();
        title = designer->windowTitle();
        // Read while the designer is up, because that is when the engine holds the definitions it
        // offers for editing.
        variables = fnReportEngine().variableNames();
        fields = fnReportEngine().fieldNames();
    });
    clickStampa(form, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(designers, 1);
    // Canonical paths resolve links and "..", so two spellings of the same file compare equal.
    QCOMPARE(QFileInfo(designerFile).canonicalFilePath(), QFileInfo(reportPath(file)).canonicalFilePath());
    QCOMPARE(title, QStringLiteral("Designer - ") + file);
    QCOMPARE(variables, m_printedVariables);
    QCOMPARE(fields, m_printedFields);
    QCOMPARE(m_previews, 1); // nothing printed
    QCOMPARE(m_boxes->count(), 0);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QCOMPARE(form->Operation(), 0);
}

void tst_ReferencePrint::columnAddedInTheDesignerIsPrinted()
{
    RecordForm *form = open(QStringLiteral("frmAliquoteIVA"));
    QVERIFY(form);
    // Stays -1 if the designer never comes up, so the comparison with LL_OK also proves that the
    // hook did its work.
    int saved = -1;
    ReportEngine::setDialogHook([&](QDialog *dialog) {
        auto *designer = qobject_cast<ReportDesigner *>(dialog);
        if (!designer)
            return;
        // The new column goes to the end of the table, hence last() below. The template is edited
        // as a copy, so it takes effect only after setReportTemplate(), and save() then writes it
        // where the next print finds it.
        designer->addColumn();
        ReportTemplate tpl = designer->reportTemplate();
        tpl.table.columns.last().title = QStringLiteral("Numero interno");
        // The field in braces is replaced by each rate's key: the row with IDAliquotaIVA 3 prints
        // "N. 3".
        tpl.table.columns.last().expression = QStringLiteral("N. {ALI_ID}");
        tpl.table.columns.last().width = 40;
        designer->setReportTemplate(tpl);
        saved = designer->save();
    });
    clickStampa(form, Qt::ShiftModifier);
    QCOMPARE(saved, LL_OK);
    // A click with a modifier edits the template and doesn't go on to a preview.
    QCOMPARE(m_previews, 0);

    // Back to the empty hook, so the second click prints the saved template with nothing changing
    // it again.
    ReportEngine::setDialogHook([](QDialog *) {});
    m_pdf = pdfPath(QStringLiteral("colonna"));
    clickStampa(form);
    QCOMPARE(m_previews, 1);
    const QString text = pdfText(m_pdf);
    QVERIFY2(text.contains("Numero interno"), qPrintable(text));
    for (int r = 0; r < form->dcMain.recordCount(); ++r)
        QVERIFY2(text.contains(QStringLiteral("N. %1").arg(form->dcMain.rowValue(r, "IDAliquotaIVA").toInt())),
                 qPrintable(text));
}

// ---- failures -----------------------------------------------------------------------------------

void tst_ReferencePrint::cancelShowsNothing()
{
    RecordForm *form = open(QStringLiteral("frmUnitaDiMisura"));
    QVERIFY(form);
    form->fnMove(2);
    const QVariant shownKey = form->dcMain.value("IDUnitaDiMisura");
    ReportEngine &engine = fnReportEngine();
    // Sender and receiver live in the same thread, so cancel() runs directly inside the signal:
    // the job is stopped at its first progress text, halfway through the click.
    auto connection = connect(&engine, &ReportEngine::boxTextChanged, &engine, &ReportEngine::cancel);
    clickStampa(form);
    // Without this the second print below would be cancelled too.
    disconnect(connection);
    // Cancelling is no error: neither a preview nor a message appears, the engine is free again
    // and the form is back on its third row.
    QCOMPARE(m_previews, 0);
    QCOMPARE(m_boxes->count(), 0);
    QVERIFY(!engine.isPrinting());
    QCOMPARE(form->dcMain.value("IDUnitaDiMisura"), shownKey);

    // The window goes on as before.
    clickStampa(form);
    QCOMPARE(m_previews, 1);
    QCOMPARE(m_boxes->count(), 0);
}

void tst_ReferencePrint::brokenTemplateShowsTheErrorBox_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents"); // empty: no file
    // Only the beginning of the message, matched with startsWith(), so the box may add details
    // after it.
    QTest::addColumn<QString>("text");
    QTest::newRow("VAT rates, missing") << "frmAliquoteIVA" << "aliquote_iva.lst" << QByteArray()
                                        << "-10 - Il modello di stampa non esiste";
    // Two ways to get -12: JSON cut off in the middle, which can't be parsed, and further down
    // valid JSON whose format isn't the expected one. A missing file has its own code, -10.
    QTest::newRow("VAT rates, not JSON") << "frmAliquoteIVA" << "aliquote_iva.lst" << QByteArray("{ \"format\": ")
                                         << "-12 - Il modello di stampa non è valido";
    QTest::newRow("municipalities, not a template") << "frmComuni" << "comuni.lst"
                                                    << QByteArray("{\"format\": \"altro\"}")
                                                    << "-12 - Il modello di stampa non è valido";
}

void tst_ReferencePrint::brokenTemplateShowsTheErrorBox()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(QString, text);
    // Removes the fixture's copy, not the shipped template. For the "missing" case nothing is
    // written afterwards.
    QVERIFY(QFile::remove(reportPath(file)));
    if (!contents.isEmpty()) {
        // The inner scope closes the file, so the broken text is on disk before the click.
        QFile f(reportPath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    RecordForm *form = open(name);
    QVERIFY(form);
    form->fnMove(1);
    const QVariant shownKey = form->dcMain.value(form->dcMain.keyField());
    clickStampa(form);
    QCOMPARE(m_previews, 0);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().title, QStringLiteral("Clinora 5"));
    QCOMPARE(m_boxes->last().icon, ui::MessageIcon::Critical);
    QVERIFY2(m_boxes->last().text.startsWith(text), qPrintable(m_boxes->last().text));
    QVERIFY(!fnReportEngine().isPrinting());

    // Still usable: same row, browse state, and the print works once the template is back.
    QCOMPARE(form->Operation(), 0);
    QCOMPARE(form->dcMain.value(form->dcMain.keyField()), shownKey);
    QVERIFY(form->button("Nuovo")->isEnabled());
    // Not checked, because in the "missing" case there is nothing to remove. In the other cases
    // the broken file must go, or the copy would refuse to replace it.
    QFile::remove(reportPath(file));
    QVERIFY(QFile::copy(shippedPath(file), reportPath(file)));
    clickStampa(form);
    QCOMPARE(m_previews, 1);
    // Still the one box from the failed attempt: the repeated print added none.
    QCOMPARE(m_boxes->count(), 1);
}

void tst_ReferencePrint::printArchiveHoldsOnlyTheLastPrint()
{
    // A list printed again after a row was deleted.
    RecordForm *vat = open(QStringLiteral("frmAliquoteIVA"));
    QVERIFY(vat);
    const int before = vat->dcMain.recordCount();
    clickStampa(vat);
    QCOMPARE(printedRows(printtable::AliquoteIVA).size(), before);
    const int deleted = vat->dcMain.value("IDAliquotaIVA").toInt();
    // The answer to the confirmation is queued first, because the question is asked while the
    // click on Elimina is being handled.
    m_boxes->enqueue(ui::AnswerYes);
    QTest::mouseClick(vat->button("Elimina"), Qt::LeftButton);
    QCOMPARE(vat->dcMain.recordCount(), before - 1);
    clickStampa(vat);
    auto rows = printedRows(printtable::AliquoteIVA);
    // One row fewer: the second print replaced the rows of the first instead of adding to them.
    // The loop makes sure that the missing one is the deleted rate.
    QCOMPARE(rows.size(), before - 1);
    for (const auto &row : rows)
        QVERIFY(row.value("ID").toInt() != deleted);
    // The pointer vat must not be used after this.
    WindowManager::instance().fnUnloadAll();

    // One municipality, then another.
    RecordForm *towns = open(QStringLiteral("frmComuni"));
    QVERIFY(towns);
    clickStampa(towns);
    const QString first = towns->dcMain.value("sComune").toString();
    QCOMPARE(printedRows(printtable::Comuni).value(0).value("Comune").toString(), first);
    towns->fnMove(2);
    const QString last = towns->dcMain.value("sComune").toString();
    QVERIFY(last != first);
    clickStampa(towns);
    rows = printedRows(printtable::Comuni);
    // The town printed before is gone from the table, and the practice header is likewise a single
    // row, not one per print.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("Comune").toString(), last);
    QCOMPARE(printedRows(printtable::Azienda).size(), 1);
    // Two clicks for the VAT rates and two for the municipalities.
    QCOMPARE(m_previews, 4);
}

// The .moc include after it is needed because a class with Q_OBJECT is defined in a .cpp file, so
// the meta-object code has to be compiled as part of it.
QTEST_MAIN(tst_ReferencePrint)
#include "tst_reference_print.moc"
