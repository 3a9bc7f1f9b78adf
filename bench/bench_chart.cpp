// The clinical chart at a large practice's size (20,000 people, 250,000 treatments over 30,000 charts),
// with one chart holding 300 treatments, 100 diary entries and 50 X-rays; each figure beside its floor:
// the same engine SQL stepped through the C API on a handle opened with the program's flags and cache.
//
//   - opening frmCartellaClinica (the charts listed, the patients' list filled);
//   - moving to the large chart: the chart row shown, the patient's contacts and the three lists read and
//     filled (goal < 100 ms);
//   - Salva of the large chart: the chart row and what changed of its 450 children written in one
//     transaction (nothing, one treatment, every child) and the chart shown again (goal < 50 ms), beside
//     the floor of the same updates and of the rewrite of every child the save did before.
//
//     bench_chart [--scale N] [--runs R] [folder]
//
// The archive is generated once per scale in folder/scaleN (default folder: /tmp/clinora-bench-chart);
// the charts, the large chart's diary and X-rays are added to it the first time.

#include "LargeArchive.h"

#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/SqlCipherConnection.h"
#include "archive/Transaction.h"
#include "clinical/chart/ChartStore.h"
#include "clinical/chart/ui/frmCartellaClinica.h"
#include "core/ChildRows.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "FloorHandle.h"

namespace {

// Serves first as the default handed to prepareBench, then main replaces it with the parsed count.
// Since measure reads it on every call, it must be settled before the first measurement.
int g_runs = 9;
constexpr int Charts = 30000;
// The key just past the ordinary charts, 30001. addCharts inserts keys 1 to Charts + 1 in one
// loop, so its last row is this chart.
constexpr int LargeChart = Charts + 1;

// The median over the runs of `work` (ms); `before` runs untimed ahead of each run.
double measure(const std::function<void()> &work, const std::function<void()> &before = {})
{
    std::vector<double> times;
    for (int i = 0; i < g_runs; ++i) {
        if (before)
            before();
        // Started only after `before` has returned, so the preparation stays out of the figure.
        // Nanoseconds divided by 1e6 give milliseconds: 12,500,000 ns is stored as 12.5.
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return bench::median(times);
}

// Runs bare SQL on its own handle to the archive file. A statement is used again with new values
// on each call, so run must leave it reset and unbound. A statement that can't be prepared is
// reported and gives -1 instead of a row count.
struct Floor : bench::PreparedFloor
{
    using PreparedFloor::PreparedFloor;

    // Binds the values (prepared once) and steps the statement, reading every column of every row.
    long run(const QString &engineSql, const QVariantList &params = {})
    {
        sqlite3_stmt *stmt = statement(engineSql);
        if (!stmt) {
            std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
            return -1;
        }
        // SQLite numbers its parameters from 1 and the list from 0, hence i + 1. Null is tested
        // before the type, and whatever is not an integer, a boolean or a double ends up as text.
        for (int i = 0; i < params.size(); ++i) {
            const QVariant &v = params[i];
            if (v.isNull())
                sqlite3_bind_null(stmt, i + 1);
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Bool)
                sqlite3_bind_int(stmt, i + 1, v.toInt());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(stmt, i + 1, v.toDouble());
            else {
                // Dates are bound as ISO text, so QDate(2024, 2, 1) becomes 2024-02-01; the other
                // remaining types go through their string form.
                const QByteArray t = v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate).toUtf8()
                                                                     : v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite take its own copy. It is needed because `t` dies
                // at the end of this block, before the statement is stepped.
                sqlite3_bind_text(stmt, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        // Receives the code that ended the stepping. Anything but SQLITE_DONE means the statement
        // stopped early; this is printed, and the rows read so far are still returned.
        int rc;
        const long rows = bench::readAllRows(stmt, &rc);
        if (rc != SQLITE_DONE)
            std::fprintf(stderr, "floor step: %s\n", sqlite3_errmsg(db));
        // A reset makes the statement ready to run again but keeps its bound values, so these are
        // cleared separately. Otherwise a later call with fewer values would silently reuse the
        // old ones.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rows;
    }
    void exec(const char *sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

// The ratio is value over floor: 30 ms beside a floor of 10 ms prints 3.00. Flushing after each
// line shows a figure as soon as it is known, even when the output goes to a pipe.
void report(const char *what, double value, double floor, const char *goal)
{
    std::printf("%-66s median %8.3f ms   floor %8.3f ms   ratio %5.2f   %s\n", what, value, floor, value / floor, goal);
    std::fflush(stdout);
}

// The charts the treatments of the large archive point at, and the large chart with its children.
bool addCharts(Connection &c)
{
    // One chart is enough to skip the whole step, because the charts and the children below are
    // written in a single transaction. The large chart is not checked on its own.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblCartelleCliniche]")).toInt() > 0)
        return true;
    std::printf("adding %d charts and a chart of 300 treatments, 100 diary entries and 50 X-rays ...\n", Charts + 1);
    std::fflush(stdout);
    // The highest key is used as the number of people, which relies on keys running from 1 without
    // gaps. With 20,000 people, 1 + i % people gives chart 19,999 to person 20,000, chart 20,000
    // to person 1 and chart 30,000 to person 10,001.
    const int people = c.scalar(QStringLiteral("SELECT MAX([IDAnagrafica]) FROM [tblAnagrafiche]")).toInt();
    // Category 1 is the one the patients query in main selects, so the large chart belongs to
    // somebody on that list.
    const int patient = c.scalar(QStringLiteral("SELECT MIN([IDAnagrafica]) FROM [tblAnagrafiche] WHERE [IDCategoria] = 1")).toInt();
    Transaction tx(c);
    // `ok` carries the first failure through the rest: the loop stops, the children are not
    // written and the commit is not reached.
    bool ok = tx.isActive();
    const QString chart = QStringLiteral("INSERT INTO [tblCartelleCliniche] ([IDCartellaClinica], [IDPaziente], [dtData], "
                                         "[sCodiceInterno], [sArcSupDX1], [sArcInfSX2], [bArcSupDX1], [bQuestionario3]) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // The varied values come from i alone, so each generation gives the same rows. Dates cover
    // 2000 days from 1 January 2020, and the two flags follow multiples of 2 and 3: chart 6 has
    // both set, chart 7 neither.
    for (int i = 1; ok && i <= Charts + 1; ++i)
        ok = c.execute(chart, {i, i <= Charts ? 1 + i % people : patient, QDate(2020, 1, 1).addDays(i % 2000),
                               QStringLiteral("C%1").arg(i), QStringLiteral("carie"), QStringLiteral("corona"), i % 2 == 0,
                               i % 3 == 0});
    clinical::ChartChildren children;
    // Item keys cycle through 1 to 40 while the codes run from P0 to P39, so treatment 41 has key
    // 2 and code P1. With a quantity of 1 the total equals the price, from 50 to 349.
    for (int i = 0; i < 300; ++i) {
        clinical::TreatmentEntry t;
        t.line.itemKey = 1 + i % 40;
        t.line.internalCode = QStringLiteral("P%1").arg(i % 40);
        t.line.description = QStringLiteral("Prestazione %1").arg(i);
        t.line.price = t.line.total = 50 + i;
        t.line.quantity = 1;
        t.line.unitKey = 1;
        t.line.vatKey = 5;
        children.treatments << t;
    }
    // Entries lie five days apart, so no two share a date and the diary's order by date is fully
    // determined.
    for (int i = 0; i < 100; ++i)
        children.diary << clinical::DiaryEntry{0, QStringLiteral("Visita %1").arg(i),
                                               QStringLiteral("Controllo e igiene, seduta %1").arg(i),
                                               QDate(2024, 1, 1).addDays(i * 5), QString()};
    for (int i = 0; i < 50; ++i)
        children.xrays << clinical::XrayEntry{0, QStringLiteral("L%1").arg(i), QStringLiteral("Endorale %1").arg(i), QString(),
                                              QStringLiteral("/srv/lastre/%1.dcm").arg(i), QDate(2024, 2, 1).addDays(i), QString()};
    ok = ok && clinical::ChartStore::writeChildren(c, LargeChart, patient, children);
    ok = ok && tx.commit();
    // Refreshes the query planner's statistics after the bulk insert. Its outcome does not change
    // the value returned.
    c.execute(QStringLiteral("ANALYZE"));
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::BenchSetup setup;
    if (!bench::prepareBench(app.arguments(), QStringLiteral("/tmp/clinora-bench-chart"), g_runs, 5, &setup))
        return 1;
    g_runs = setup.runs;
    const ConnectionPtr connection = bench::openBenchArchive(setup);
    if (!connection)
        return 1;
    auto &c = static_cast<SqlCipherConnection &>(*connection);
    if (!addCharts(c)) {
        std::fprintf(stderr, "charts: %s\n", qPrintable(c.lastErrorText()));
        return 1;
    }
    Floor floor(setup.file, setup.password);
    ui::ScriptedMessageService boxes;
    boxes.setResponder([](const ui::MessageRequest &) { return int(ui::AnswerYes); });
    std::printf("%d charts, %d treatments, %d diary entries, %d X-rays; the large chart holds %d, %d and %d\n",
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblCartelleCliniche]")).toInt(),
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblPrestazioni]")).toInt(),
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblDiario]")).toInt(),
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblLastre]")).toInt(),
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblPrestazioni] WHERE [IDCartellaClinica] = ?"), {LargeChart}).toInt(),
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblDiario] WHERE [IDCartellaClinica] = ?"), {LargeChart}).toInt(),
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblLastre] WHERE [IDCartellaClinica] = ?"), {LargeChart}).toInt());
    volatile long sink = 0;

    // Opening the window: the charts listed, the patients' list filled.
    const QString charts = QStringLiteral("SELECT * FROM [tblCartelleCliniche]");
    const QString patients = QStringLiteral("SELECT * FROM [tblAnagrafiche] WHERE [IDCategoria] = 1 ORDER BY [sCognomeRS], [sNome]");
    {
        frmCartellaClinica warm;
        warm.fnInit();
    }
    const double opening = measure([&] {
        auto form = std::make_unique<frmCartellaClinica>();
        form->fnInit();
        sink = sink + form->dcMain.recordCount();
        form.release()->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    const double openingFloor = measure([&] { sink = sink + floor.run(c.engineSql(charts)) + floor.run(c.engineSql(patients)); });
    report("opening frmCartellaClinica (charts and patients listed)", opening, openingFloor, "");

    frmCartellaClinica form;
    form.fnInit();
    form.resize(1000, 720);
    form.show();
    QCoreApplication::processEvents();

    // The large chart shown: its row, its patient's contacts and the three lists.
    const QString chartRow = QStringLiteral("SELECT * FROM [tblCartelleCliniche] WHERE [IDCartellaClinica] = ?");
    const QString contacts = QStringLiteral("SELECT [sTelefono], [sCellulare], [sEMail] FROM [tblAnagrafiche] WHERE [IDAnagrafica] = ?");
    const QString xrays = QStringLiteral("SELECT [IDLastra], [sNumeroLastra], [sDescrizione], [sNote], [sImmagine], [dtData] "
                                         "FROM [tblLastre] WHERE [IDCartellaClinica] = ? ORDER BY [IDLastra]");
    const QString diary = QStringLiteral("SELECT [IDDiario], [sDescrizione], [sNote], [dtData], [IDPaziente] FROM [tblDiario] "
                                         "WHERE [IDCartellaClinica] = ? ORDER BY [dtData], [IDDiario]");
    const int patient = c.scalar(QStringLiteral("SELECT [IDPaziente] FROM [tblCartelleCliniche] WHERE [IDCartellaClinica] = ?"),
                                 {LargeChart}).toInt();
    // The list shows what the filter asks; the large chart's treatments are all still to invoice.
    form.treatmentFilter()->setCurrentIndex(frmCartellaClinica::ToInvoice);
    // The window reads every treatment of the chart at once and filters them itself.
    const QString openTreatments = QStringLiteral(
        "SELECT [IDPrestazione], [IDVoceDiListino], [sCodiceInterno], [sDescrizione], [dPrezzo], [dQuantita], [dTotale], "
        "[sCodiceABarre], [IDUnitaDiMisura], [IDAliquotaIVA], [sNote], [bFatturato], [IDPaziente] FROM [tblPrestazioni] "
        "WHERE [IDCartellaClinica] = ? ORDER BY [IDPrestazione]");
    const double showing = measure([&] { form.fnCallFindRecord(LargeChart); }, [&] { form.fnCallFindRecord(1); });
    if (form.treatments().size() != 300 || form.diary().size() != 100 || form.xrays().size() != 50)
        std::fprintf(stderr, "the large chart shows %d, %d, %d\n", int(form.treatments().size()), int(form.diary().size()),
                     int(form.xrays().size()));
    const double showingFloor = measure([&] {
        sink = sink + floor.run(c.engineSql(chartRow), {LargeChart}) + floor.run(c.engineSql(contacts), {patient})
               + floor.run(c.engineSql(openTreatments), {LargeChart}) + floor.run(c.engineSql(xrays), {LargeChart})
               + floor.run(c.engineSql(diary), {LargeChart});
    });
    report("moving to a chart of 300 treatments, 100 diary entries, 50 X-rays", showing, showingFloor, "goal < 100 ms");

    // Salva: Modifica untimed, then the chart row and what changed of its children written and the chart
    // shown again: nothing of the lists, one treatment, or every one of the 450 children.
    int round = 0;
    const auto changeOne = [&] {
        clinical::TreatmentEntry t = form.treatments().at(0);
        t.line.quantity = 1 + (++round % 2);
        t.line.total = t.line.price * t.line.quantity;
        form.fnAddItem(t.line);
    };
    const auto changeAll = [&] {
        const QString note = QStringLiteral("nota %1").arg(++round);
        for (clinical::TreatmentEntry t : form.treatments()) {
            t.line.notes = note;
            form.fnAddItem(t.line);
        }
        for (clinical::XrayEntry x : form.xrays()) {
            x.notes = note;
            form.fnAddLastraEntry(x);
        }
        for (clinical::DiaryEntry d : form.diary()) {
            d.notes = note;
            form.fnAddDiarioEntry(d);
        }
    };
    const auto editing = [&](const std::function<void()> &change) {
        return [&form, change] {
            form.fnCallFindRecord(LargeChart);
            form.fnModifica();
            if (change)
                change();
        };
    };
    const double saving = measure([&] { form.fnSalva(); }, editing({}));
    if (form.Operation() != 0 || form.treatments().size() != 300)
        std::fprintf(stderr, "the save did not go through (%d treatments)\n", int(form.treatments().size()));
    const double savingOne = measure([&] { form.fnSalva(); }, editing(changeOne));
    const double savingAll = measure([&] { form.fnSalva(); }, editing(changeAll));
    if (form.Operation() != 0 || form.treatments().size() != 300 || form.diary().size() != 100 || form.xrays().size() != 50)
        std::fprintf(stderr, "the save of every child did not go through\n");

    // The floors: the chart row alone; with one treatment updated; every child updated; and the rewrite
    // of every child (deleted and inserted again under the keys it freed), as the save wrote them before.
    const QString update = QStringLiteral("UPDATE [tblCartelleCliniche] SET [sCodiceInterno] = ?, [sArcSupDX1] = ? "
                                          "WHERE [IDCartellaClinica] = ?");
    const QString updTreatment = QStringLiteral("UPDATE [tblPrestazioni] SET [dQuantita] = ?, [dTotale] = ? "
                                                "WHERE [IDPrestazione] = ? AND [IDCartellaClinica] = ?");
    const QString updTreatmentNote = QStringLiteral("UPDATE [tblPrestazioni] SET [sNote] = ? WHERE [IDPrestazione] = ? AND [IDCartellaClinica] = ?");
    const QString updXrayNote = QStringLiteral("UPDATE [tblLastre] SET [sNote] = ? WHERE [IDLastra] = ? AND [IDCartellaClinica] = ?");
    const QString updDiaryNote = QStringLiteral("UPDATE [tblDiario] SET [sNote] = ? WHERE [IDDiario] = ? AND [IDCartellaClinica] = ?");
    const QString delTreatments = QStringLiteral("DELETE FROM [tblPrestazioni] WHERE [IDCartellaClinica] = ? AND [bFatturato] = False");
    const QString delXrays = QStringLiteral("DELETE FROM [tblLastre] WHERE [IDCartellaClinica] = ?");
    const QString delDiary = QStringLiteral("DELETE FROM [tblDiario] WHERE [IDCartellaClinica] = ?");
    const QString insTreatment = QStringLiteral(
        "INSERT INTO [tblPrestazioni] ([IDPrestazione], [IDCartellaClinica], [IDVoceDiListino], [IDPaziente], "
        "[IDDocumentoFiscale], [sCodiceInterno], [sDescrizione], [dPrezzo], [dQuantita], [dTotale], [sCodiceABarre], "
        "[IDUnitaDiMisura], [IDAliquotaIVA], [sNote], [bFatturato]) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, False)");
    const QString insXray = QStringLiteral("INSERT INTO [tblLastre] ([IDLastra], [IDCartellaClinica], [sNumeroLastra], "
                                           "[sDescrizione], [sNote], [sImmagine], [dtData]) VALUES (?, ?, ?, ?, ?, ?, ?)");
    const QString insDiary = QStringLiteral("INSERT INTO [tblDiario] ([IDDiario], [IDPaziente], [IDCartellaClinica], "
                                            "[dtData], [sDescrizione], [sNote]) VALUES (?, ?, ?, ?, ?, ?)");
    const QList<clinical::TreatmentEntry> shownTreatments = form.treatments();
    const QList<clinical::XrayEntry> shownXrays = form.xrays();
    const QList<clinical::DiaryEntry> shownDiary = form.diary();
    const QVariantList chartValues{QStringLiteral("C%1").arg(LargeChart), QStringLiteral("carie"), LargeChart};
    const double savingFloor = measure([&] {
        floor.exec("BEGIN IMMEDIATE");
        floor.run(c.engineSql(update), chartValues);
        floor.exec("COMMIT");
    });
    const double savingOneFloor = measure([&] {
        floor.exec("BEGIN IMMEDIATE");
        floor.run(c.engineSql(update), chartValues);
        floor.run(c.engineSql(updTreatment), {1 + (++round % 2), shownTreatments[0].line.price, shownTreatments[0].key, LargeChart});
        floor.exec("COMMIT");
    });
    const double savingAllFloor = measure([&] {
        const QString note = QStringLiteral("nota %1").arg(++round);
        floor.exec("BEGIN IMMEDIATE");
        floor.run(c.engineSql(update), chartValues);
        for (const auto &t : shownTreatments)
            floor.run(c.engineSql(updTreatmentNote), {note, t.key, LargeChart});
        for (const auto &x : shownXrays)
            floor.run(c.engineSql(updXrayNote), {note, x.key, LargeChart});
        for (const auto &d : shownDiary)
            floor.run(c.engineSql(updDiaryNote), {note, d.key, LargeChart});
        floor.exec("COMMIT");
    });
    const double rewriteFloor = measure([&] {
        floor.exec("BEGIN IMMEDIATE");
        floor.run(c.engineSql(update), chartValues);
        floor.run(c.engineSql(delTreatments), {LargeChart});
        for (const auto &t : shownTreatments) {
            const LineValues &l = t.line;
            floor.run(c.engineSql(insTreatment), {t.key, LargeChart, l.itemKey, patient, l.internalCode, l.description, l.price,
                                                  l.quantity, l.total, l.barcode, l.unitKey, l.vatKey, l.notes});
        }
        floor.run(c.engineSql(delXrays), {LargeChart});
        for (const auto &x : shownXrays)
            floor.run(c.engineSql(insXray), {x.key, LargeChart, x.number, x.description, x.notes, x.image, x.date});
        floor.run(c.engineSql(delDiary), {LargeChart});
        for (const auto &d : shownDiary)
            floor.run(c.engineSql(insDiary), {d.key, patient, LargeChart, d.date, d.description, d.notes});
        floor.exec("COMMIT");
    });
    report("Salva of that chart, lists unchanged (no child written, shown again)", saving, savingFloor, "goal < 50 ms");
    report("Salva of that chart, one treatment changed (one row updated)", savingOne, savingOneFloor, "goal < 50 ms");
    report("Salva of that chart, all 450 children changed (450 rows updated)", savingAll, savingAllFloor, "goal < 50 ms");
    report("  the same beside the floor of the rewrite (450 deleted and inserted)", savingAll, rewriteFloor, "");

    // The write of Salva alone: the chart row and what changed of its children in one transaction through
    // the program's connection, as the save step runs them (the listing of every chart afterwards left out).
    const auto writeOf = [&](const std::function<clinical::ChartStore::ChartChanges()> &changes) {
        return measure([&] {
            Transaction tx(c);
            c.execute(update, chartValues);
            clinical::ChartStore::writeChanges(c, LargeChart, changes());
            tx.commit();
        });
    };
    const auto storedTreatments = clinical::ChartStore::readTreatments(c, LargeChart);
    const auto storedXrays = clinical::ChartStore::readXrays(c, LargeChart);
    const auto storedDiary = clinical::ChartStore::readDiary(c, LargeChart);
    const double writingOne = writeOf([&] {
        forms::ChildRows<clinical::TreatmentEntry> rows(clinical::ChartStore::treatmentColumns());
        rows.load(clinical::ChartStore::readTreatments(c, LargeChart));
        clinical::TreatmentEntry t = rows.at(0);
        t.line.quantity = 1 + (++round % 2);
        rows.replace(t.line.rowKey, t);
        return clinical::ChartStore::ChartChanges{rows.changes(), {}, {}};
    });
    const double writingAll = writeOf([&] {
        const QString note = QStringLiteral("nota %1").arg(++round);
        forms::ChildRows<clinical::TreatmentEntry> treatments(clinical::ChartStore::treatmentColumns());
        forms::ChildRows<clinical::XrayEntry> xrays(clinical::ChartStore::xrayColumns());
        forms::ChildRows<clinical::DiaryEntry> diary(clinical::ChartStore::diaryColumns());
        treatments.load(storedTreatments);
        xrays.load(storedXrays);
        diary.load(storedDiary);
        treatments.updateAll([&](clinical::TreatmentEntry &t) { t.line.notes = note; });
        xrays.updateAll([&](clinical::XrayEntry &x) { x.notes = note; });
        diary.updateAll([&](clinical::DiaryEntry &d) { d.notes = note; });
        return clinical::ChartStore::ChartChanges{treatments.changes(), xrays.changes(), diary.changes()};
    });
    report("  of which the chart row and one treatment written (copy read)", writingOne, savingOneFloor, "");
    report("  of which the chart row and all 450 children written", writingAll, savingAllFloor, "");
    const double listing = measure([&] { form.dcMain.refresh(); });
    report("  of which the charts listed again (DataSource refresh)", listing, openingFloor, "");
    return int(sink & 0);
}
