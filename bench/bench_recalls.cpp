// The recalls due in a large practice: 20,000 patients, five years of appointments (about 200,000) and a
// hygiene recall for each patient, in the large archive. Measured beside the floor of the same SQL
// stepped through the C API on a handle opened as the program opens the archive (every column of every
// row read, nothing copied):
//   - the recalls due next month, and the same with those overdue: the store's list (the query, the
//     collaborators' names, the rows copied into the list's values);
//
//     bench_recalls [--scale N] [--runs R] [folder]
//
// The archive is generated once per scale in folder/scaleN (default folder: /tmp/clinora-bench-recalls);
// its appointments and recalls are then replaced by the bench's own, once.

#include "LargeArchive.h"

#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/SqlCipherConnection.h"
#include "archive/Transaction.h"
#include "base/AppSettings.h"
#include "recalls/RecallStore.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "FloorHandle.h"

namespace {

int g_runs = 21;
constexpr int Collaborators = 20;
constexpr int VisitsPerPatient = 10; // over five years
const QDate Today(2026, 11, 18);

// The same engine SQL stepped on a raw handle, its parameters bound as the texts the archive holds.
long floorRun(sqlite3 *db, const QString &engineSql, const QStringList &texts)
{
    const QByteArray sql = engineSql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return -1;
    std::vector<QByteArray> bound;
    bound.reserve(texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        bound.push_back(texts[i].toUtf8());
        sqlite3_bind_text(stmt, i + 1, bound.back().constData(), int(bound.back().size()), SQLITE_STATIC);
    }
    const long rows = bench::readAllRows(stmt);
    sqlite3_finalize(stmt);
    return rows;
}

// 20 collaborators; every patient ten appointments over the five years before today (the latest hygiene
// one of kind 1) and one or two after it; a hygiene recall per patient, as the agenda's saves leave it.
bool fill(Connection &c)
{
    const int plans = c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblRichiami]")).toInt();
    if (plans > 10000)
        return true;
    std::printf("filling: %d collaborators, %d visits a patient over five years, a hygiene recall each\n", Collaborators,
                VisitsPerPatient);
    std::fflush(stdout);
    Transaction tx(c);
    ResultSet rs;
    if (!c.query(QStringLiteral("SELECT [IDAnagrafica] FROM [tblAnagrafiche] ORDER BY [IDAnagrafica]"), rs) || rs.rows.size() < 1000)
        return false;
    QVector<int> collaborators;
    bool ok = c.execute(QStringLiteral("UPDATE [tblAnagrafiche] SET [IDCategoria] = 1"))
              && c.execute(QStringLiteral("DELETE FROM [tblAppuntamenti]")) && c.execute(QStringLiteral("DELETE FROM [tblRichiami]"));
    for (int i = 0; ok && i < Collaborators; ++i) {
        collaborators << rs.rows[i].value(0).toInt();
        ok = c.execute(QStringLiteral("UPDATE [tblAnagrafiche] SET [IDCategoria] = 4 WHERE [IDAnagrafica] = ?"), {collaborators.last()});
    }
    QRandomGenerator random(20261118);
    int key = 0;
    int plan = 0;
    for (int r = Collaborators; ok && r < rs.rows.size(); ++r) {
        const int patient = rs.rows[r].value(0).toInt();
        const int collaborator = collaborators.at(int(random.bounded(Collaborators)));
        QDate last;
        for (int v = 0; ok && v < VisitsPerPatient + 2; ++v) {
            const bool future = v >= VisitsPerPatient;
            if (future && random.bounded(2))
                continue;
            const QDate day = future ? Today.addDays(1 + int(random.bounded(120))) : Today.addDays(-1 - int(random.bounded(5 * 365)));
            const bool hygiene = !future && random.bounded(3) == 0;
            if (hygiene && (!last.isValid() || day > last))
                last = day;
            const QString time = QStringLiteral("%1.%2").arg(8 + int(random.bounded(10)), 2, 10, QLatin1Char('0')).arg(random.bounded(2) ? 30 : 0, 2, 10, QLatin1Char('0'));
            ok = c.execute(QStringLiteral("INSERT INTO [tblAppuntamenti] ([IDAppuntamento], [IDUtente], [IDPaziente], [dtData], [sOra], "
                                          "[IDTipoRichiamo], [bPromemoriaInviato], [sEsitoPromemoria]) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                           {++key, collaborator, patient, day, time, hygiene ? 1 : 0, false, QString()});
        }
        if (!last.isValid())
            last = Today.addDays(-1 - int(random.bounded(365)));
        ok = ok && c.execute(QStringLiteral("INSERT INTO [tblRichiami] ([IDRichiamo], [IDPaziente], [IDTipoRichiamo], [IDUtente], "
                                            "[dtUltimo], [dtProssimo], [sNoteContatto]) VALUES (?, ?, 1, ?, ?, ?, ?)"),
                             {++plan, patient, collaborator, last, last.addMonths(6), QString()});
        if (plan % 5000 == 0) {
            std::printf("  %d patients\n", plan);
            std::fflush(stdout);
        }
    }
    ok = ok && tx.commit();
    c.execute(QStringLiteral("ANALYZE"));
    std::printf("  %d appointments, %d recalls\n", key, plan);
    return ok;
}

void line(const QString &what, double median, double floor, int rows)
{
    std::printf("%-58s median %8.3f ms   floor %8.3f ms   ratio %5.2f   %5d rows   goal < 100 ms\n", qPrintable(what), median,
                floor, floor > 0 ? median / floor : 0.0, rows);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bench::BenchSetup setup;
    if (!bench::prepareBench(app.arguments(), QStringLiteral("/tmp/clinora-bench-recalls"), g_runs, 5, &setup))
        return 1;
    g_runs = setup.runs;
    fnUpdateSchema();
    const archive::OpenResult r = archive::openArchive();
    if (!r.connection || !fill(*r.connection)) {
        std::fprintf(stderr, "cannot prepare %s: %s\n", qPrintable(setup.file),
                     qPrintable(r.connection ? r.connection->lastErrorText() : r.errorText));
        return 1;
    }
    auto &c = static_cast<SqlCipherConnection &>(*r.connection);
    sqlite3 *floorDb = bench::openFloorHandle(setup.file, setup.password);
    std::printf("%d patients, %d appointments, %d recalls\n",
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAnagrafiche] WHERE [IDCategoria] = 1")).toInt(),
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblAppuntamenti]")).toInt(),
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblRichiami]")).toInt());

    for (bool overdue : {false, true}) {
        recalls::DueFilter filter;
        filter.today = Today;
        filter.from = QDate(2026, 12, 1);
        filter.to = QDate(2026, 12, 31);
        filter.overdue = overdue;
        QVariantList params;
        const QString engine = c.engineSql(recalls::RecallStore::dueListSql(filter, params));
        QStringList texts;
        for (const QVariant &p : std::as_const(params))
            texts << (p.typeId() == QMetaType::QDate ? p.toDate().toString(Qt::ISODate) : p.toString());
        QList<recalls::DueRecall> due;
        recalls::RecallStore::dueList(c, filter, due);
        const double floor = bench::medianMs(g_runs, [&] { floorRun(floorDb, engine, texts); });
        const double list = bench::medianMs(g_runs, [&] { recalls::RecallStore::dueList(c, filter, due); });
        line(overdue ? QStringLiteral("the recalls due in December and those overdue")
                     : QStringLiteral("the recalls due in December"),
             list, floor, int(due.size()));
    }
    sqlite3_close(floorDb);
    return 0;
}
