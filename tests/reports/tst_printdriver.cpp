// Print staging into the print archive and the report driver over it: the practice header, rows of
// one print only, page count, value kinds, designer, cancel, errors, and every shipped template.

#include "PrintArchiveSupport.h"
#include "ReportTestSupport.h"
#include "archive/ArchiveFixture.h"
#include "archive/testing/FaultyConnection.h"

#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "archive/DataSource.h"
#include "archive/Schema.h"
#include "reports/driver/PrintCommand.h"
#include "reports/driver/PrintStaging.h"
#include "reports/driver/ReportDriver.h"
#include "reports/engine/ReportDesigner.h"
#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportTemplate.h"
#include "core/testing/FixedClock.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QDirIterator>
#include <QtTest>

using namespace reports;
using namespace reporttest;

namespace {


// The key fills both ID and Codice. The description is a QVariant so that a test can pass a null
// one.
QVariantHash vatRow(int key, const QVariant &description, double rate)
{
    return {{"ID", key}, {"Codice", key}, {"Descrizione", description}, {"Percentuale", rate}};
}

// A sample value of a print field for the template test.
QVariant sampleValue(const FieldDef &f, int row)
{
    switch (f.kind) {
    case FieldKind::Key:
    // Keys run from 1 with no repeats, since a print table refuses a key it already holds.
    case FieldKind::Long: return row + 1;
    case FieldKind::Double: return 12.5 * (row + 1);
    // Row 0 is 1 March 2024 and row 13 is 14 March.
    case FieldKind::Date: return QDate(2024, 3, 1).addDays(row);
    case FieldKind::Time: return QTime(9, 30);
    case FieldKind::Bool: return true;
    case FieldKind::Text:
        // A field one character wide gets a single letter, as the name and number used for other
        // texts would not fit.
        if (f.width == 1)
            return QStringLiteral("X");
        // The value carries the field's name, such as "Descrizione 1", so a rendered page shows
        // which field a text came from.
        return QStringLiteral("%1 %2").arg(f.name).arg(row + 1);
    case FieldKind::Memo: return QStringLiteral("%1 %2").arg(f.name).arg(row + 1);
    }
    // Reached for a kind that the switch does not list; the field then gets a null value.
    return {};
}

} // namespace

// Rows go from PrintCommand or the staging functions into the print archive, from there through
// the driver into the engine, and end in the preview handler that init() installs. The handler
// counts previews, keeps the document and copies the staged rows, because the tables are emptied
// when the job ends.
class TestPrintDriver : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stagingTwiceKeepsOnlyTheSecondPrint();
    void rowsByNameByPositionAndTheirKinds();
    void rowsKeepTheirStagingOrder();
    void emptyIdIsNotStaged_data();
    void emptyIdIsNotStaged();
    void headerSlotsAndToday();
    void headerShowsTheFirstPractice();
    void printIsOneTransactionAndLeavesNoRows_data();
    void printIsOneTransactionAndLeavesNoRows();
    void brokenStagingLeavesThePrintArchiveAsItWas();

    void engineValueKinds_data();
    void engineValueKinds();
    void pageCount_data();
    void pageCount();
    void nullTextPrintsEmpty_data();
    void nullTextPrintsEmpty();
    void extraTableAndHeaderAsVariables();
    void designerInsteadOfPrint_data();
    void designerInsteadOfPrint();
    void cancelShowsNothing();
    void designerAsksThroughTheMessageService();
    void badTemplateShowsTheErrorBox_data();
    void badTemplateShowsTheErrorBox();
    void documentTemplateOfAType();
    void templateKeptElsewhereFindsTheSharedHeader();

    void shippedTemplatesRender_data();
    void shippedTemplatesRender();

private:
    QString writeTemplate(const QJsonObject &o, const QString &name);
    // Prints `file` through a PrintCommand and exports what the preview would show.
    PrintCommand::Result print(PrintCommand &cmd, const QString &pdf, Qt::KeyboardModifiers mods = Qt::NoModifier);

    // The archives and the folder of one test. Templates and PDFs are written into that folder.
    std::unique_ptr<ArchiveFixture> m_fixture;
    // Records the message boxes the program asks for and answers them from a queue, so a test can
    // count them and read their text.
    std::unique_ptr<ui::testing::ScriptedMessageService> m_boxes;
    // One engine serves all tests of this class, so a job left open would reach into the next
    // test. Two tests check isPrinting() for that reason.
    ReportEngine m_engine;
    // Stays 0 when a job ended in the designer, was cancelled or failed before anything was shown.
    int m_previews = 0;
    // The link between print() and the preview handler: print() sets the target path and the
    // handler exports to it. When it is empty nothing is exported.
    QString m_pdf;
    // Shares ownership of the previewed document, so its pages can be examined after the job.
    std::shared_ptr<const ReportDocument> m_lastDoc;
};

void TestPrintDriver::init()
{
    m_fixture = std::make_unique<ArchiveFixture>();
    // A failed check in init() makes Qt Test skip the test function, so no test runs without its
    // archives.
    QVERIFY(m_fixture->ok());
    m_boxes = std::make_unique<ui::testing::ScriptedMessageService>();
    m_previews = 0;
    m_lastDoc.reset();
    m_pdf.clear();
    // The kept rows live in a static and would otherwise carry over from the previous test.
    forgetPrintedRows();
    ReportEngine::setDialogHook([](QDialog *) {});
    // Takes the place of the preview window and runs inside the job, while the staged rows are
    // still in the archive.
    setPreviewHandler([this](ReportEngine &engine, const QString &, QWidget *) {
        ++m_previews;
        m_lastDoc = engine.document();
        // Has to happen here: after the job the tables are empty and printedRows() would have
        // nothing to give.
        keepPrintedRows();
        // The export's result becomes the handler's result, so a failed export is passed back to
        // the driver as an error code.
        return m_pdf.isEmpty() ? LL_OK : engine.exportPdf(m_pdf);
    });
}

void TestPrintDriver::cleanup()
{
    // The handler captures this test object and the hooks may capture a test's locals, so both are
    // removed before the objects they use are destroyed.
    setPreviewHandler({});
    ReportEngine::setDialogHook({});
    m_boxes.reset();
    m_fixture.reset();
}

// The name is taken relative to the test's own folder. An existing file of that name is replaced.
QString TestPrintDriver::writeTemplate(const QJsonObject &o, const QString &name)
{
    const QString path = QDir(m_fixture->folder()).filePath(name);
    writeJson(path, o);
    return path;
}

PrintCommand::Result TestPrintDriver::print(PrintCommand &cmd, const QString &pdf, Qt::KeyboardModifiers mods)
{
    // Must be set before run(), because the preview handler reads it during the job.
    m_pdf = pdf;
    // With the shared engine set, a test can look at its names, its document and its state after
    // the job.
    cmd.setEngine(&m_engine);
    return cmd.run(mods);
}

void TestPrintDriver::stagingTwiceKeepsOnlyTheSecondPrint()
{
    for (int print = 1; print <= 2; ++print) {
        QVERIFY(fnStageHeader(true));
        // The first print stages 3 rows and the second 2, so any row left from the first would
        // show in the count. The second argument clears the table and is true for the first row
        // alone.
        for (int i = 1; i <= 4 - print; ++i)
            QVERIFY(fnStageRow(printtable::AliquoteIVA, i == 1,
                               vatRow(i, QStringLiteral("Stampa %1 riga %2").arg(print).arg(i), 22)));
    }
    const auto rows = stagedRows(printtable::AliquoteIVA);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value("Descrizione").toString(), QString("Stampa 2 riga 1"));
    QCOMPARE(rows[1].value("Descrizione").toString(), QString("Stampa 2 riga 2"));
    // The header was staged twice as well, and its table still holds one row.
    QCOMPARE(stagedRows(printtable::Azienda).size(), 1);

    // A print without rows leaves none of the earlier ones.
    PrintCommand empty(QStringLiteral("x.lst"), printtable::AliquoteIVA, QStringLiteral("ALI"));
    // begin() alone empties the table. The template "x.lst" does not exist, which does not matter
    // here because run() is never called.
    QVERIFY(empty.begin());
    QVERIFY(stagedRows(printtable::AliquoteIVA).isEmpty());
}

void TestPrintDriver::rowsByNameByPositionAndTheirKinds()
{
    // Values by position, in the order of the table's fields. The amount is text in Italian
    // notation, and "1.250,50" is stored as 1250.5.
    QVERIFY(fnStageRow(printtable::MovimentiCassa, true,
                       QVariantList{7, 7, QDate(2024, 5, 2), "Rossi Mario", "Bianchi", "Contanti", "Visita",
                                    "1.250,50", 0.0, "nota"}));
    // Values by name, with the case of the names ignored. The date text is read day first, giving
    // 3 May 2024, and "99.9" with a decimal point is also accepted.
    QVERIFY(fnStageRow(printtable::MovimentiCassa, false,
                       QVariantHash{{"id", 8}, {"DATA", "03/05/2024"}, {"Avere", "99.9"}, {"Descrizione", "Acquisto"}}));
    // A misspelt name or too many values stage nothing.
    QVERIFY(!fnStageRow(printtable::MovimentiCassa, false, QVariantHash{{"ID", 9}, {"Descrizion", "x"}}));
    // Eleven values, one more than the ten of the first row.
    QVERIFY(!fnStageRow(printtable::MovimentiCassa, false, QVariantList(11, 1)));
    QVERIFY(!fnStageRow("tblNonEsiste", false, QVariantList{1}));

    const auto rows = stagedRows(printtable::MovimentiCassa);
    // The three refused rows left nothing behind, not even the fields that were valid.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value("Data").toDate(), QDate(2024, 5, 2));
    QCOMPARE(rows[0].value("Dare").toDouble(), 1250.5);
    QCOMPARE(rows[0].value("Anagrafica").toString(), QString("Rossi Mario"));
    QCOMPARE(rows[1].value("Data").toDate(), QDate(2024, 5, 3));
    QCOMPARE(rows[1].value("Avere").toDouble(), 99.9);
    // A field not named in the hash is stored as null.
    QVERIFY(rows[1].value("Note").isNull());
}

void TestPrintDriver::rowsKeepTheirStagingOrder()
{
    // A list sorted by name stages keys out of order; the print shows the list's order.
    const QList<int> keys{30, 4, 17, 1};
    // Only the first row clears the table; the others are added after it.
    for (int i = 0; i < keys.size(); ++i)
        QVERIFY(fnStageRow(printtable::Anagrafiche, i == 0,
                           QVariantHash{{"ID", keys[i]}, {"CognomeRS", QStringLiteral("Persona %1").arg(i)}}));
    const auto rows = stagedRows(printtable::Anagrafiche);
    QCOMPARE(rows.size(), keys.size());
    // Had the rows come back sorted by key, the first would be 1 and not 30.
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(rows[i].value("ID").toInt(), keys[i]);
    // The key stays unique, as the archive's "PrimaryKey".
    QVERIFY(!fnStageRow(printtable::Anagrafiche, false, QVariantHash{{"ID", 4}}));
}

void TestPrintDriver::emptyIdIsNotStaged_data()
{
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<bool>("staged");
    // Null, empty and blank identifiers all count as missing. The number 0 is a value and is
    // accepted, because free document lines are staged with it.
    QTest::newRow("null") << QVariant() << false;
    QTest::newRow("empty text") << QVariant(QString()) << false;
    QTest::newRow("blank text") << QVariant(QString("  ")) << false;
    QTest::newRow("zero (a free document line)") << QVariant(0) << true;
    QTest::newRow("key") << QVariant(12) << true;
}

void TestPrintDriver::emptyIdIsNotStaged()
{
    QFETCH(QVariant, id);
    QFETCH(bool, staged);
    // Puts a row in the table first, so that the clearing done by the next call can be observed.
    QVERIFY(fnStageRow(printtable::VociDiListino, true, QVariantHash{{"ID", 99}, {"Descrizione", "precedente"}}));
    // The identifier under test is the first value by position. The return value tells whether the
    // row was stored.
    QCOMPARE(fnStageRow(printtable::VociDiListino, true, QVariantList{id, 1, "C1", "", "Otturazione"}), staged);
    // Clear mode empties the table even when the row is refused.
    QCOMPARE(stagedRows(printtable::VociDiListino).size(), staged ? 1 : 0);
}

void TestPrintDriver::headerSlotsAndToday()
{
    core::testing::FixedClock clock(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
    HeaderValues v;
    v.numbers[0] = 2024;
    v.texts[1] = QStringLiteral("Periodo: marzo");
    v.dates[1] = QDate(2024, 1, 31);
    v.dates[2] = QVariant();
    QVERIFY(fnStageHeader(true, v, 1));
    auto header = stagedRows(printtable::Azienda);
    QCOMPARE(header.size(), 1);
    QCOMPARE(header[0].value("dtField1").toDate(), QDate(2024, 3, 15));
    QCOMPARE(header[0].value("dtField2").toDate(), QDate(2024, 1, 31));
    QVERIFY(header[0].value("dtField3").isNull());
    QCOMPARE(header[0].value("dtField6").toDate(), QDate(2024, 3, 15));
    QCOMPARE(header[0].value("numField1").toDouble(), 2024.0);
    QCOMPARE(header[0].value("strField2").toString(), QString("Periodo: marzo"));
    QCOMPARE(header[0].value("AppTitle").toString(), QString("Clinora 5"));
    // The footer's notice carries the print's year, not a year of its own.
    QCOMPARE(header[0].value("AppCopyright").toString(),
             QString::fromUtf8("\u00a9 2024 Clinora 5 \u2014 software gestionale per studi odontoiatrici"));
    QCOMPARE(header[0].value("nPagine").toInt(), 1);

    // Update mode writes the page count and keeps the window's slots.
    QVERIFY(fnStageHeader(false, HeaderValues(), 4));
    header = stagedRows(printtable::Azienda);
    QCOMPARE(header.size(), 1);
    QCOMPARE(header[0].value("nPagine").toInt(), 4);
    QCOMPARE(header[0].value("strField2").toString(), QString("Periodo: marzo"));
    QCOMPARE(header[0].value("dtField2").toDate(), QDate(2024, 1, 31));
}

void TestPrintDriver::headerShowsTheFirstPractice()
{
    Connection &db = m_fixture->db();
    // Runs before the second practice is added. Without a WHERE clause it changes all rows there
    // are, so in the other order both practices would get this name.
    QVERIFY(db.execute("UPDATE [tblAzienda] SET [sCognomeRS] = 'Studio Primo', [sPartitaIVA] = '01234567890'"));
    QVERIFY(db.execute("INSERT INTO [tblAzienda] ([IDAzienda], [sCognomeRS], [sUsername]) VALUES (7, 'Studio Secondo', 'altro')"));
    QVERIFY(fnStageHeader(true));
    const auto header = stagedRows(printtable::Azienda);
    QCOMPARE(header.size(), 1);
    QCOMPARE(header[0].value("CognomeRS").toString(), QString("Studio Primo"));
    QCOMPARE(header[0].value("PartitaIVA").toString(), QString("01234567890"));
    // The row taken is the one with the lower key, 1, and not the practice added with key 7.
    QCOMPARE(header[0].value("ID").toInt(), 1);
}

void TestPrintDriver::printIsOneTransactionAndLeavesNoRows_data()
{
    QTest::addColumn<int>("modifiers");
    // The two ways a job can go: straight to the preview, or into the designer with a modifier key
    // held.
    QTest::newRow("printed") << int(Qt::NoModifier);
    QTest::newRow("designer") << int(Qt::ShiftModifier);
}

// Another connection on the print archive file (a real second reader) sees the previous print's rows
// until the job starts, never part of a print, and no row once the job has ended.
void TestPrintDriver::printIsOneTransactionAndLeavesNoRows()
{
    QFETCH(int, modifiers);
    ConnectionPtr other = archive::createConnection();
    // A row of an earlier print in another table, by which the second reader can tell the old
    // state from the new.
    QVERIFY(fnStageRow(printtable::AliquoteIVA, true, vatRow(99, QStringLiteral("Precedente"), 4)));
    // Opened on the same file through its own connection, so it sees committed data and nothing of
    // an open transaction.
    QVERIFY(other->open(AppSettings.PrintDatabaseFile, AppSettings.archivePassword(), OpenMode::ReadOnly));
    auto count = [&](const char *table) {
        return other->scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(QLatin1String(table))).toInt();
    };

    const QString file = writeTemplate(listTemplate(10), "transazione.lst");
    PrintCommand cmd(file, printtable::VociDiListino, QStringLiteral("RIG"));
    cmd.setExtraTable(printtable::DocumentiFiscali, QStringLiteral("DOC"));
    QVERIFY(cmd.begin());
    QVERIFY(cmd.setExtraRow(QVariantHash{{"ID", 5}, {"Numero", 12}, {"CognomeRS", "Verdi"}}));
    for (int i = 1; i <= 50; ++i)
        QVERIFY(cmd.addRow(QVariantHash{{"ID", i}, {"Descrizione", QStringLiteral("Riga %1").arg(i)}}));
    // 50 rows and the document are staged but not committed: the reader still finds the earlier
    // row and nothing in the two tables of this print.
    QCOMPARE(count(printtable::AliquoteIVA), 1);
    QCOMPARE(count(printtable::VociDiListino), 0);
    QCOMPARE(count(printtable::DocumentiFiscali), 0);

    // Starts at -1, which no count can give, so a job that calls neither the hook nor the handler
    // fails the comparison with 50.
    int seenInJob = -1;
    ReportEngine::setDialogHook([&](QDialog *) { seenInJob = count(printtable::VociDiListino); });
    // Replaces the handler from init() for this test. The designer case reports through the hook
    // above, the printed case through this one.
    setPreviewHandler([&](ReportEngine &, const QString &, QWidget *) {
        seenInJob = count(printtable::VociDiListino);
        return LL_OK;
    });
    const auto result = print(cmd, QString(), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(result, modifiers ? PrintCommand::Result::Designer : PrintCommand::Result::Printed);
    // The reader sees all rows while the dialog or preview is up, so the staging was committed
    // before it was shown.
    QCOMPARE(seenInJob, 50);
    // Covers all print tables, including the one with the earlier print's row, which this job did
    // not stage.
    for (const TableDef &t : schema::printTables())
        QVERIFY2(other->scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(t.name)).toInt() == 0,
                 qPrintable(t.name));
    QCOMPARE(m_boxes->count(), 0);
}

// A print broken at each statement of its staging (header, emptied tables, extra row, rows, commit)
// prints nothing, says so, and leaves every print table as it was; the same print unbroken prints.
void TestPrintDriver::brokenStagingLeavesThePrintArchiveAsItWas()
{
    // Together with the header below this gives the archive some content, so a broken print that
    // emptied a table would be noticed.
    QVERIFY(fnStageRow(printtable::AliquoteIVA, true, vatRow(99, QStringLiteral("Precedente"), 4)));
    QVERIFY(fnStageHeader(true));
    auto snapshot = [] {
        QHash<QString, QList<QVariantHash>> rows;
        for (const TableDef &t : schema::printTables())
            rows.insert(t.name, stagedRows(t.name));
        return rows;
    };
    const auto before = snapshot();
    // Passes statements on to the real connection and can be armed to make one of them fail.
    auto faulty = std::make_shared<FaultyConnection>(archive::openPrintArchive().connection);
    const QString file = writeTemplate(listTemplate(10), "guasto.lst");
    // The results of begin(), setExtraRow() and addRow() are ignored here, because any of them may
    // fail on purpose. What counts is that run() reports the failure.
    auto printOnce = [&] {
        PrintCommand cmd(file, printtable::AliquoteIVA, QStringLiteral("ALI"));
        cmd.setExtraTable(printtable::DocumentiFiscali, QStringLiteral("DOC"));
        cmd.setPrintArchive(faulty);
        cmd.begin();
        cmd.setExtraRow(QVariantHash{{"ID", 5}, {"Numero", 12}});
        for (int i = 1; i <= 3; ++i)
            cmd.addRow(vatRow(i, QStringLiteral("Riga %1").arg(i), 22));
        return print(cmd, QString());
    };

    // The statements of a good staging, up to and with its commit.
    faulty->disarm();
    {
        // A full staging that is never run: it counts the statements, and the destruction of the
        // command at the end of the block rolls them back.
        PrintCommand cmd(file, printtable::AliquoteIVA, QStringLiteral("ALI"));
        cmd.setExtraTable(printtable::DocumentiFiscali, QStringLiteral("DOC"));
        cmd.setPrintArchive(faulty);
        QVERIFY(cmd.begin());
        QVERIFY(cmd.setExtraRow(QVariantHash{{"ID", 5}, {"Numero", 12}}));
        for (int i = 1; i <= 3; ++i)
            QVERIFY(cmd.addRow(vatRow(i, QStringLiteral("Riga %1").arg(i), 22)));
    } // destroyed unprinted: rolled back
    // The count tells how many fault positions the loop has to try. The commit is added by hand,
    // as it is sent only by a job that runs.
    const int count = faulty->statementCount() + 1; // + the COMMIT when the job starts
    // Guards against a count that is too low, which would let the loop below pass after trying few
    // positions or none.
    QVERIFY(count >= 8);
    QCOMPARE(snapshot(), before);

    // Each round breaks one statement further on, with boxes and previews reset so that the checks
    // apply to this round alone.
    for (int n = 1; n <= count; ++n) {
        m_boxes->clear();
        m_previews = 0;
        faulty->arm(n);
        QCOMPARE(printOnce(), PrintCommand::Result::Failed);
        // Proves that the fault was reached. Without it, a position beyond the last statement
        // would test nothing.
        QVERIFY2(faulty->fired(), qPrintable(QString::number(n)));
        QCOMPARE(m_previews, 0);
        // One failure gives one message, even though several staging calls may have failed after
        // the first.
        QCOMPARE(m_boxes->requests().size(), 1);
        QVERIFY2(snapshot() == before, qPrintable(QStringLiteral("statement %1 of %2").arg(n).arg(count)));
    }
    faulty->disarm();
    QCOMPARE(printOnce(), PrintCommand::Result::Printed);
    // Read from the copy kept at the preview, since the tables themselves are empty by now. Three
    // rows and one document show that the earlier failures left no trace.
    QCOMPARE(printedRows(printtable::AliquoteIVA).size(), 3);
    QCOMPARE(printedRows(printtable::DocumentiFiscali).size(), 1);
}

void TestPrintDriver::engineValueKinds_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("declared");
    QTest::addColumn<bool>("asVariable");
    QTest::addColumn<QString>("contents");
    QTest::addColumn<quint32>("type");
    // The kinds are passed as numbers because the data column is an int; the test turns them back
    // into FieldKind.
    const int Long = int(FieldKind::Long), Double = int(FieldKind::Double), Date = int(FieldKind::Date),
              Text = int(FieldKind::Text), Bool = int(FieldKind::Bool);
    // For a variable the value's own type decides and the declared kind is ignored: 42 declared as
    // text is still numeric, and the text "22" declared as a decimal stays text.
    QTest::newRow("variable: whole number") << QVariant(42) << Text << true << "42" << LL_NUMERIC;
    QTest::newRow("variable: decimal") << QVariant(22.5) << Text << true << "22.5" << LL_NUMERIC;
    // Dates are passed as a count of days from 30 December 1899, so 15 March 2023 is 45000. The
    // field case further down shows the start of the scale, with 31 December 1899 as 1.
    QTest::newRow("variable: date as day number") << QVariant(QDate(2023, 3, 15)) << Text << true << "45000" << LL_DATE;
    QTest::newRow("variable: yes/no") << QVariant(true) << Text << true << "True" << LL_BOOLEAN;
    QTest::newRow("variable: time as the fields show it") << QVariant(QTime(9, 5)) << Text << true << "09.05" << LL_TEXT;
    QTest::newRow("variable: number text stays text") << QVariant("22") << Double << true << "22" << LL_TEXT;
    // Null becomes an empty text whatever the declared kind, for variables and fields alike.
    QTest::newRow("variable: null") << QVariant() << Long << true << "" << LL_TEXT;
    // For a field the declared kind decides: the text "7" in a whole-number field becomes numeric,
    // and the number 12 in a text field stays text.
    QTest::newRow("field: by declared number") << QVariant("7") << Long << false << "7" << LL_NUMERIC;
    QTest::newRow("field: decimal") << QVariant(1250.5) << Double << false << "1250.5" << LL_NUMERIC;
    QTest::newRow("field: date") << QVariant(QDate(1899, 12, 31)) << Date << false << "1" << LL_DATE;
    QTest::newRow("field: yes/no") << QVariant(false) << Bool << false << "False" << LL_BOOLEAN;
    QTest::newRow("field: time") << QVariant(QTime(17, 30)) << int(FieldKind::Time) << false << "17.30" << LL_TEXT;
    QTest::newRow("field: text keeps a number as text") << QVariant(12) << Text << false << "12" << LL_TEXT;
    QTest::newRow("field: null number is empty text") << QVariant() << Double << false << "" << LL_TEXT;
}

void TestPrintDriver::engineValueKinds()
{
    QFETCH(QVariant, value);
    QFETCH(int, declared);
    QFETCH(bool, asVariable);
    QFETCH(QString, contents);
    QFETCH(quint32, type);
    const EngineValue v = fnEngineValue(value, FieldKind(declared), asVariable);
    QCOMPARE(v.contents, contents);
    QCOMPARE(v.type, type);
}

void TestPrintDriver::pageCount_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    // With 10 rows per page, 25 rows round up to 3 pages. 20 rows fill exactly 2 and must not open
    // a third, and no rows give a count of 0.
    QTest::newRow("25 rows") << 25 << 3;
    QTest::newRow("20 rows") << 20 << 2;
    QTest::newRow("one row") << 1 << 1;
    QTest::newRow("no rows") << 0 << 0;
}

void TestPrintDriver::pageCount()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    // A layout without a row limit counts as one page, whatever the number of rows.
    QCOMPARE(fnPageCount(rows, 0), 1);

    const QString file = writeTemplate(listTemplate(10), "dieci.lst");
    PrintCommand cmd(file, printtable::AliquoteIVA, QStringLiteral("ALI"));
    QVERIFY(cmd.begin());
    for (int i = 1; i <= rows; ++i)
        QVERIFY(cmd.addRow(vatRow(i, QStringLiteral("Aliquota %1").arg(i), i)));
    const QString pdf = QDir(m_fixture->folder()).filePath("dieci.pdf");
    QCOMPARE(print(cmd, pdf), PrintCommand::Result::Printed);
    QCOMPARE(m_previews, 1);
    QCOMPARE(m_boxes->count(), 0);
    // The page count is written back into the staged header, so it is read from the rows kept at
    // the preview.
    QCOMPARE(printedRows(printtable::Azienda).value(0).value("nPagine").toInt(), pages);
    // A print without rows still produces one sheet, although the staged count is 0. Its footer
    // then reads "Pagina 1 di 0".
    const int shown = qMax(1, pages);
    QCOMPARE(pdfPages(pdf), shown);
    const QString last = pdfText(pdf, shown);
    QVERIFY2(last.contains(QStringLiteral("Pagina %1 di %2").arg(shown).arg(pages)), qPrintable(last));
    // The highest row number must be on the last page, so no row was lost on the way there.
    if (rows > 0)
        QVERIFY(last.contains(QStringLiteral("Aliquota %1").arg(rows)));
}

void TestPrintDriver::nullTextPrintsEmpty_data()
{
    QTest::addColumn<bool>("asVariables");
    // Rows can reach the engine as fields or as variables, and both ways must clear a value that
    // is null in the next row.
    QTest::newRow("rows as fields") << false;
    QTest::newRow("rows as variables") << true;
}

void TestPrintDriver::nullTextPrintsEmpty()
{
    QFETCH(bool, asVariables);
    const QString file = writeTemplate(listTemplate(10), "nulli.lst");
    PrintCommand cmd(file, printtable::AliquoteIVA, QStringLiteral("ALI"), asVariables);
    QVERIFY(cmd.begin());
    QVERIFY(cmd.addRow(vatRow(1, QStringLiteral("Ordinaria"), 22)));
    // The null description directly follows "Ordinaria". If the driver skipped nulls, the engine
    // would keep the earlier text and print it again.
    QVERIFY(cmd.addRow(vatRow(2, QVariant(), 10)));
    QCOMPARE(print(cmd, QString()), PrintCommand::Result::Printed);
    QVERIFY(m_lastDoc);
    QStringList texts;
    for (const PageOp &op : m_lastDoc->pages.value(0).ops)
        if (op.kind == PageOp::Text)
            texts << op.text;
    // Exactly one occurrence shows that the text of the first row was not repeated in the second.
    QCOMPARE(texts.count(QStringLiteral("Ordinaria")), 1);
    // The second row's rate, which proves that the row was printed and not dropped along with its
    // empty description.
    QVERIFY(texts.contains(QStringLiteral("10,00")));
}

void TestPrintDriver::extraTableAndHeaderAsVariables()
{
    QJsonObject tpl = listTemplate(10);
    QJsonObject header = tpl["header"].toObject();
    QJsonArray objects = header["objects"].toArray();
    // Uses the space from 14 to 20 that the two other header texts leave free. It mixes values of
    // the document with one of the practice.
    objects.append(QJsonObject{{"type", "text"}, {"x", 0}, {"y", 14}, {"w", 180}, {"h", 6},
                               {"text", "Documento {DOC_Numero} del {DOC_Data} per {DOC_CognomeRS} - {INT_PartitaIVA}"}});
    header["objects"] = objects;
    tpl["header"] = header;
    QJsonObject table = tpl["table"].toObject();
    table["columns"] = QJsonArray{QJsonObject{{"title", "Descrizione"}, {"width", 0}, {"expression", "{RIG_Descrizione}"}},
                                  QJsonObject{{"title", "Totale"}, {"width", 30}, {"expression", "{RIG_Totale}"},
                                              {"format", "N2"}, {"total", "sum"}}};
    tpl["table"] = table;
    const QString file = writeTemplate(tpl, "documento.lst");

    // Changed before begin(), which stages the practice header from this table.
    QVERIFY(m_fixture->db().execute("UPDATE [tblAzienda] SET [sPartitaIVA] = '09876543210'"));
    PrintCommand cmd(file, printtable::VociDiListino, QStringLiteral("RIG"));
    cmd.setExtraTable(printtable::DocumentiFiscali, QStringLiteral("DOC"));
    QVERIFY(cmd.begin());
    // The extra table supplies one row for the whole print, and its values are available to the
    // header as variables.
    QVERIFY(cmd.setExtraRow(QVariantHash{{"ID", 5}, {"Numero", 12}, {"Data", QDate(2024, 4, 2)}, {"CognomeRS", "Verdi"}}));
    QVERIFY(cmd.addRow(QVariantHash{{"ID", 3}, {"Descrizione", "Ablazione tartaro"}, {"Totale", 80}}));
    // A free line has the identifier 0, which is accepted like any other key.
    QVERIFY(cmd.addRow(QVariantHash{{"ID", 0}, {"Descrizione", "Riga libera"}, {"Totale", 20.5}}));
    const QString pdf = QDir(m_fixture->folder()).filePath("documento.pdf");
    QCOMPARE(print(cmd, pdf), PrintCommand::Result::Printed);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("Documento 12 del 02/04/2024 per Verdi - 09876543210"), qPrintable(text));
    QVERIFY(text.contains("Riga libera"));
    // The column total: 80 + 20.5 printed as "100,50".
    QVERIFY(text.contains("100,50"));
}

void TestPrintDriver::designerInsteadOfPrint_data()
{
    QTest::addColumn<int>("modifiers");
    // Any of the three keys held at the start of a print opens the designer in its place.
    QTest::newRow("Shift") << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl") << int(Qt::ControlModifier);
    QTest::newRow("Alt") << int(Qt::AltModifier);
}

void TestPrintDriver::designerInsteadOfPrint()
{
    QFETCH(int, modifiers);
    const QString file = writeTemplate(listTemplate(10), "designer.lst");
    QString title;
    QStringList fields, variables, previewTexts;
    ReportEngine::setDialogHook([&](QDialog *dlg) {
        if (auto *designer = qobject_cast<ReportDesigner *>(dlg)) {
            title = dlg->windowTitle();
            if (const auto preview = designer->previewDocument())
                for (const PageOp &op : preview->pages.value(0).ops)
                    if (op.kind == PageOp::Text)
                        previewTexts << op.text;
        }
        fields = m_engine.fieldNames();
        variables = m_engine.variableNames();
    });
    PrintCommand cmd(file, printtable::AliquoteIVA, QStringLiteral("ALI"));
    QVERIFY(cmd.begin());
    QVERIFY(cmd.addRow(vatRow(1, QStringLiteral("Ordinaria"), 22)));
    QVERIFY(cmd.addRow(vatRow(2, QStringLiteral("Ridotta"), 10)));
    QVERIFY(cmd.addRow(vatRow(3, QStringLiteral("Minima"), 4)));
    QCOMPARE(print(cmd, QString(), Qt::KeyboardModifiers(modifiers)), PrintCommand::Result::Designer);
    QCOMPARE(title, QString("Designer - designer.lst"));
    // The preview's table shows the print's rows, each once (it repeated the first row).
    for (const char *description : {"Ordinaria", "Ridotta", "Minima"})
        QVERIFY2(previewTexts.count(QString::fromLatin1(description)) == 1, qPrintable(previewTexts.join(" | ")));
    QVERIFY(fields.contains("ALI_Descrizione"));
    QVERIFY(variables.contains("INT_CognomeRS"));
    QVERIFY(variables.contains("INT_nPagine"));
    QCOMPARE(m_previews, 0);
    QVERIFY(!m_engine.document());
    QCOMPARE(m_boxes->count(), 0);
}

// Closing the designer with unsaved edits asks through the program's message service: Annulla keeps
// it open, Sì saves (what the table panel edits: wrapping, grouping) and closes.
void TestPrintDriver::designerAsksThroughTheMessageService()
{
    const QString file = writeTemplate(listTemplate(10), "chiedi.lst");
    bool stayedOpen = false, closed = false;
    ReportEngine::setDialogHook([&](QDialog *dlg) {
        auto *designer = qobject_cast<ReportDesigner *>(dlg);
        QVERIFY(designer);
        auto *tabs = dlg->findChild<QTabWidget *>("tabDesigner");
        // Index 2 is the third tab, which holds the table settings edited below.
        tabs->setCurrentIndex(2);
        auto *grid = dlg->findChild<QTableWidget *>("grdColonne");
        // Row 1 of the grid is the template's second column, Descrizione, and cell 6 is its wrap
        // setting, as the saved template confirms at the end.
        grid->item(1, 6)->setCheckState(Qt::Checked);
        auto *groupBy = dlg->findChild<QLineEdit *>("txtRaggruppaPer");
        groupBy->setText("{ALI_Percentuale}");
        // setText() does not emit textEdited, so the signal is sent by hand; otherwise the
        // designer would not learn of the change.
        emit groupBy->textEdited(groupBy->text());
        QVERIFY(designer->isModified());
        auto *close = dlg->findChild<QPushButton *>("btnChiudi");
        // The answer must be queued before the click, because click() runs the closing code, with
        // its question, before it returns.
        m_boxes->enqueue(ui::AnswerCancel);
        close->click();
        // Results are stored in variables and checked after the job, as a failed check inside the
        // hook would leave only the hook.
        stayedOpen = dlg->isVisible() && designer->isModified();
        m_boxes->enqueue(ui::AnswerYes);
        close->click();
        closed = !dlg->isVisible();
    });
    PrintCommand cmd(file, printtable::AliquoteIVA, QStringLiteral("ALI"));
    QVERIFY(cmd.begin());
    QCOMPARE(print(cmd, QString(), Qt::ShiftModifier), PrintCommand::Result::Designer);
    QVERIFY(stayedOpen);
    QVERIFY(closed);
    // One question for each attempt to close. A save that asked again would raise the number.
    QCOMPARE(m_boxes->requests().size(), 2);
    QCOMPARE(m_boxes->requests().first().text, QStringLiteral("Salvare le modifiche al modello di stampa?"));
    QCOMPARE(m_boxes->requests().first().buttons, ui::MessageButtons::YesNoCancel);
    ReportTemplate saved;
    // Loaded from the file, so the check covers what was stored and not the designer's state.
    QCOMPARE(ReportTemplate::load(file, &saved), LL_OK);
    QVERIFY(saved.table.columns[1].wrap);
    QCOMPARE(saved.table.groupBy, QStringLiteral("{ALI_Percentuale}"));
}

void TestPrintDriver::cancelShowsNothing()
{
    const QString file = writeTemplate(listTemplate(10), "annulla.lst");
    PrintCommand cmd(file, printtable::AliquoteIVA, QStringLiteral("ALI"));
    QVERIFY(cmd.begin());
    // 30 rows make the percentage reach 50 at row 15: 100 * 15 / 30.
    for (int i = 1; i <= 30; ++i)
        QVERIFY(cmd.addRow(vatRow(i, QStringLiteral("Aliquota %1").arg(i), i)));
    int boxTexts = 0;
    // The driver reports progress once per row through this signal, which makes it a convenient
    // point for cancelling in the middle of a job.
    auto connection = connect(&m_engine, &ReportEngine::boxTextChanged, this, [&](const QString &text, int percent) {
        QCOMPARE(text, QString("Stampa"));
        ++boxTexts;
        if (percent >= 50)
            m_engine.cancel();
    });
    QCOMPARE(print(cmd, QString()), PrintCommand::Result::Cancelled);
    // The engine outlives this test and is used again below, so the lambda must be removed or it
    // would cancel the second print as well.
    disconnect(connection);
    QCOMPARE(boxTexts, 15);    // stops at the row where it was cancelled
    QCOMPARE(m_previews, 0);
    QCOMPARE(m_boxes->count(), 0);
    // A cancelled job must release the engine, or the next print could not start.
    QVERIFY(!m_engine.isPrinting());

    // The next print runs.
    QCOMPARE(print(cmd, QString()), PrintCommand::Result::Printed);
    QCOMPARE(m_previews, 1);
}

void TestPrintDriver::badTemplateShowsTheErrorBox_data()
{
    QTest::addColumn<QByteArray>("contents");   // empty: no file
    QTest::addColumn<QString>("text");
    // The expected text starts with the engine's error code. A missing file gives -10, and a file
    // that is not a usable template gives -12.
    QTest::newRow("missing") << QByteArray() << "-10 - Il modello di stampa non esiste";
    // JSON that breaks off in the middle, while the next case is valid JSON whose format is not
    // that of a template.
    QTest::newRow("not JSON") << QByteArray("{ \"format\": ") << "-12 - Il modello di stampa non è valido";
    QTest::newRow("not a template") << QByteArray("{\"format\": \"altro\"}") << "-12 - Il modello di stampa non è valido";
}

void TestPrintDriver::badTemplateShowsTheErrorBox()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, text);
    const QString file = QDir(m_fixture->folder()).filePath("rotto.lst");
    // The file is written in its own block so that it is closed, and its contents flushed, before
    // the print reads it. In the "missing" case it is not created at all.
    if (!contents.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    PrintCommand cmd(file, printtable::AliquoteIVA, QStringLiteral("ALI"));
    // Staging succeeds in spite of the bad template, because the template is not read until run().
    QVERIFY(cmd.begin());
    QVERIFY(cmd.addRow(vatRow(1, QStringLiteral("Ordinaria"), 22)));
    QCOMPARE(print(cmd, QString()), PrintCommand::Result::Failed);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().title, QString("Clinora 5"));
    // Compared by its beginning, so the message may go on with details that differ from case to
    // case.
    QVERIFY2(m_boxes->last().text.startsWith(text), qPrintable(m_boxes->last().text));
    QCOMPARE(m_boxes->last().icon, ui::MessageIcon::Critical);
    QCOMPARE(m_previews, 0);

    // The engine and the print archive are free for the next print.
    QVERIFY(!m_engine.isPrinting());
    // begin() is not called for this command, so run() has to manage without it. The box count
    // below stays at 1, the one from the failed print.
    PrintCommand good(writeTemplate(listTemplate(10), "buono.lst"), printtable::AliquoteIVA, QStringLiteral("ALI"));
    QCOMPARE(print(good, QString()), PrintCommand::Result::Printed);
    QCOMPARE(m_boxes->count(), 1);
}

void TestPrintDriver::documentTemplateOfAType()
{
    const QString folder = m_fixture->folder();
    QDir(folder).mkpath("Reports");
    QDir(folder).mkpath("REPORT");
    // The last resort: with no setting and no template of the type's own, the general one in
    // REPORT is used.
    QCOMPARE(fnDocumentReportFile("Fattura"), folder + "/REPORT/documenti_fiscali.lst");
    writeJson(folder + "/Reports/Fattura.lst", listTemplate(10));
    // A file named after the type in Reports comes before the general template.
    QCOMPARE(fnDocumentReportFile("Fattura"), folder + "/Reports/Fattura.lst");
    writeJson(folder + "/mia_fattura.lst", listTemplate(10));
    // A path set under PERCORSI comes before both. The file in Reports is still there, so this
    // shows the order and not just the lookup.
    fnWriteIni("PERCORSI", "Fattura", folder + "/mia_fattura.lst", AppSettings.IniFile);
    QCOMPARE(fnDocumentReportFile("Fattura"), folder + "/mia_fattura.lst");
}

// A practice's invoice template kept in a folder of its own (set under [PERCORSI]) prints the
// practice header shared from the program's REPORT folder.
void TestPrintDriver::templateKeptElsewhereFindsTheSharedHeader()
{
    const QString folder = m_fixture->folder();
    const QString shipped = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder");
    QVERIFY(QDir(folder).mkpath("REPORT/parti"));
    QVERIFY(QDir(folder).mkpath("Modelli/Studio"));
    // The shared header part stays in the program's REPORT folder and is not copied next to the
    // practice's template.
    QVERIFY(QFile::copy(shipped + "/REPORT/parti/intestazione_studio.json", folder + "/REPORT/parti/intestazione_studio.json"));
    const QString mine = folder + "/Modelli/Studio/Fattura.lst"; // "../REPORT" does not lead back
    QVERIFY(QFile::copy(shipped + "/Reports/Fattura.lst", mine));
    // A name that occurs in no template, so finding it in the PDF means that the header was read
    // and filled in.
    QVERIFY(m_fixture->db().execute("UPDATE [tblAzienda] SET [sCognomeRS] = 'Studio Altrove'"));
    fnWriteIni("PERCORSI", "Fattura", mine, AppSettings.IniFile);
    QCOMPARE(fnDocumentReportFile("Fattura"), mine);

    PrintCommand cmd(mine, printtable::VociDiListino, QStringLiteral("RIG"));
    cmd.setExtraTable(printtable::DocumentiFiscali, QStringLiteral("DOC"));
    QVERIFY(cmd.begin());
    QVERIFY(cmd.setExtraRow(QVariantHash{{"ID", 5}, {"Numero", 12}}));
    QVERIFY(cmd.addRow(QVariantHash{{"ID", 3}, {"Descrizione", "Ablazione tartaro"}, {"Totale", 80}}));
    const QString pdf = QDir(folder).filePath("altrove.pdf");
    QCOMPARE(print(cmd, pdf), PrintCommand::Result::Printed);
    QCOMPARE(m_boxes->count(), 0);
    // The print succeeding would not be enough; the practice name shows that the shared part was
    // really placed on the page.
    QVERIFY2(pdfText(pdf).contains("Studio Altrove"), qPrintable(pdfText(pdf)));
}

// ---- the shipped templates ----------------------------------------------------------------------

void TestPrintDriver::shippedTemplatesRender_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("extraTable");
    QTest::addColumn<QString>("extraPrefix");

    struct Print {
        const char *file, *table, *prefix, *extraTable, *extraPrefix;
    };
    const QList<Print> prints{
        {"REPORT/aliquote_iva.lst", "tblAliquoteIVA", "ALI", "", ""},
        {"REPORT/classi.lst", "tblClassi", "CLA", "", ""},
        {"REPORT/titoli.lst", "tblTitoli", "TIT", "", ""},
        {"REPORT/unita_di_misura.lst", "tblUnitaDiMisura", "UM", "", ""},
        {"REPORT/comuni.lst", "tblComuni", "COM", "", ""},
        {"REPORT/agenda.lst", "tblAppuntamenti", "AGE", "", ""},
        {"REPORT/voci_di_listino.lst", "tblVociDiListino", "VOC", "", ""},
        {"REPORT/listino.lst", "tblVociDiListino", "VOC", "", ""},
        {"REPORT/inventario.lst", "tblVociDiListino", "VOC", "", ""},
        {"REPORT/sottoscorta.lst", "tblVociDiListino", "VOC", "", ""},
        {"REPORT/registro_attivita.lst", "tblRegistroAttivita", "REG", "", ""},
        {"REPORT/macro.lst", "tblVociDiListino", "VOC", "", ""},
        {"REPORT/movimenti_cassa.lst", "tblMovimentiCassa", "CAS", "", ""},
        {"REPORT/invio_spese_sanitarie.lst", "tblSpeseSanitarie", "TS", "", ""},
        {"REPORT/richiami.lst", "tblRichiami", "RIC", "", ""},
        {"REPORT/etichette_richiami.lst", "tblRichiami", "RIC", "", ""},
        {"REPORT/anagrafiche.lst", "tblAnagrafiche", "ANA", "", ""},
        {"REPORT/lista_anagrafica.lst", "tblAnagrafiche", "ANA", "", ""},
        {"REPORT/rubrica.lst", "tblAnagrafiche", "ANA", "", ""},
        {"REPORT/cartella_clinica.lst", "tblCartelleCliniche", "CAR", "", ""},
        {"REPORT/questionario.lst", "tblCartelleCliniche", "CAR", "", ""},
        {"REPORT/diario.LST", "tblDiario", "DIA", "tblCartelleCliniche", "CAR"},
        {"REPORT/prestazioni.LST", "tblVociDiListino", "RIG", "tblCartelleCliniche", "CAR"},
        {"REPORT/prescrizione_medica.lst", "tblPrescrizioniMediche", "PMD", "", ""},
        {"REPORT/documenti_fiscali.lst", "tblVociDiListino", "RIG", "tblDocumentiFiscali", "DOC"},
        {"Reports/documenti_fiscali.lst", "tblVociDiListino", "RIG", "tblDocumentiFiscali", "DOC"},
    };
    QStringList covered;
    for (const Print &p : prints) {
        covered << QString::fromLatin1(p.file);
        QTest::newRow(p.file) << QString::fromLatin1(p.file) << p.table << p.prefix << p.extraTable << p.extraPrefix;
    }
    for (const SeedRows &seed : schema::seedRows()) {
        if (seed.table != "tblTipiDocumento")
            continue;
        for (const QVariantList &row : seed.rows) {
            const QString file = "Reports/" + row.value(1).toString() + ".lst";
            covered << file;
            QTest::newRow(qPrintable(file)) << file << "tblVociDiListino" << "RIG" << "tblDocumentiFiscali" << "DOC";
        }
    }
    // Every template shipped is one of the prints above, and the other way round (the row fails when
    // its file is missing).
    const QString assets = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/");
    QDirIterator it(assets, {"*.lst", "*.LST"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = QDir(assets).relativeFilePath(it.next());
        if (!covered.contains(rel))
            QTest::newRow(qPrintable("unknown " + rel)) << rel << QString() << QString() << QString() << QString();
    }
}

void TestPrintDriver::shippedTemplatesRender()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QString, prefix);
    QFETCH(QString, extraTable);
    QFETCH(QString, extraPrefix);
    QVERIFY2(!table.isEmpty(), "a template that no print uses");
    const QString path = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/") + file;
    QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));

    QVERIFY(m_fixture->db().execute(
        "UPDATE [tblAzienda] SET [sCognomeRS] = 'Studio Dentistico Aurora', [sIndirizzo] = 'Via Roma 1', "
        "[sCitta] = 'Torino', [sPartitaIVA] = '01234567890'"));
    const TableDef *def = schema::findTable(schema::printTables(), table);
    QVERIFY(def);
    PrintCommand cmd(path, table, prefix);
    if (!extraTable.isEmpty())
        cmd.setExtraTable(extraTable, extraPrefix);
    QVERIFY(cmd.begin());
    const int rows = 14;
    for (int r = 0; r < rows; ++r) {
        QVariantList values;
        for (const FieldDef &f : def->fields)
            values << sampleValue(f, r);
        QVERIFY(cmd.addRow(values));
    }
    if (!extraTable.isEmpty()) {
        QVariantList values;
        for (const FieldDef &f : schema::findTable(schema::printTables(), extraTable)->fields)
            values << sampleValue(f, 0);
        QVERIFY(cmd.setExtraRow(values));
    }
    const QString pdf = QDir(m_fixture->folder()).filePath("modello.pdf");
    QCOMPARE(print(cmd, pdf), PrintCommand::Result::Printed);
    QCOMPARE(m_boxes->count(), 0);
    // For whoever edits a template: CLINORA_REPORT_PDF_DIR keeps each rendered template there.
    if (const QString keep = qEnvironmentVariable("CLINORA_REPORT_PDF_DIR"); !keep.isEmpty())
        QFile::copy(pdf, QDir(keep).filePath(QFileInfo(file).completeBaseName() + "-" + QFileInfo(file).dir().dirName() + ".pdf"));
    const int pages = pdfPages(pdf);
    QVERIFY(pages >= 1);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("Studio Dentistico Aurora"), qPrintable(file));
    QVERIFY2(text.contains(QStringLiteral("Pagina %1 di %1").arg(pages)), qPrintable(text));
    // Every column's heading prints whole, never cut short with "…".
    ReportTemplate tpl;
    QCOMPARE(ReportTemplate::load(path, &tpl), LL_OK);
    QString words = text.simplified();
    words.replace(QChar(0xFB01), QLatin1String("fi")).replace(QChar(0xFB02), QLatin1String("fl")); // the PDF's ligatures
    for (const ReportColumn &column : std::as_const(tpl.table.columns))
        QVERIFY2(column.title.isEmpty() || words.contains(column.title.simplified()),
                 qPrintable(file + ": \"" + column.title + "\" cut"));
    // Every placeholder names a variable or field the print defines.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString source = QString::fromUtf8(f.readAll());
    const QStringList known = m_engine.variableNames() + m_engine.fieldNames();
    QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z]+_[A-Za-z0-9]+)(\\|[^}]*)?\\}"));
    for (auto m = placeholder.globalMatch(source); m.hasNext();) {
        const QString name = m.next().captured(1);
        if (name.startsWith("LL_"))
            continue;
        QVERIFY2(known.contains(name, Qt::CaseInsensitive), qPrintable(file + ": " + name));
    }
}

QTEST_MAIN(TestPrintDriver)
#include "tst_printdriver.moc"
