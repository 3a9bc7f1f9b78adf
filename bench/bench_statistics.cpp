// The statistics of a large practice: a year's twelve monthly sums per side (all movements, and one
// collaborator's) beside the same query's floor, stepped through the C API on a handle opened with the
// program's flags and cache; and changing the chart kind in the window, drawn, for every kind.
//
//     bench_statistics [--scale N] [--runs R] [folder]
//
// Scale 1 is the large practice (300,000 cash movements over eight years), scale 5 five times that. The
// archive is generated once per scale in folder/scaleN (default folder: /tmp/clinora-bench-keys, shared
// with bench_cashbook and bench_recordset). The 2D kinds are drawn on any platform (offscreen too); the
// 3D kinds only where OpenGL is available (run it under xvfb-run with QT_QPA_PLATFORM=xcb), each drawn
// into a picture of the window's size.

#include "LargeArchive.h"

#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/SqlCipherConnection.h"
#include "statistics/ChartKinds.h"
#include "statistics/YearTotals.h"
#include "statistics/ui/Chart3DView.h"
#include "statistics/ui/frmStatistiche.h"

#include <QtDataVisualization/QAbstract3DGraph>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "FloorHandle.h"

namespace {

int g_runs = 9;

double measure(const std::function<void()> &work, int runs = g_runs)
{
    return bench::medianMs(runs, work);
}

long step(sqlite3 *db, const QString &engineSql)
{
    const QByteArray sql = engineSql.toUtf8();
    static QHash<QByteArray, sqlite3_stmt *> statements;
    sqlite3_stmt *stmt = statements.value(sql);
    if (!stmt) {
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return -1;
        statements.insert(sql, stmt);
    }
    long rows = 0;
    volatile double sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < 3; ++c)
            sink = sink + sqlite3_column_double(stmt, c);
        ++rows;
    }
    sqlite3_reset(stmt);
    return rows;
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
    sqlite3 *floor = bench::openFloorHandle(setup.file, setup.password);
    const double goal = setup.scale >= 5 ? 50 : 20;

    // The generated collaborators are the people with key 50.
    for (const qint32 collaborator : {0, 50}) {
        const QString sql = statistics::YearTotals::sql(2024, collaborator);
        statistics::YearTotals::read(c, 2024, collaborator); // warm the cache for both
        step(floor, c.engineSql(sql));
        const double bare = measure([&] { step(floor, c.engineSql(sql)); });
        qint64 cents = 0;
        const double totals = measure([&] {
            const auto t = statistics::YearTotals::read(c, 2024, collaborator);
            cents = t.creditCents(6);
        });
        std::printf("%-64s median %9.3f ms   floor %9.3f ms   ratio %6.2f   goal < %.0f ms\n",
                    qPrintable(QStringLiteral("a year's twelve sums per side, %1").arg(collaborator ? "one collaborator" : "every movement")),
                    totals, bare, totals / bare, goal);
    }
    sqlite3_close(floor);

    // Changing the kind in the window, drawn.
    frmStatistiche window;
    window.resize(1280, 800);
    window.fnInit();
    auto *kinds = window.findChild<QComboBox *>(QStringLiteral("cmbGrafico"));
    auto *years = window.findChild<QComboBox *>(QStringLiteral("cmbAnno"));
    years->setCurrentIndex(years->findData(2024));
    window.fnDraw();
    window.show();
    app.processEvents();
    const bool gl = statistics::Chart3DView::openGlAvailable();
    for (const statistics::ChartKindEntry &e : statistics::chartKinds()) {
        if (e.is3D && !gl)
            continue;
        auto change = [&] {
            kinds->setCurrentIndex(kinds->findData(1)); // from the bars back to the kind
            window.fnSetChartType();
            kinds->setCurrentIndex(kinds->findData(e.code));
            QElapsedTimer t;
            t.start();
            window.fnSetChartType();
            if (e.is3D)
                window.view3D()->graph()->renderToImage(0, window.view3D()->size());
            else
                window.repaint();
            return double(t.nsecsElapsed()) / 1e6;
        };
        std::vector<double> times;
        for (int i = 0; i < g_runs; ++i)
            times.push_back(change());
        std::sort(times.begin(), times.end());
        std::printf("%-64s median %9.3f ms   goal < 100 ms\n",
                    qPrintable(QStringLiteral("changing the chart to %1 (%2)").arg(e.key, QGuiApplication::platformName())),
                    times[times.size() / 2]);
    }
    std::fflush(stdout);
    return 0;
}
