// The people registry at a large practice's size (20,000 people, 250,000 treatments, three down payments
// a person), each figure beside its floor: the same engine SQL stepped through the C API on a handle
// opened with the program's flags and cache, every column of every row read.
//
//   - opening frmAnagrafiche on the whole list (goal < 100 ms);
//   - moving to the next person: the down payments listed and the totals recomputed (goal < 10 ms);
//   - the namesake check of a new person (goal < 10 ms);
//   - a search by surname as the search dialog runs it, and the window moved to the person (goal < 10 ms);
//   - opening the quick entry on a blank person (over the whole registry, as the registry window).
//
//     bench_registry [--scale N] [--runs R] [folder]
//
// The archive is generated once per scale in folder/scaleN (default folder: /tmp/clinora-bench-registry);
// the down payments are added to it the first time.

#include "LargeArchive.h"

#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "archive/SqlCipherConnection.h"
#include "archive/Transaction.h"
#include "base/AppSettings.h"
#include "registry/people/PersonLookups.h"
#include "registry/people/ui/frmAnagrafiche.h"
#include "registry/people/ui/frmAnagraficheModal.h"
#include "ui/pickers/frmCerca.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "FloorHandle.h"

namespace {

int g_runs = 9;

// The median over the runs of `work`, which makes `calls` calls (ms per call).
double measure(int calls, const std::function<void()> &work)
{
    return bench::medianMs(g_runs, work, calls);
}

struct Floor : bench::PreparedFloor
{
    using PreparedFloor::PreparedFloor;

    // Binds the values (prepared once, as the connection keeps its statements) and reads every column of
    // every row. The rows read.
    long run(const QString &engineSql, const QVariantList &params = {})
    {
        sqlite3_stmt *stmt = statement(engineSql);
        if (!stmt) {
            std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
            return -1;
        }
        for (int i = 0; i < params.size(); ++i) {
            if (params[i].typeId() == QMetaType::Int) {
                sqlite3_bind_int(stmt, i + 1, params[i].toInt());
            } else {
                const QByteArray t = params[i].toString().toUtf8();
                sqlite3_bind_text(stmt, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        const long rows = bench::readAllRows(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rows;
    }
};

void report(const char *what, double median, double floor, double goal)
{
    std::printf("%-62s median %8.3f ms   floor %8.3f ms   ratio %5.2f   goal < %g ms: %s\n", what, median, floor,
                median / floor, goal, median < goal ? "met" : "MISSED");
    std::fflush(stdout);
}

// Three down payments a person, the first of each already invoiced, once per archive.
bool addDownPayments(Connection &c)
{
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAcconti]")).toInt() > 0)
        return true;
    const int people = c.scalar(QStringLiteral("SELECT MAX([IDAnagrafica]) FROM [tblAnagrafiche]")).toInt();
    std::printf("adding %d down payments ...\n", people * 3);
    std::fflush(stdout);
    QRandomGenerator rng(1812);
    Transaction tx(c);
    bool ok = tx.isActive();
    int key = 0;
    const QString insert = QStringLiteral(
        "INSERT INTO [tblAcconti] ([IDAcconto], [IDAnagrafica], [dtData], [IDTipoPagamento], [dImporto], [sDescrizione], "
        "[sNote], [bFatturato], [IDDocumentoFiscale], [IDPerAcconto]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
    for (int person = 1; ok && person <= people; ++person)
        for (int n = 0; ok && n < 3; ++n) {
            ++key;
            ok = c.execute(insert, {key, person, QDate(2024, 1, 1).addDays(rng.bounded(700)), 1 + n % 3,
                                    double(rng.bounded(50000)) / 100, QStringLiteral("Acconto %1").arg(n + 1), QString(),
                                    n == 0, n == 0 ? person : 0});
        }
    ok = ok && tx.commit();
    c.execute(QStringLiteral("ANALYZE"));
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::BenchSetup setup;
    if (!bench::prepareBench(app.arguments(), QStringLiteral("/tmp/clinora-bench-registry"), g_runs, 5, &setup))
        return 1;
    g_runs = setup.runs;
    const ConnectionPtr connection = bench::openBenchArchive(setup);
    if (!connection)
        return 1;
    auto &c = static_cast<SqlCipherConnection &>(*connection);
    if (!addDownPayments(c)) {
        std::fprintf(stderr, "down payments: %s\n", qPrintable(c.lastErrorText()));
        return 1;
    }
    Floor floor(setup.file, setup.password);
    std::printf("%d people, %d treatments, %d down payments\n",
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAnagrafiche]")).toInt(),
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblPrestazioni]")).toInt(),
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAcconti]")).toInt());
    volatile long sink = 0;

    // Opening: the window made, its lists filled and the whole registry listed.
    const QString listing = QStringLiteral("SELECT * FROM [tblAnagrafiche] ORDER BY [sCognomeRS], [sNome]");
    {
        frmAnagrafiche warm;
        warm.fnInit();
    }
    const double opening = measure(1, [&] {
        auto form = std::make_unique<frmAnagrafiche>();
        form->fnInit();
        sink = sink + form->dcMain.recordCount();
        form.release()->deleteLater(); // destroyed outside the timing
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    const double openingFloor = measure(1, [&] { sink = sink + floor.run(c.engineSql(listing)); });
    std::printf("plan: listing %s\n", qPrintable(floor.plan(c.engineSql(listing))));
    report("opening frmAnagrafiche on the whole registry", opening, openingFloor, 100);

    // The quick entry as the chart opens it: made, the registry read, a blank person started.
    const QString whole = QStringLiteral("SELECT * FROM [tblAnagrafiche]");
    const double quick = measure(1, [&] {
        auto dialog = std::make_unique<frmAnagraficheModal>();
        dialog->fnInit();
        sink = sink + dialog->Operation();
        dialog.release()->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    const double quickFloor = measure(1, [&] { sink = sink + floor.run(c.engineSql(whole)); });
    report("opening the quick entry on a blank person", quick, quickFloor, 100);

    frmAnagrafiche form;
    form.fnInit();
    form.resize(1000, 720);
    form.show();
    QCoreApplication::processEvents();

    // Moving on: each step refills the down-payment list and recomputes the three totals.
    constexpr int Moves = 200;
    const QString downPayments = QStringLiteral("SELECT [IDAcconto], [dtData], [IDTipoPagamento], [dImporto], [sDescrizione], "
                                                "[sNote] FROM [tblAcconti] WHERE [IDAnagrafica] = ? AND [bFatturato] = True "
                                                "ORDER BY [dtData], [IDAcconto]");
    const QString treatments = QStringLiteral(
        "SELECT SUM([dTotale]) FROM [tblPrestazioni] WHERE [IDPaziente] = ? AND [bFatturato] = False");
    const QString owed = QStringLiteral("SELECT SUM([dImporto]) FROM [tblAcconti] WHERE [IDAnagrafica] = ? AND [bFatturato] = False");
    std::vector<int> visited;
    for (int i = 0; i < Moves; ++i) {
        form.fnMove(1);
        visited.push_back(form.dcMain.value(QStringLiteral("IDAnagrafica")).toInt());
    }
    const double moving = measure(Moves, [&] {
        form.fnMove(-2);
        for (int i = 0; i < Moves; ++i)
            form.fnMove(1);
        sink = sink + form.downPayments().size();
    });
    const double movingFloor = measure(Moves, [&] {
        for (int person : visited)
            sink = sink + floor.run(c.engineSql(downPayments), {person}) + floor.run(c.engineSql(treatments), {person})
                   + floor.run(c.engineSql(owed), {person});
    });
    std::printf("plans: down payments %s | treatments %s\n", qPrintable(floor.plan(c.engineSql(downPayments))),
                qPrintable(floor.plan(c.engineSql(treatments))));
    report("moving to the next person (down payments and totals)", moving, movingFloor, 10);

    // The namesake check of Salva, for people spread over the registry.
    constexpr int Checks = 200;
    std::vector<std::pair<QString, QString>> names;
    for (int i = 0; i < Checks; ++i) {
        const int row = int(QRandomGenerator::global()->bounded(form.dcMain.recordCount()));
        names.emplace_back(form.dcMain.rowValue(row, QStringLiteral("sCognomeRS")).toString(),
                           form.dcMain.rowValue(row, QStringLiteral("sNome")).toString());
    }
    const QString namesake = QStringLiteral("SELECT [sCodiceInterno], [sCognomeRS], [sNome], [sIndirizzo], [sCap], [sCitta] "
                                            "FROM [tblAnagrafiche] WHERE [sCognomeRS] = ? AND [sNome] = ? ORDER BY [IDAnagrafica]");
    const double namesakes = measure(Checks, [&] {
        for (const auto &[surname, name] : names)
            sink = sink + (registry::findNamesake(c, surname, name) ? 1 : 0);
    });
    const double namesakeFloor = measure(Checks, [&] {
        for (const auto &[surname, name] : names)
            sink = sink + floor.run(c.engineSql(namesake), {surname, name});
    });
    std::printf("plan: namesake %s\n", qPrintable(floor.plan(c.engineSql(namesake))));
    report("namesake check", namesakes, namesakeFloor, 10);

    // A search by surname: the search dialog's statement for a typed beginning, the first person found
    // shown in the window.
    constexpr int Searches = 50;
    std::vector<QString> typed;
    for (int i = 0; i < Searches; ++i)
        typed.push_back(names[i].first.left(4));
    frmCerca search;
    search.SearchTable = QStringLiteral("tblAnagrafiche");
    search.MainField = QStringLiteral("IDAnagrafica");
    search.SearchField = QStringLiteral("sCognomeRS");
    search.ValType = frmCerca::Text;
    const double searching = measure(Searches, [&] {
        for (const QString &t : typed) {
            DataSource found;
            fnSetRecordSource(found, search.searchStatement(t));
            form.fnCallFindRecord(found.value(QStringLiteral("IDAnagrafica")));
        }
        sink = sink + form.dcMain.position();
    });
    const double searchingFloor = measure(Searches, [&] {
        for (const QString &t : typed)
            sink = sink + floor.run(c.engineSql(search.searchStatement(t)));
    });
    std::printf("plan: search %s\n", qPrintable(floor.plan(c.engineSql(search.searchStatement(typed.front())))));
    report("search by surname (found and shown)", searching, searchingFloor, 10);
    return 0;
}
