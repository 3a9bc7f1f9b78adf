// The copy of a large practice's archive into an empty database: to a file of the embedded engine, and
// to a throwaway PostgreSQL cluster on this machine when the build has the server engine. Every run
// copies into a fresh database and must end with every table's rows and sums equal on both sides.
//
//     bench_copy [--scale N] [--runs R] [folder]
//
// The archive is generated once per scale in folder/scaleN (default folder: /tmp/clinora-bench).

#include "LargeArchive.h"

#include "app/startup/ArchiveCopy.h"
#include "archive/Archive.h"

#ifdef CLINORA_HAVE_SERVER_ENGINE
#include "PgCluster.h"
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"

namespace {

// One copy into the empty database `target`; its time in seconds, or a negative value on failure.
double copyOnce(const archive::ConnectionSettings &source, const archive::ConnectionSettings &target, qint64 *rows)
{
    const ConnectionPtr from = archive::createConnection(source);
    const ConnectionPtr to = archive::createConnection(target);
    if (!from->open(source, OpenMode::ReadOnly) || !to || !to->open(target, OpenMode::Create)) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(to ? to->lastErrorText() : from->lastErrorText()));
        return -1;
    }
    QElapsedTimer t;
    t.start();
    const app::CopyResult result = app::ArchiveCopy(*from, *to).run();
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    if (!result.ok) {
        std::fprintf(stderr, "copy failed: %s\n", qPrintable(result.errorText));
        return -1;
    }
    *rows = 0;
    for (const app::TableTally &tally : result.tables) {
        if (!tally.matches()) {
            std::fprintf(stderr, "tally differs: %s\n", qPrintable(tally.table));
            return -1;
        }
        *rows += tally.targetRows;
    }
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bench::BenchSetup setup;
    if (!bench::prepareBench(app.arguments(), QStringLiteral("/tmp/clinora-bench"), 3, 1, &setup))
        return 1;
    const archive::ConnectionSettings source = archive::ConnectionSettings::forFile(setup.file, setup.password);

    struct Engine
    {
        const char *name;
        std::vector<double> times;
        qint64 rows = 0;
    };
    std::vector<Engine> engines{{"sqlcipher", {}, 0}};
#ifdef CLINORA_HAVE_SERVER_ENGINE
    engines.push_back({"postgresql", {}, 0});
    if (!PgCluster::instance().isRunning()) {
        std::fprintf(stderr, "test cluster not started: %s\n", qPrintable(PgCluster::instance().errorText()));
        return 1;
    }
#endif
    for (int run = 0; run < setup.runs; ++run) {
        for (Engine &engine : engines) {
            QTemporaryDir dir;
            archive::ConnectionSettings target = archive::ConnectionSettings::forFile(dir.filePath(QStringLiteral("copy.db")), setup.password);
#ifdef CLINORA_HAVE_SERVER_ENGINE
            if (QLatin1String(engine.name) == QLatin1String(archive::ConnectionSettings::PostgreSql))
                target = PgCluster::instance().createDatabase(QStringLiteral("bench_copy"));
#endif
            const double seconds = copyOnce(source, target, &engine.rows);
            if (seconds < 0)
                return 1;
            engine.times.push_back(seconds);
            std::printf("  run %d to %s: %.2f s\n", run + 1, engine.name, seconds);
            std::fflush(stdout);
        }
    }
    for (const Engine &engine : engines)
        std::printf("copy of the archive to %s: median %.2f s over %d runs, %lld rows, every count and sum equal (goal: under 60 s)\n",
                    engine.name, bench::median(engine.times), int(engine.times.size()), static_cast<long long>(engine.rows));
    archive::closeAll();
    return 0;
}
