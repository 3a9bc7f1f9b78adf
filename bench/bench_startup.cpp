// The start-up's archive check on a large practice: the open alone (key derivation and the first read)
// beside the whole check (open, the practice's tables, the engine's quick integrity check), each from a
// closed archive, as at every start.
//
//     bench_startup [--scale N] [--runs R] [folder]
//
// The archive is generated once per scale in folder/scaleN (default folder: /tmp/clinora-bench-startup).

#include "LargeArchive.h"

#include "app/startup/ArchiveCheck.h"
#include "archive/Archive.h"
#include "base/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The median of `runs` runs, in milliseconds.
double measure(int runs, const std::function<bool()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        archive::closeAll();
        QElapsedTimer t;
        t.start();
        if (!work())
            return -1;
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int scale = 1;
    int runs = 11;
    QString base = QStringLiteral("/tmp/clinora-bench-startup");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--scale") && i + 1 < args.size())
            scale = qMax(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = qMax(1, args[++i].toInt());
        else
            base = args[i];
    }
    const QString folder = base + QStringLiteral("/scale%1").arg(scale);
    QDir().mkpath(folder + QStringLiteral("/Data"));
    fnLoadPreferences(folder);
    const QString file = AppSettings.DatabaseFile;
    const QString password = AppSettings.archivePassword();
    if (!QFileInfo::exists(file)) {
        std::printf("Generating %s (scale %d) ...\n", qPrintable(file), scale);
        std::fflush(stdout);
        QString error;
        if (!bench::generateLargeArchive(file, password, QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Data/comuni.json"),
                                         bench::LargeArchiveSize::scaled(scale), &error)) {
            std::fprintf(stderr, "generation failed: %s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("scale %d, %d runs per figure, archive %.0f MB\n", scale, runs, double(QFileInfo(file).size()) / 1e6);
    const double open = measure(runs, [&] { return archive::open(file, password).connection != nullptr; });
    const double check = measure(runs, [&] { return app::checkArchive(file, password).state == app::ArchiveState::Ready; });
    std::printf("open alone:            median %8.1f ms\n", open);
    std::printf("whole start-up check:  median %8.1f ms  (%.1f x the open)\n", check, open > 0 ? check / open : 0.0);
    return open < 0 || check < 0 ? 1 : 0;
}
