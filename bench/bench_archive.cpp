// Archive benchmarks on a large practice: each figure is printed beside the same work done directly
// through the engine's C API in the same run (the floor).
//
//     bench_archive [folder]     (default: /tmp/clinora-bench; the archive is generated once)

#include "LargeArchive.h"

#include "base/AppSettings.h"
#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "archive/JetTranslator.h"
#include "archive/SqlCipherConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace {

// The median of `runs` timings in milliseconds.
double measure(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The floor: the statement prepared and stepped on a raw handle, every column read out (texts copied).
struct Floor
{
    sqlite3 *db = nullptr;
    explicit Floor(const QString &file, const QString &password)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray key = password.toUtf8();
        sqlite3_key(db, key.constData(), key.size());
        sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
        SqlCipherConnection::installFunctions(db);
    }
    ~Floor() { sqlite3_close(db); }

    // Returns the number of rows read.
    long run(const QString &jetSql)
    {
        SqliteDialect dialect;
        const QByteArray sql = JetTranslator(dialect).translate(jetSql).toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
            return -1;
        }
        long rows = 0;
        std::vector<std::vector<std::string>> texts;
        std::vector<double> numbers;
        const int n = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            row.reserve(n);
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                case SQLITE_FLOAT:
                    numbers.push_back(sqlite3_column_double(stmt, c));
                    row.emplace_back();
                    break;
                case SQLITE_NULL:
                    row.emplace_back();
                    break;
                default:
                    row.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c));
                }
            }
            texts.push_back(std::move(row));
            ++rows;
        }
        sqlite3_finalize(stmt);
        return rows;
    }
};

void report(const char *what, double ours, double floor, const char *goal)
{
    std::printf("%-58s %9.3f ms   floor %9.3f ms   ratio %5.2f   goal %s\n", what, ours, floor,
                floor > 0 ? ours / floor : 0.0, goal);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/clinora-bench");
    QDir().mkpath(folder + QStringLiteral("/Data"));
    fnLoadPreferences(folder);
    archive::configureFiles(AppSettings.DatabaseFile, AppSettings.PrintDatabaseFile, AppSettings.archivePassword());
    const QString file = AppSettings.DatabaseFile;
    if (!QFileInfo::exists(file)) {
        std::printf("Generating %s ...\n", qPrintable(file));
        QElapsedTimer t;
        t.start();
        QString error;
        if (!bench::generateLargeArchive(file, AppSettings.archivePassword(),
                                         QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Data/comuni.json"), {}, &error)) {
            std::fprintf(stderr, "generation failed: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("generated in %.1f s\n", t.elapsed() / 1000.0);
    }
    const archive::OpenResult r = archive::openArchive();
    if (!r.connection) {
        std::fprintf(stderr, "%s\n", qPrintable(r.errorText));
        return 1;
    }
    Connection &c = *r.connection;
    Floor floor(file, AppSettings.archivePassword());
    const int runs = 15;

    // 1. A record set over all people ordered by surname and name.
    const QString people = QStringLiteral("SELECT * FROM [tblAnagrafiche] ORDER BY [sCognomeRS], [sNome]");
    DataSource ds;
    fnSetRecordSource(ds, QStringLiteral("SELECT * FROM [tblAnagrafiche]"), QStringLiteral("[sCognomeRS], [sNome]"));
    const double refresh = measure(runs, [&] { ds.refresh(); });
    const double refreshFloor = measure(runs, [&] { floor.run(people); });
    char label[128];
    std::snprintf(label, sizeof label, "DataSource refresh, %d people by surname, name", ds.recordCount());
    report(label, refresh, refreshFloor, "<= 1.5 x floor");

    // 2. A prefix search on the surname.
    const QString search = QStringLiteral("SELECT * FROM [tblAnagrafiche] WHERE [sCognomeRS] LIKE '") + fnSqlLike(QStringLiteral("Ros")) +
                           QStringLiteral("*' ORDER BY [sCognomeRS], [sNome]");
    DataSource found;
    found.setConnection(r.connection);
    found.setRecordSource(search);
    const double like = measure(runs, [&] { found.refresh(); });
    const double likeFloor = measure(runs, [&] { floor.run(search); });
    std::snprintf(label, sizeof label, "LIKE prefix search on surname (%d rows)", found.recordCount());
    report(label, like, likeFloor, "< 20 ms");

    // 3. The next key of the 300,000-line table, without a gap and with one near the end.
    qint32 key = 0;
    const double nextKey = measure(runs, [&] { key = fnNextKey(c, QStringLiteral("tblRighe")); });
    const double nextKeyFloor = measure(runs, [&] { floor.run(QStringLiteral("SELECT MAX([IDRiga]) + 1 FROM [tblRighe]")); });
    std::snprintf(label, sizeof label, "fnNextKey on tblRighe, no gap (key %d)", key);
    report(label, nextKey, nextKeyFloor, "< 1 ms");
    double gap = 0;
    {
        Transaction tx(c);
        c.execute(QStringLiteral("DELETE FROM [tblRighe] WHERE [IDRiga] = 299990"));
        gap = measure(runs, [&] { key = fnNextKey(c, QStringLiteral("tblRighe")); });
    } // rolled back
    const double gapFloor = measure(runs, [&] {
        floor.run(QStringLiteral("SELECT [IDRiga] FROM [tblRighe] WHERE [IDRiga] >= 1 ORDER BY [IDRiga]"));
    });
    std::snprintf(label, sizeof label, "fnNextKey on tblRighe, gap near the end (key %d)", key);
    report(label, gap, gapFloor, "(floor: one ordered key scan)");

    // 4. The cash book's sums over a year.
    const QString sums = QStringLiteral("SELECT SUM([dDare]) AS [dTotaleDare], SUM([dAvere]) AS [dTotaleAvere] "
                                        "FROM [tblMovimentiCassa] WHERE YEAR([dtData]) = 2024");
    double total = 0;
    const double sum = measure(runs, [&] { total = c.scalar(sums).toDouble(); });
    const double sumFloor = measure(runs, [&] { floor.run(sums); });
    std::snprintf(label, sizeof label, "cash book SUM over 2024 (%.2f)", total);
    report(label, sum, sumFloor, "< 20 ms");
    return 0;
}
