// The next key of a table on a large practice: fnNextKey beside its floor (one seek on the key index,
// MAX + 1, through the C API), without gaps and with gaps, at the chosen scale.
//
//     bench_keys [--scale N] [--runs R] [folder]
//
// The archive is generated once per scale in folder/scaleN (default folder: /tmp/clinora-bench-keys)
// and brought up to date with the start-up's schema update, which keeps the free keys.

#include "LargeArchive.h"

#include "base/AppSettings.h"
#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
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

int g_runs = 201;

// The median of the runs, in milliseconds.
double measure(const std::function<void()> &work)
{
    return bench::medianMs(g_runs, work);
}

// MAX(key) + 1 on a raw handle opened as the program opens the archive, the statement prepared once.
struct Floor
{
    sqlite3 *db = nullptr;
    Floor(const QString &file, const QString &password)
        : db(bench::openFloorHandle(file, password))
    {
    }
    ~Floor() { sqlite3_close(db); }
    double maxPlusOne(const QString &table, const QString &key)
    {
        const QByteArray sql = QStringLiteral("SELECT MAX(\"%2\") + 1 FROM \"%1\"").arg(table, key).toUtf8();
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        volatile long long sink = 0;
        const double ms = measure([&] {
            sqlite3_reset(stmt);
            if (sqlite3_step(stmt) == SQLITE_ROW)
                sink = sink + sqlite3_column_int64(stmt, 0);
        });
        sqlite3_finalize(stmt);
        return ms;
    }
};

void report(const QString &what, double ours, double floor)
{
    std::printf("%-64s median %8.4f ms   floor %8.4f ms   ratio %6.2f   goal < 0.1 ms\n", qPrintable(what), ours, floor,
                floor > 0 ? ours / floor : 0.0);
    std::fflush(stdout);
}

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
    Connection &c = *connection;
    Floor floor(file, password);

    struct Case
    {
        QString table, key;
    };
    for (const Case &t : {Case{QStringLiteral("tblRighe"), QStringLiteral("IDRiga")},
                          Case{QStringLiteral("tblAnagrafiche"), QStringLiteral("IDAnagrafica")}}) {
        const qint64 rows = c.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(t.table)).toLongLong();
        const double bare = floor.maxPlusOne(t.table, t.key);
        qint32 key = 0;
        const double none = measure([&] { key = fnNextKey(c, t.table); });
        report(QStringLiteral("fnNextKey %1 (%2 rows), no gap: %3").arg(t.table).arg(rows).arg(key), none, bare);
        {
            // Gaps at the start, in the middle and near the end, inside a transaction rolled back.
            Transaction tx(c);
            for (qint64 k : {qint64(7), rows / 3, rows / 2, rows - 10})
                c.execute(QStringLiteral("DELETE FROM [%1] WHERE [%2] = ?").arg(t.table, t.key), {k});
            for (qint64 k = rows / 4; k < rows / 4 + 2000; k += 2)
                c.execute(QStringLiteral("DELETE FROM [%1] WHERE [%2] = ?").arg(t.table, t.key), {k});
            const double gaps = measure([&] { key = fnNextKey(c, t.table); });
            report(QStringLiteral("fnNextKey %1, 1,004 gaps: %2").arg(t.table).arg(key), gaps, bare);
            // The first gap taken: the next one follows.
            c.execute(QStringLiteral("INSERT INTO [%1] ([%2]) VALUES (7)").arg(t.table, t.key));
            const double after = measure([&] { key = fnNextKey(c, t.table); });
            report(QStringLiteral("fnNextKey %1, first gap filled: %2").arg(t.table).arg(key), after, bare);
        }
    }
    return 0;
}
