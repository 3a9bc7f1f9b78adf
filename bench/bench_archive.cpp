// Archive benchmarks on a large practice: each figure is the median of several runs, printed beside
// its floor measured in the same run (the two run in turns), and the ratio of the two.
//
//     bench_archive [--scale N] [--runs R] [folder]
//
// --scale 1 is a large practice (20,000 people, 300,000 document lines, 300,000 cash movements), 5 is
// five times that; the archive is generated once per scale in folder/scaleN (default folder:
// /tmp/clinora-bench). The floor of a query is the same engine SQL prepared and stepped through the C
// API on a handle opened with the program's flags and key, every column of every row read and nothing
// copied.

#include "LargeArchive.h"

#include "base/AppSettings.h"
#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "archive/PasswordHash.h"
#include "archive/SqlCipherConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "FloorHandle.h"

namespace {

int g_runs = 7;

// The median of the runs, in milliseconds.
double measure(const std::function<void()> &work, int runs = g_runs)
{
    return bench::medianMs(runs, work);
}

// The medians of two pieces of work run in turns (a, b, a, b, ...), so that a change in the machine's
// load during the measurement falls on both sides of a ratio.
std::pair<double, double> measurePair(const std::function<void()> &a, const std::function<void()> &b, int runs = g_runs)
{
    std::vector<double> ta, tb;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        a();
        ta.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        b();
        tb.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return {bench::median(std::move(ta)), bench::median(std::move(tb))};
}

// The engine SQL stepped on a raw handle opened as the program opens the archive.
struct Floor
{
    sqlite3 *db = nullptr;
    // `cacheKiB` 0: the cache the program gives this archive.
    Floor(const QString &file, const QString &password, qint64 cacheKiB = 0)
        : db(bench::openFloorHandle(file, password, cacheKiB))
    {
    }
    ~Floor() { sqlite3_close(db); }

    // Rows read; every column is read in its stored type and only touched.
    long run(const QString &engineSql)
    {
        const QByteArray sql = engineSql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
            return -1;
        }
        const long rows = bench::readAllRows(stmt);
        sqlite3_finalize(stmt);
        return rows;
    }
};

void report(const QString &what, double ours, double floor, const char *goal)
{
    std::printf("%-64s median %9.3f ms   floor %9.3f ms   ratio %6.2f   goal %s\n", qPrintable(what), ours, floor,
                floor > 0 ? ours / floor : 0.0, goal);
    std::fflush(stdout);
}

void reportAlone(const QString &what, double ours, const char *goal)
{
    std::printf("%-64s median %9.3f ms   goal %s\n", qPrintable(what), ours, goal);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bench::BenchSetup setup;
    if (!bench::prepareBench(app.arguments(), QStringLiteral("/tmp/clinora-bench"), g_runs, 5, &setup))
        return 1;
    g_runs = setup.runs;
    const int scale = setup.scale;
    const QString file = setup.file;
    const QString password = setup.password;

    // 0. Cold start to the login: key derivation, quick check, schema update (indexes an older archive
    //    lacks are built here once), cleaning and the login's password check.
    {
        archive::closeAll();
        QElapsedTimer t;
        t.start();
        fnUpdateSchema();
        reportAlone(QStringLiteral("first schema update of this archive"), double(t.nsecsElapsed()) / 1e6, "(once)");
    }
    const QString stored = password::hash(QStringLiteral("CLINORA5"));
    const double cold = measure([&] {
        archive::closeAll();
        const archive::OpenResult r = archive::openArchive();
        if (!r.connection || r.connection->quickCheck() != QLatin1String("ok"))
            std::fprintf(stderr, "open failed\n");
        fnUpdateSchema();
        fnCleanArchive();
        password::verify(QStringLiteral("clinora5"), stored);
    }, 5);
    reportAlone(QStringLiteral("cold start to the login (open, check, update, clean, login)"), cold, "no slower than before");
    const double noCheck = measure([&] {
        archive::closeAll();
        archive::openArchive();
        fnUpdateSchema();
        fnCleanArchive();
        password::verify(QStringLiteral("clinora5"), stored);
    }, 5);
    reportAlone(QStringLiteral("  the same without the integrity check"), noCheck, "");
    const double openOnly = measure([&] {
        archive::closeAll();
        archive::openArchive(OpenMode::ReadOnly);
        archive::openArchive();
    }, 5);
    reportAlone(QStringLiteral("  of which: opening for reading and for writing (one derivation)"), openOnly, "");
    const double check = measure([&] {
        archive::closeAll();
        archive::openArchive().connection->quickCheck();
    }, 5);
    reportAlone(QStringLiteral("  of which: opening and the quick integrity check, cold cache"), check, "");
    const double login = measure([&] { password::verify(QStringLiteral("clinora5"), stored); });
    reportAlone(QStringLiteral("login password check (PBKDF2-SHA256, 60000 iterations)"), login, "< 40 ms");

    const archive::OpenResult r = archive::openArchive();
    if (!r.connection) {
        std::fprintf(stderr, "%s\n", qPrintable(r.errorText));
        return 1;
    }
    auto &c = static_cast<SqlCipherConnection &>(*r.connection);
    Floor floor(file, password);
    auto both = [&](const QString &what, const QString &jetSql, const char *goal) {
        ResultSet rs;
        long rows = 0;
        const QString engine = c.engineSql(jetSql);
        const auto [ours, bare] = measurePair([&] { c.query(jetSql, rs); rows = long(rs.rows.size()); }, [&] { floor.run(engine); });
        report(QStringLiteral("%1 (%2 rows)").arg(what).arg(rows), ours, bare, goal);
        return ours;
    };

    // 1. A record set over all people ordered by surname and name.
    {
        DataSource ds;
        fnSetRecordSource(ds, QStringLiteral("SELECT * FROM [tblAnagrafiche]"), QStringLiteral("[sCognomeRS], [sNome]"));
        const QString all = c.engineSql(QStringLiteral("SELECT * FROM [tblAnagrafiche] ORDER BY [sCognomeRS], [sNome]"));
        const auto [refresh, bare] = measurePair([&] { ds.refresh(); }, [&] { floor.run(all); });
        report(QStringLiteral("DataSource refresh, %1 people by surname, name").arg(ds.recordCount()), refresh, bare, "<= 1.3 x floor");
    }

    // 1b. The page cache sized to the archive against the fixed 32 MiB the program used to take: the
    //     whole cash book in date order (its rows read in an order unlike the stored one).
    {
        Floor fixed(file, password, 32 * 1024);
        const QString book = c.engineSql(QStringLiteral("SELECT * FROM [tblMovimentiCassa] ORDER BY [dtData]"));
        const auto [sized, small] = measurePair([&] { floor.run(book); }, [&] { fixed.run(book); }, 5);
        report(QStringLiteral("whole cash book by date, sized cache vs 32 MiB"), sized, small,
               "ratio < 1 once the archive outgrows 32 MiB");
    }

    // 2. A prefix search on the surname: with the range in front of the LIKE, and the LIKE alone.
    {
        const QString search = QStringLiteral("SELECT * FROM [tblAnagrafiche] WHERE [sCognomeRS] LIKE '") + fnSqlLike(QStringLiteral("Ros")) +
                               QStringLiteral("*' ORDER BY [sCognomeRS], [sNome]");
        DataSource found;
        found.setConnection(r.connection);
        found.setRecordSource(search);
        const QString engine = c.engineSql(search);
        const auto [like, bare] = measurePair([&] { found.refresh(); }, [&] { floor.run(engine); });
        report(QStringLiteral("LIKE prefix search on surname, record set (%1 rows)").arg(found.recordCount()), like, bare,
               scale >= 5 ? "< 5 ms" : "< 2 ms");
        const QString alone = QStringLiteral("SELECT * FROM [tblAnagrafiche] WHERE ([sCognomeRS]) LIKE 'Ros*' ORDER BY [sCognomeRS], [sNome]");
        const QString aloneEngine = c.engineSql(alone);
        const auto [plain, ranged] = measurePair([&] { floor.run(aloneEngine); }, [&] { floor.run(engine); });
        report(QStringLiteral("  the same LIKE without the range (floor of each)"), plain, ranged, "(shows the range matters)");
    }

    // 3. The next key of the document lines, without a gap and with one near the end.
    {
        qint32 key = 0;
        const auto [nextKey, bare] = measurePair([&] { key = fnNextKey(c, QStringLiteral("tblRighe")); },
                                                 [&] { floor.run(QStringLiteral("SELECT MAX([IDRiga]) + 1 FROM [tblRighe]")); });
        report(QStringLiteral("fnNextKey on tblRighe, no gap (key %1)").arg(key), nextKey, bare, "< 0.1 ms");
        Transaction tx(c);
        c.execute(QStringLiteral("DELETE FROM [tblRighe] WHERE [IDRiga] = ?"), {key - 10});
        const double gap = measure([&] { key = fnNextKey(c, QStringLiteral("tblRighe")); });
        report(QStringLiteral("fnNextKey on tblRighe, gap near the end (key %1)").arg(key), gap, bare, "< 0.1 ms");
    } // rolled back

    // 4. The cash book's sums over a year (covered by its index).
    both(QStringLiteral("cash book SUM over 2024"),
         QStringLiteral("SELECT SUM([dDare]), SUM([dAvere]) FROM [tblMovimentiCassa] WHERE YEAR([dtData]) = 2024"), "< 20 ms");

    // 5. Indexes: each query beside the same query with the index hidden (+field), both as floors.
    auto indexed = [&](const QString &what, const QString &withIndex, const QString &withoutIndex) {
        long rows = 0;
        const QString fastSql = c.engineSql(withIndex);
        const QString slowSql = c.engineSql(withoutIndex);
        const auto [fast, slow] = measurePair([&] { rows = floor.run(fastSql); }, [&] { floor.run(slowSql); });
        report(QStringLiteral("%1 (%2 rows), indexed vs not").arg(what).arg(rows), fast, slow, "ratio < 1: the index matters");
        both(QStringLiteral("  the same through the connection"), withIndex, "<= 1.3 x floor");
    };
    indexed(QStringLiteral("documents of one week by date"),
            QStringLiteral("SELECT * FROM [tblDocumentiFiscali] WHERE [dtData] >= #03/04/2024# AND [dtData] <= #03/10/2024# ORDER BY [dtData]"),
            QStringLiteral("SELECT * FROM [tblDocumentiFiscali] WHERE +[dtData] >= #03/04/2024# AND +[dtData] <= #03/10/2024# ORDER BY +[dtData]"));
    indexed(QStringLiteral("cash movements of one person"),
            QStringLiteral("SELECT * FROM [tblMovimentiCassa] WHERE [IDAnagrafica] = 4321 ORDER BY [dtData]"),
            QStringLiteral("SELECT * FROM [tblMovimentiCassa] WHERE +[IDAnagrafica] = 4321 ORDER BY [dtData]"));
    indexed(QStringLiteral("appointments of one day, every collaborator"),
            QStringLiteral("SELECT * FROM [tblAppuntamenti] WHERE [dtData] = #03/05/2024# ORDER BY [sOra]"),
            QStringLiteral("SELECT * FROM [tblAppuntamenti] WHERE +[dtData] = #03/05/2024# ORDER BY [sOra]"));
    return 0;
}
