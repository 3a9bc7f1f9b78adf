// The cash book of a large practice (300,000 movements over eight years): listing a month and a year as
// the window does on every change of its filter (the record set refreshed, then the totals summed by the
// archive), each beside its floor: the same engine SQL stepped through the C API on a handle opened with
// the program's flags and cache, every column of every row read.
//
//     bench_cashbook [--scale N] [--runs R] [folder]
//
// Also, for reference, opening the window and its listing of a year (grid and totals included).
//
// The archive is generated once per scale in folder/scaleN (default folder: /tmp/clinora-bench-keys,
// shared with bench_keys and bench_recordset).

#include "LargeArchive.h"

#include "accounting/CashMovements.h"
#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "archive/SqlCipherConnection.h"
#include "accounting/cashbook/ui/frmMovimentiCassa.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "FloorHandle.h"

namespace {

int g_runs = 9;

double measure(const std::function<void()> &work)
{
    return bench::medianMs(g_runs, work);
}

struct Floor : bench::PreparedFloor
{
    using PreparedFloor::PreparedFloor;

    // Steps the statement (prepared once, as the connection keeps its statements), every column of
    // every row read. The rows read.
    long run(const QString &engineSql)
    {
        sqlite3_stmt *stmt = statement(engineSql);
        if (!stmt)
            return -1;
        const long rows = bench::readAllRows(stmt);
        sqlite3_reset(stmt);
        return rows;
    }
};

QString totalsSql(const accounting::CashBookFilter &f)
{
    return QStringLiteral("SELECT SUM([dDare]) AS [dTotaleDare], SUM([dAvere]) AS [dTotaleAvere] FROM [tblMovimentiCassa]")
           + accounting::cashBookCondition(f);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    bench::BenchSetup setup;
    if (!bench::prepareBench(app.arguments(), QStringLiteral("/tmp/clinora-bench-keys"), g_runs, 5, &setup))
        return 1;
    g_runs = setup.runs;
    const ConnectionPtr connection = bench::openBenchArchive(setup);
    if (!connection)
        return 1;
    auto &c = static_cast<SqlCipherConnection &>(*connection);
    Floor floor(setup.file, setup.password);

    struct Case
    {
        const char *name;
        accounting::CashBookFilter filter;
    };
    const Case cases[] = {
        {"a month", {QDate(2024, 5, 1), QDate(2024, 5, 31), 0}},
        {"a month, one payment type", {QDate(2024, 5, 1), QDate(2024, 5, 31), 2}},
        {"a year", {QDate(2024, 1, 1), QDate(2024, 12, 31), 0}},
        {"a year, one payment type", {QDate(2024, 1, 1), QDate(2024, 12, 31), 2}},
    };
    for (const Case &k : cases) {
        const QString listing = accounting::cashBookListing(k.filter);
        const QString totals = totalsSql(k.filter);
        DataSource ds;
        ds.setConnection(connection);
        ds.setRecordSource(listing);
        ds.refresh(); // warm the cache for both
        floor.run(c.engineSql(listing));
        const double bare = measure([&] {
            floor.run(c.engineSql(listing));
            floor.run(c.engineSql(totals));
        });
        const double window = measure([&] {
            ds.refresh();
            accounting::readCashBookTotals(c, k.filter);
        });
        const double sums = measure([&] { accounting::readCashBookTotals(c, k.filter); });
        const double sumsFloor = measure([&] { floor.run(c.engineSql(totals)); });
        std::printf("%-64s median %9.3f ms   floor %9.3f ms   ratio %6.2f   goal < 20 ms\n",
                    qPrintable(QStringLiteral("cash book of %1: %2 movements listed, totals").arg(QLatin1String(k.name)).arg(ds.recordCount())),
                    window, bare, window / bare);
        std::printf("%-64s median %9.3f ms   floor %9.3f ms   ratio %6.2f\n", "  the totals alone", sums, sumsFloor,
                    sums / sumsFloor);
    }

    // The window as a practice opens it: today's movements, the people's list of the person combo
    // (every person of the registry) and the payment types, the totals. For reference; no floor.
    const double opening = measure([&] {
        frmMovimentiCassa window;
        window.fnInit();
    });
    std::printf("%-64s median %9.3f ms   (for reference)\n",
                qPrintable(QStringLiteral("opening the cash book window (a registry of %1 people)")
                               .arg(c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAnagrafiche]")).toInt())),
                opening);
    frmMovimentiCassa window;
    window.fnInit();
    window.fnSetFilter(QDate(2024, 1, 1), QDate(2024, 12, 31), 0);
    const double relist = measure([&] { window.fnSetFilter(QDate(2024, 1, 1), QDate(2024, 12, 31), 0); });
    std::printf("%-64s median %9.3f ms   (for reference)\n", "  the window listing a year again, grid and totals", relist);
    std::fflush(stdout);
    return 0;
}
