// The agenda of a large practice: 20 collaborators and five years of appointments (about 100,000) in the
// large archive. Measured, each beside the floor of the same SQL stepped through the C API on a handle
// opened as the program opens the archive (every column of every row read, nothing copied):
//   - loading a collaborator's day: the record set of the day, and the agenda window's whole day load
//     (the record set, the day list, the row shown);
//   - the today panel: its read of today's practitioners and appointments, and its whole rebuild.
//
//     bench_agenda [--scale N] [--runs R] [folder]
//
// The archive is generated once per scale in folder/scaleN (default folder: /tmp/clinora-bench-agenda);
// its appointments are then replaced by the agenda's own five years, once.

#include "LargeArchive.h"

#include "agenda/AppointmentStore.h"
#include "agenda/ui/frmAgendaAppuntamenti.h"
#include "app/today/TodayAppointments.h"
#include "app/today/ui/frmLeft.h"
#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "archive/SqlCipherConnection.h"
#include "base/AppSettings.h"
#include "core/testing/FixedClock.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "FloorHandle.h"

namespace {

int g_runs = 21;
constexpr int Collaborators = 20;
constexpr int Years = 5;
const QDate LastDay(2026, 12, 31);

double measure(const std::function<void()> &work)
{
    return bench::medianMs(g_runs, work);
}

// The same engine SQL stepped on a raw handle, with its bound texts.
struct Floor
{
    sqlite3 *db = nullptr;
    Floor(const QString &file, const QString &password) : db(bench::openFloorHandle(file, password)) {}
    ~Floor() { sqlite3_close(db); }
    long run(const QString &engineSql, const QStringList &texts = {})
    {
        const QByteArray sql = engineSql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return -1;
        std::vector<QByteArray> bound;
        for (int i = 0; i < texts.size(); ++i) {
            bound.push_back(texts[i].toUtf8());
            sqlite3_bind_text(stmt, i + 1, bound.back().constData(), int(bound.back().size()), SQLITE_STATIC);
        }
        const long rows = bench::readAllRows(stmt);
        sqlite3_finalize(stmt);
        return rows;
    }
};

// 20 collaborators (the first people of category 4; the others become patients) and, on the working days
// of five years up to LastDay, about four appointments a day each, at distinct times: about 100,000.
bool fillAgenda(Connection &c)
{
    const int collaborators = c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAnagrafiche] WHERE [IDCategoria] = 4")).toInt();
    const int appointments = c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAppuntamenti]")).toInt();
    if (collaborators == Collaborators && appointments > 90000)
        return true;
    std::printf("filling the agenda: %d collaborators, %d years of appointments\n", Collaborators, Years);
    std::fflush(stdout);
    Transaction tx(c);
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT [IDAnagrafica] FROM [tblAnagrafiche] WHERE [IDCategoria] = 4 ORDER BY [IDAnagrafica]"), rs)
        || rs.rows.size() < Collaborators)
        return false;
    QVector<int> keys;
    for (int i = 0; i < Collaborators; ++i)
        keys << rs.rows[i].value(0).toInt();
    bool ok = c.execute(QStringLiteral("UPDATE [tblAnagrafiche] SET [IDCategoria] = 1 WHERE [IDCategoria] = 4 AND [IDAnagrafica] > ?"),
                        {keys.last()});
    // The stored rows are rewritten in place and the rest appended, so the archive's key bookkeeping
    // has nothing to merge.
    const int stored = c.scalar(QStringLiteral("SELECT MAX([IDAppuntamento]) FROM [tblAppuntamenti]")).toInt();
    const int patients = c.scalar(QStringLiteral("SELECT MAX([IDAnagrafica]) FROM [tblAnagrafiche]")).toInt();
    QRandomGenerator random(20261218);
    int key = 0;
    for (QDate day = LastDay.addYears(-Years).addDays(1); ok && day <= LastDay; day = day.addDays(1)) {
        if (day.dayOfWeek() > 5)
            continue;
        for (int collaborator : std::as_const(keys)) {
            const int count = 3 + int(random.bounded(3)); // 3 to 5
            QList<int> taken;
            while (taken.size() < count) {
                const int slot = int(random.bounded(20)); // every half hour from 08.30
                if (!taken.contains(slot))
                    taken << slot;
            }
            for (int slot : std::as_const(taken)) {
                const QString time = QStringLiteral("%1.%2").arg(8 + (slot + 1) / 2, 2, 10, QLatin1Char('0')).arg((slot + 1) % 2 ? 30 : 0, 2, 10, QLatin1Char('0'));
                const QVariantList values{collaborator, 1 + int(random.bounded(patients)), day, time,
                                          slot % 3 ? QString() : QStringLiteral("controllo"), ++key};
                ok = ok && (key <= stored
                                ? c.execute(QStringLiteral("UPDATE [tblAppuntamenti] SET [IDUtente] = ?, [IDPaziente] = ?, "
                                                           "[dtData] = ?, [sOra] = ?, [sNote] = ? WHERE [IDAppuntamento] = ?"),
                                            values)
                                : c.execute(QStringLiteral("INSERT INTO [tblAppuntamenti] ([IDUtente], [IDPaziente], [dtData], "
                                                           "[sOra], [sNote], [IDAppuntamento]) VALUES (?, ?, ?, ?, ?, ?)"),
                                            values));
                if (key % 20000 == 0) {
                    std::printf("  %d\n", key);
                    std::fflush(stdout);
                }
            }
        }
    }
    ok = ok && c.execute(QStringLiteral("DELETE FROM [tblAppuntamenti] WHERE [IDAppuntamento] > ?"), {key});
    ok = ok && tx.commit();
    c.execute(QStringLiteral("ANALYZE"));
    std::printf("  %d appointments\n", key);
    return ok;
}

void line(const QString &what, double median, double floor, const char *goal)
{
    std::printf("%-62s median %8.3f ms   floor %8.3f ms   ratio %6.2f   %s\n", qPrintable(what), median, floor,
                floor > 0 ? median / floor : 0.0, goal);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::BenchSetup setup;
    if (!bench::prepareBench(app.arguments(), QStringLiteral("/tmp/clinora-bench-agenda"), g_runs, 5, &setup))
        return 1;
    g_runs = setup.runs;
    fnUpdateSchema();
    const archive::OpenResult r = archive::openArchive();
    if (!r.connection || !fillAgenda(*r.connection)) {
        std::fprintf(stderr, "cannot prepare %s: %s\n", qPrintable(setup.file),
                     qPrintable(r.connection ? r.connection->lastErrorText() : r.errorText));
        return 1;
    }
    auto &c = static_cast<SqlCipherConnection &>(*r.connection);
    Floor floor(setup.file, setup.password);
    ui::ScriptedMessageService boxes;
    const QDate day(2026, 11, 18); // a Wednesday
    core::FixedClock clock(QDateTime(day, QTime(9, 0)));

    const int collaborator = c.scalar(QStringLiteral("SELECT MIN([IDAnagrafica]) FROM [tblAnagrafiche] WHERE [IDCategoria] = 4")).toInt();
    const QString daySql = agenda::AppointmentStore::daySource(collaborator + 0, day);
    const QString dayEngine = c.engineSql(daySql);
    DataSource ds;
    ds.setConnection(r.connection);
    ds.setRecordSource(daySql);
    ds.refresh();
    floor.run(dayEngine);
    std::printf("%d collaborators, %d appointments; the day %s of collaborator %d holds %d\n",
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAnagrafiche] WHERE [IDCategoria] = 4")).toInt(),
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAppuntamenti]")).toInt(), qPrintable(day.toString(Qt::ISODate)),
                collaborator, ds.recordCount());

    const double dayFloor = measure([&] { floor.run(dayEngine); });
    const double dayRefresh = measure([&] { ds.refresh(); });
    line(QStringLiteral("a collaborator's day: the record set"), dayRefresh, dayFloor, "goal < 20 ms");

    frmAgendaAppuntamenti agendaWindow;
    agendaWindow.resize(1000, 700);
    agendaWindow.fnInit();
    agendaWindow.fnCallFindRecord(c.scalar(QStringLiteral("SELECT MIN([IDAppuntamento]) FROM [tblAppuntamenti] "
                                                          "WHERE [IDUtente] = ? AND [dtData] = ?"),
                                           {collaborator, day}));
    const double dayWindow = measure([&] { agendaWindow.fnLoadDay(); });
    line(QStringLiteral("a collaborator's day: the agenda's whole load (list, row shown)"), dayWindow, dayFloor,
         "goal < 20 ms");
    // For information: opening the window fills the patient list with every patient.
    const double opening = measure([&] { agendaWindow.fnInit(); });
    std::printf("%-62s median %8.3f ms   (%d patients listed)\n", "opening the agenda (both lists, today's day)", opening,
                int(agendaWindow.findChild<QComboBox *>("cmbPaziente")->count()) - 1);

    // The today panel: the practitioners, then the day's appointments with their patients.
    const QString practitioners = c.engineSql(QStringLiteral("SELECT [IDAnagrafica], [sCognomeRS], [sNome] FROM [tblAnagrafiche] "
                                                             "WHERE [IDCategoria] = 4"));
    const QString todays = c.engineSql(QStringLiteral("SELECT [a].[IDAppuntamento], [a].[IDUtente], [a].[sOra], [p].[sCognomeRS], "
                                                      "[p].[sNome] FROM [tblAppuntamenti] AS [a] LEFT JOIN [tblAnagrafiche] AS [p] "
                                                      "ON [p].[IDAnagrafica] = [a].[IDPaziente] WHERE [a].[dtData] = ? "
                                                      "ORDER BY [a].[sOra], [a].[IDAppuntamento]"));
    const QString iso = day.toString(Qt::ISODate);
    QVector<app::TodayPractitioner> today;
    app::readTodayAppointments(c, day, today);
    int listed = 0;
    for (const auto &p : std::as_const(today))
        listed += int(p.appointments.size());
    std::printf("today panel: %d practitioners, %d appointments (floor rows %ld)\n", int(today.size()), listed,
                floor.run(todays, {iso}));
    const double todayFloor = measure([&] {
        floor.run(practitioners);
        floor.run(todays, {iso});
    });
    const double todayRead = measure([&] { app::readTodayAppointments(c, day, today); });
    line(QStringLiteral("today panel: its read"), todayRead, todayFloor, "goal < 20 ms");
    frmLeft panel;
    panel.fnInit();
    const double todayPanel = measure([&] { panel.fnRefresh(); });
    line(QStringLiteral("today panel: the whole rebuild of the tree"), todayPanel, todayFloor, "goal < 20 ms");
    std::fflush(stdout);
    return 0;
}
