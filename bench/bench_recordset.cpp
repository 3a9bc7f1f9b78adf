// A record set over every person of a large practice: the refresh beside its floor (the same engine SQL
// stepped through the C API on a handle opened with the program's flags and cache, every column of
// every row read, nothing copied), the plain materialised result of the connection for comparison, and
// the memory the rows take.
//
//     bench_recordset [--scale N] [--runs R] [folder]
//
// The archive is generated once per scale in folder/scaleN (default folder: /tmp/clinora-bench-keys,
// shared with bench_keys).

#include "LargeArchive.h"

#include "base/AppSettings.h"
#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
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

double measure(const std::function<void()> &work)
{
    return bench::medianMs(g_runs, work);
}

struct Floor
{
    sqlite3 *db = nullptr;
    qint64 dataBytes = 0; // of the last run: the stored bytes of every value (8 for a number)
    Floor(const QString &file, const QString &password)
        : db(bench::openFloorHandle(file, password))
    {
    }
    ~Floor() { sqlite3_close(db); }
    long run(const QString &engineSql)
    {
        const QByteArray sql = engineSql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return -1;
        long rows = 0;
        volatile long sink = 0;
        qint64 bytes = 0;
        const int n = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    sink = sink + long(sqlite3_column_int64(stmt, c));
                    bytes += 8;
                    break;
                case SQLITE_FLOAT:
                    sink = sink + long(sqlite3_column_double(stmt, c));
                    bytes += 8;
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    sink = sink + long(sqlite3_column_bytes(stmt, c)) + *sqlite3_column_text(stmt, c);
                    bytes += sqlite3_column_bytes(stmt, c);
                }
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        dataBytes = bytes;
        return rows;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bench::BenchSetup setup;
    if (!bench::prepareBench(app.arguments(), QStringLiteral("/tmp/clinora-bench-keys"), g_runs, 5, &setup))
        return 1;
    g_runs = setup.runs;
    const QString file = setup.file;
    const QString password = setup.password;
    const ConnectionPtr connection = bench::openBenchArchive(setup);
    if (!connection)
        return 1;
    auto &c = static_cast<SqlCipherConnection &>(*connection);
    Floor floor(file, password);

    const QString sql = QStringLiteral("SELECT * FROM [tblAnagrafiche] ORDER BY [sCognomeRS], [sNome]");
    DataSource ds;
    ds.setConnection(connection);
    ds.setRecordSource(sql);
    ds.refresh(); // warm the cache for both
    const double bare = measure([&] { floor.run(c.engineSql(sql)); });
    const double refresh = measure([&] { ds.refresh(); });
    ResultSet plain;
    const double materialised = measure([&] { c.query(sql, plain); });
    const double rows = double(ds.recordCount());
    std::printf("%-64s median %9.3f ms   floor %9.3f ms   ratio %6.2f   goal <= 1.3 x floor\n",
                qPrintable(QStringLiteral("DataSource refresh, %1 people of %2 columns").arg(ds.recordCount()).arg(ds.columns().size())),
                refresh, bare, refresh / bare);
    std::printf("%-64s median %9.3f ms   floor %9.3f ms   ratio %6.2f   (for comparison)\n",
                "  the same as a plain result (a QVariant per value)", materialised, bare, materialised / bare);
    std::printf("%-64s %9.1f bytes per row   data %6.1f bytes per row   goal < 300 (allocated)\n", "DataSource memory of the rows",
                double(ds.rowBytes()) / rows, double(floor.dataBytes) / rows);
    // Reading what a grid shows: thirty rows of every column, decoded on access.
    volatile qint64 sink = 0;
    const double grid = measure([&] {
        for (int row = 0; row < 30; ++row)
            for (int col = 0; col < ds.columns().size(); ++col)
                sink = sink + ds.cell(row * 97, col).toString().size();
    });
    std::printf("%-64s median %9.3f ms\n", "  thirty rows of every column decoded (a grid's page)", grid);
    std::fflush(stdout);
    return 0;
}
