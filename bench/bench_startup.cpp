// The start-up's archive checks on a large practice, each from a closed archive, as at every start:
//   - the open alone (key derivation and the first read);
//   - the checks that cost no more than the open (file, open, the practice's tables): what stood
//     between the program's start and the login window before the integrity check existed;
//   - the old order: those checks and the engine's quick integrity check, all before the login window;
//   - the start-up's order: those checks, then the integrity check started in its worker thread; the
//     login window can show at once. Beside it, when the check's verdict is there (background), and the
//     login's read of the accounts while the check runs.
// The figures run in turns, so the machine's load falls on every one of them.
//
//     bench_startup [--scale N] [--runs R] [folder]
//
// The archive is generated once per scale in folder/scaleN (default folder: /tmp/clinora-bench-startup).

#include "LargeArchive.h"

#include "app/startup/ArchiveCheck.h"
#include "app/startup/IntegrityCheck.h"
#include "archive/Archive.h"
#include "base/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? -1 : times[times.size() / 2];
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// What the login window reads: the accounts with that user name.
bool readAccounts()
{
    const archive::OpenResult db = archive::openArchive(OpenMode::ReadOnly);
    ResultSet rows;
    return db.connection
           && db.connection->query(QStringLiteral("SELECT [IDAzienda], [sUsername], [sPassword] FROM [tblAzienda] "
                                                  "WHERE [sUsername] = ?"),
                                   rows, {QStringLiteral("DEMO")});
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bench::BenchSetup setup;
    if (!bench::prepareBench(app.arguments(), QStringLiteral("/tmp/clinora-bench-startup"), 11, 1, &setup))
        return 1;
    const int runs = setup.runs;
    const QString file = setup.file;
    const QString password = setup.password;

    std::vector<double> open, cheap, oldOrder, toLogin, verdict, accountsAlone, accountsDuringCheck;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;

        archive::closeAll();
        t.start();
        if (!archive::open(file, password).connection)
            return 1;
        open.push_back(msSince(t));

        archive::closeAll();
        t.start();
        if (app::checkArchiveFile(file, password).state != app::ArchiveState::Ready)
            return 1;
        cheap.push_back(msSince(t));
        t.start();
        if (!readAccounts())
            return 1;
        accountsAlone.push_back(msSince(t));

        archive::closeAll();
        t.start();
        if (app::checkArchive(file, password).state != app::ArchiveState::Ready)
            return 1;
        oldOrder.push_back(msSince(t));

        archive::closeAll();
        t.start();
        if (app::checkArchiveFile(file, password).state != app::ArchiveState::Ready)
            return 1;
        app::IntegrityCheck check;
        check.start(archive::practiceSettings());
        toLogin.push_back(msSince(t));
        QElapsedTimer read;
        read.start();
        if (!readAccounts())
            return 1;
        accountsDuringCheck.push_back(msSince(read));
        if (check.wait().state != app::ArchiveState::Ready)
            return 1;
        verdict.push_back(msSince(t));
    }
    archive::closeAll();

    const double o = median(open), c = median(cheap), old = median(oldOrder), login = median(toLogin);
    std::printf("open alone:                                 median %8.1f ms\n", o);
    std::printf("checks without the integrity check:         median %8.1f ms\n", c);
    std::printf("to the login window, check before it (old): median %8.1f ms  (%.1f x the open)\n", old, o > 0 ? old / o : 0.0);
    std::printf("to the login window, check in background:   median %8.1f ms  (%.2f x the checks without it, %.1f%% of the old)\n",
                login, c > 0 ? login / c : 0.0, old > 0 ? 100.0 * login / old : 0.0);
    std::printf("  the background check's verdict after:     median %8.1f ms\n", median(verdict));
    std::printf("login's read of the accounts, alone:        median %8.3f ms\n", median(accountsAlone));
    std::printf("login's read of the accounts, during check: median %8.3f ms\n", median(accountsDuringCheck));
    return 0;
}
