// Backing up a large practice's archive (1.1 million rows) and checking the copy, beside `cp` of the same
// file in the same run:
//   - cp: the file copied by the system's cp (what a practice does by hand, of a closed archive);
//   - copy: the engine's online backup into an encrypted file (decrypts and encrypts every page);
//   - check: the copy opened afresh, full integrity check and the rows of every table;
//   - backup: the whole backup as the program makes it (copy, check, description, rename);
//   - the event loop's latency while a backup runs in the background, as the window sees it: a timer of
//     10 ms on the main thread, how late each tick comes (median, 99th percentile, worst).
// The figures run in turns, so the machine's load falls on every one of them.
//
//     bench_backup [--scale N] [--runs R] [folder]
//
// The archive is generated once per scale in folder/scaleN (default folder: /tmp/clinora-bench-backup).

#include "LargeArchive.h"

#include "archive/Archive.h"
#include "archive/FileBackup.h"
#include "backup/BackupRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bench::BenchSetup setup;
    if (!bench::prepareBench(app.arguments(), QStringLiteral("/tmp/clinora-bench-backup"), 5, 1, &setup))
        return 1;
    archive::closeAll();
    const QString file = setup.file;
    const QString password = setup.password;
    // The copies go to the same disk as the archive.
    QTemporaryDir target(QFileInfo(file).absolutePath() + QLatin1String("/backup-XXXXXX"));

    std::vector<double> cp, copy, check, whole, tick;
    qint64 rows = 0;
    for (int i = 0; i < setup.runs; ++i) {
        QElapsedTimer t;
        const QString plainCopy = target.filePath(QStringLiteral("cp.mdb"));
        t.start();
        if (QProcess::execute(QStringLiteral("cp"), {file, plainCopy}) != 0)
            return 1;
        QProcess::execute(QStringLiteral("sync"), {plainCopy});
        cp.push_back(msSince(t));
        QFile::remove(plainCopy);

        const QString encrypted = target.filePath(QStringLiteral("copia.mdb"));
        t.start();
        const archive::FileCopyResult c = archive::copyEncrypted(file, password, encrypted, password);
        if (!c.ok) {
            std::fprintf(stderr, "copy failed: %s\n", qPrintable(c.errorText));
            return 1;
        }
        copy.push_back(msSince(t));
        t.start();
        const archive::FileCheckResult k = archive::checkFile(encrypted, password);
        if (!k.sound() || k.counts != c.counts)
            return 1;
        check.push_back(msSince(t));
        rows = 0;
        for (qint64 n : k.counts)
            rows += n;
        QFile::remove(encrypted);

        backup::BackupJob job;
        job.archiveFile = file;
        job.archiveKey = password;
        job.settings.folder = target.path();
        job.now = QDateTime(QDate(2027, 1, 1).addDays(i), QTime(8, 0));
        // The whole backup in a worker thread, the main thread's timer measuring how late its ticks come.
        QFutureWatcher<backup::BackupOutcome> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcher<backup::BackupOutcome>::finished, &loop, &QEventLoop::quit);
        QElapsedTimer sinceTick;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            tick.push_back(std::max(0.0, msSince(sinceTick) - 10.0));
            sinceTick.start();
        });
        t.start();
        sinceTick.start();
        timer.start();
        watcher.setFuture(QtConcurrent::run([job] { return backup::runBackup(job); }));
        loop.exec();
        timer.stop();
        whole.push_back(msSince(t));
        if (!watcher.result().ok) {
            std::fprintf(stderr, "backup failed: %s\n", qPrintable(watcher.result().message));
            return 1;
        }
    }
    const double size = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    const double c = median(cp);
    std::printf("archive: %.1f MiB, %lld rows\n", size, rows);
    std::printf("cp of the file (+ sync):                    median %8.1f ms\n", c);
    std::printf("encrypted online copy:                      median %8.1f ms  (%.1f x cp)\n", median(copy), c > 0 ? median(copy) / c : 0.0);
    std::printf("check of the copy (integrity + row counts): median %8.1f ms  (%.1f x cp)\n", median(check), c > 0 ? median(check) / c : 0.0);
    std::printf("whole backup (copy, check, rename):         median %8.1f ms  (%.1f x cp)\n", median(whole), c > 0 ? median(whole) / c : 0.0);
    std::printf("event loop during the backup: %zu ticks of 10 ms, late by median %.2f ms, 99th %.2f ms, worst %.2f ms\n",
                tick.size(), median(tick), percentile(tick, 0.99), tick.empty() ? -1.0 : *std::max_element(tick.begin(), tick.end()));
    return 0;
}
