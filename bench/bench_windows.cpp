// Every window of the menus opened as a user opens it: through the window manager inside the shown main
// window, then painted (the main window repainted at once, the opened window with it). Each figure is the
// median of R openings after a first one, beside its floor: the SELECTs that first opening ran, recorded
// from the program's connection with their values, stepped on a handle opened with the program's flags and
// cache, each statement prepared once and every column of every row read. Then:
//
//   - the chart search listing every chart (the patient left empty), goal < 200 ms at 5x;
//   - the today panel with 2,000 collaborators, each with three appointments that day, goal < 20 ms.
//
// Run it on a display with a window manager (Xvfb and openbox), not offscreen:
//
//     bench_windows [--scale N] [--runs R] [--only WINDOW] [--sql] [folder]
//
// --only measures that window alone (its name, as frmCartellaClinica) and skips the rest; --sql prints
// every SELECT of an opening with its own floor, the costliest first.
// The archive is generated once per scale in folder/scaleN (default folder: /tmp/clinora-bench-windows);
// 30,000 charts and the collaborators are added to it the first time.

#include "LargeArchive.h"

#include "app/login/CurrentUser.h"
#include "app/mainwindow/AppWindows.h"
#include "app/mainwindow/Commands.h"
#include "app/mainwindow/mdiMain.h"
#include "app/today/ui/frmLeft.h"
#include "archive/SqlCipherConnection.h"
#include "archive/Transaction.h"
#include "base/AppSettings.h"
#include "clinical/chart/ui/frmCercaCartelleCliniche.h"
#include "core/testing/FixedClock.h"
#include "ui/testing/ScriptedMessageService.h"
#include <QMdiArea>
#include "ui/WindowManager.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "FloorHandle.h"

namespace {

constexpr int Charts = 30000;
constexpr int Collaborators = 2000;
const QDate PanelDay(2031, 6, 2); // a day the generated appointments never fall on

// The SELECTs the program's connection runs while recording, with their bound values written in.
struct Recorder
{
    bool on = false;
    QStringList selects;

    static int trace(unsigned, void *context, void *statement, void *)
    {
        auto *self = static_cast<Recorder *>(context);
        if (!self->on)
            return 0;
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
        if (!sql)
            return 0;
        const QString text = QString::fromUtf8(sql).trimmed();
        sqlite3_free(sql);
        if (text.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
            || text.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive))
            self->selects << text;
        return 0;
    }
};

struct Floor : bench::PreparedFloor
{
    using PreparedFloor::PreparedFloor;

    // Each statement's own floor (median of `runs`), the costliest first, printed under the window's line.
    void printEach(const QStringList &selects, int runs)
    {
        std::vector<std::pair<double, QString>> each;
        for (const QString &sql : selects)
            each.emplace_back(bench::medianMs(runs, [&] { run({sql}); }), sql);
        std::sort(each.begin(), each.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (const auto &[ms, sql] : each)
            std::printf("    %7.2f ms  %s\n", ms, qPrintable(sql.left(160)));
    }

    long run(const QStringList &selects)
    {
        long rows = 0;
        for (const QString &sql : selects) {
            sqlite3_stmt *stmt = statement(sql);
            if (!stmt) {
                std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
                continue;
            }
            rows += bench::readAllRows(stmt);
            sqlite3_reset(stmt);
        }
        return rows;
    }
};

void report(const QString &what, double value, double floor, int statements, const char *goal = "")
{
    std::printf("%-44s median %8.1f ms   SQL floor %7.1f ms (%3d SELECTs)   above floor %7.1f ms   %s\n",
                qPrintable(what), value, floor, statements, value - floor, goal);
    std::fflush(stdout);
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Charts for the chart window and its search, and the collaborators of the today panel, once.
bool addRows(Connection &c)
{
    const bool charts = c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblCartelleCliniche]")).toInt() > 0;
    const bool collaborators = c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAppuntamenti] WHERE [dtData] = ?"), {PanelDay}).toInt() > 0;
    if (charts && collaborators)
        return true;
    Transaction tx(c);
    bool ok = tx.isActive();
    const int people = c.scalar(QStringLiteral("SELECT MAX([IDAnagrafica]) FROM [tblAnagrafiche]")).toInt();
    if (!charts) {
        const QString chart = QStringLiteral("INSERT INTO [tblCartelleCliniche] ([IDCartellaClinica], [IDPaziente], [dtData], "
                                             "[sCodiceInterno]) VALUES (?, ?, ?, ?)");
        for (int i = 1; ok && i <= Charts; ++i)
            ok = c.execute(chart, {i, 1 + i % people, QDate(2020, 1, 1).addDays(i % 2000), QStringLiteral("C%1").arg(i)});
    }
    if (!collaborators) {
        const int firstKey = people + 1;
        int appointment = c.scalar(QStringLiteral("SELECT MAX([IDAppuntamento]) FROM [tblAppuntamenti]")).toInt();
        for (int i = 0; ok && i < Collaborators; ++i) {
            ok = c.execute(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome]) "
                                          "VALUES (?, 4, ?, ?)"),
                           {firstKey + i, QStringLiteral("Collaboratore %1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Dott.")});
            for (int a = 0; ok && a < 3; ++a)
                ok = c.execute(QStringLiteral("INSERT INTO [tblAppuntamenti] ([IDAppuntamento], [IDUtente], [IDPaziente], "
                                              "[dtData], [sOra]) VALUES (?, ?, ?, ?, ?)"),
                               {++appointment, firstKey + i, 1 + (i * 3 + a) % people, PanelDay,
                                QStringLiteral("%1.00").arg(9 + a, 2, 10, QLatin1Char('0'))});
        }
    }
    ok = ok && tx.commit();
    c.execute(QStringLiteral("ANALYZE"));
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList arguments = app.arguments();
    QString only;
    const bool eachSelect = arguments.removeAll(QStringLiteral("--sql")) > 0;
    if (const int at = int(arguments.indexOf(QStringLiteral("--only"))); at > 0 && at + 1 < arguments.size()) {
        only = arguments[at + 1];
        arguments.remove(at, 2);
    }
    bench::BenchSetup setup;
    if (!bench::prepareBench(arguments, QStringLiteral("/tmp/clinora-bench-windows"), 5, 3, &setup))
        return 1;
    const ConnectionPtr connection = bench::openBenchArchive(setup);
    if (!connection)
        return 1;
    auto &c = static_cast<SqlCipherConnection &>(*connection);
    if (!addRows(c)) {
        std::fprintf(stderr, "rows: %s\n", qPrintable(c.lastErrorText()));
        return 1;
    }
    const QString images = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Images/");
    AppSettings.ImagesPath = images;
    AppSettings.IconsPath = images + QLatin1String("Icons/");
    CurrentUser.LoggedIn = true;
    CurrentUser.IDAzienda = 1;
    CurrentUser.Username = QStringLiteral("BENCH");

    Recorder recorder;
    sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, &Recorder::trace, &recorder);
    Floor floor(setup.file, setup.password);
    ui::ScriptedMessageService boxes;
    boxes.setResponder([](const ui::MessageRequest &) { return int(ui::AnswerNo); });
    volatile long sink = 0;

    WindowManager &windows = WindowManager::instance();
    app::registerWindows(windows);
    mdiMain main;
    main.fnInit();
    main.resize(1280, 1000);
    main.show();
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }

    // One opening of the window: the time to painted, the window unloaded afterwards (untimed).
    const auto openOnce = [&](const app::CommandDef &def) -> double {
        QElapsedTimer t;
        double elapsed = -1;
        if (def.kind == app::CommandKind::Dialog) {
            // Polled until the dialog is up and modal (its start may run the event loop before).
            QTimer poll;
            poll.setInterval(0);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                QWidget *modal = QApplication::activeModalWidget();
                if (!modal || !modal->isVisible())
                    return;
                poll.stop();
                modal->repaint();
                elapsed = double(t.nsecsElapsed()) / 1e6;
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            });
            poll.start();
            t.start();
            windows.fnOpenForm(def.window, true);
        } else {
            t.start();
            QWidget *window = windows.fnOpenForm(def.window);
            main.repaint();
            elapsed = double(t.nsecsElapsed()) / 1e6;
            if (window)
                windows.fnUnloadForm(window);
        }
        settle();
        return elapsed;
    };

    std::printf("\n-- windows of the menus, opened in the main window and painted --\n");
    for (const app::CommandDef &def : app::commandDefs()) {
        if ((def.kind != app::CommandKind::Document && def.kind != app::CommandKind::Dialog)
            || !windows.isRegistered(def.window) || (!only.isEmpty() && def.window != only))
            continue;
        recorder.selects.clear();
        recorder.on = true;
        openOnce(def);
        recorder.on = false;
        const QStringList selects = recorder.selects;
        std::vector<double> times;
        for (int i = 0; i < setup.runs; ++i)
            times.push_back(openOnce(def));
        const double floorMs = bench::medianMs(setup.runs, [&] { sink = sink + floor.run(selects); });
        report(def.window, bench::median(times), floorMs, int(selects.size()), def.kind == app::CommandKind::Dialog ? "(dialog)" : "");
        if (eachSelect)
            floor.printEach(selects, setup.runs);
    }

    if (!only.isEmpty() && only != QLatin1String("frmCercaCartelleCliniche") && only != QLatin1String("frmLeft"))
        return int(sink & 0);
    std::printf("\n-- the chart search listing every chart --\n");
    if (only.isEmpty() || only == QLatin1String("frmCercaCartelleCliniche")) {
        frmCercaCartelleCliniche search(&main);
        search.fnInit();
        search.show();
        settle();
        recorder.selects.clear();
        recorder.on = true;
        search.fnListCharts(0);
        recorder.on = false;
        const QStringList selects = recorder.selects;
        auto *list = search.findChild<QTreeWidget *>(QStringLiteral("lvwMain"));
        const double listing = bench::medianMs(setup.runs, [&] {
            search.fnListCharts(0);
            search.repaint();
        });
        const double floorMs = bench::medianMs(setup.runs, [&] { sink = sink + floor.run(selects); });
        report(QStringLiteral("frmCercaCartelleCliniche, %1 charts").arg(list->topLevelItemCount()), listing, floorMs,
               int(selects.size()), "goal < 200 ms at 5x");
    }

    std::printf("\n-- the today panel with %d collaborators --\n", Collaborators);
    if (only.isEmpty() || only == QLatin1String("frmLeft")) {
        core::testing::FixedClock clock(QDateTime(PanelDay, QTime(8, 0)));
        frmLeft *panel = main.todayPanel();
        recorder.selects.clear();
        recorder.on = true;
        panel->fnRefresh();
        recorder.on = false;
        const QStringList selects = recorder.selects;
        const double refresh = bench::medianMs(setup.runs, [&] {
            panel->fnRefresh();
            main.repaint();
        });
        const double floorMs = bench::medianMs(setup.runs, [&] { sink = sink + floor.run(selects); });
        auto *tree = panel->findChild<QTreeWidget *>();
        report(QStringLiteral("frmLeft, %1 nodes").arg(tree ? tree->topLevelItemCount() : 0), refresh, floorMs,
               int(selects.size()), "goal < 20 ms");
    }
    sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr);
    return int(sink & 0);
}
