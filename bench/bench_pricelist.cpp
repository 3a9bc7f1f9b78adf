// The price list's look-ups, the under-stock list and the opening of the price-list window on a large
// price list (20,000 items, 100,000 stock movements), each beside its floor: the same engine SQL stepped through the C API on a handle opened
// with the program's flags and cache, every column of every row read.
//
//     bench_pricelist [--runs R] [folder]
//
// The archive is generated once in folder (default /tmp/clinora-bench-pricelist).

#include "base/AppSettings.h"
#include "archive/Archive.h"
#include "archive/ArchiveCreator.h"
#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "archive/SqlCipherConnection.h"
#include "pricelist/ItemLookup.h"
#include "pricelist/ui/frmVociDiListino.h"
#include "warehouse/UnderStock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "FloorHandle.h"

namespace {

// Runs behind each median; --runs can change it, but main keeps it at 5 or more.
int g_runs = 9;
// Also the upper bound for the random items in the movements and in the look-ups, so it has to
// agree with the archive already in the folder.
constexpr int Items = 20000;
constexpr int Movements = 100000;

// The median over the runs of one call of `work`, which does `calls` calls (ms per call).
double measure(int calls, const std::function<void()> &work)
{
    return bench::medianMs(g_runs, work, calls);
}

// Padded to five digits, so item 42 is C00042 and every code up to item 20000 has six characters.
// The prefix look-up in main relies on that fixed length.
QString internalCode(int item) { return QStringLiteral("C%1").arg(item, 5, 10, QLatin1Char('0')); }
// Always 13 characters: item 1 gives 8000000007919. The largest product, 20000 x 7919 =
// 158,380,000, stays far below the modulus, so no two items share a barcode.
QString barcode(int item) { return QStringLiteral("80%1").arg(qint64(item) * 7919 % 100000000000LL, 11, 10, QLatin1Char('0')); }

// Creates the archive and fills it in a single transaction. The flag ok runs through both loops:
// the first refused insert ends them and the commit is skipped.
bool generate(const QString &file, const QString &password)
{
    archive::NewArchive spec;
    spec.file = file;
    spec.archivePassword = password;
    spec.userName = QStringLiteral("demo");
    spec.userPassword = QStringLiteral("SEGRETA");
    QString error;
    if (!archive::createArchive(spec, &error)) {
        std::fprintf(stderr, "create: %s\n", qPrintable(error));
        return false;
    }
    // Takes no path: it opens the file main has passed to configureFiles(), which must be the same
    // one as in spec.
    const archive::OpenResult r = archive::openArchive();
    if (!r.connection)
        return false;
    Connection &c = *r.connection;
    // A fixed seed, so a regenerated archive holds the same prices, stocks and movements and
    // figures stay comparable.
    QRandomGenerator rng(4172);
    // One transaction for all 120,000 inserts; without it SQLite would commit each one to disk
    // separately.
    Transaction tx(c);
    bool ok = tx.isActive();
    for (int i = 1; ok && i <= Items; ++i) {
        // Every fifth item is of class 1 and carries no stock; the others spread over classes 2 to
        // 5. Item 5 gets class 1, item 6 gets 2 + 6 % 4 = 4.
        const int cls = i % 5 == 0 ? 1 : 2 + i % 4;
        const bool stocked = cls != 1;
        // The elements of a braced list are evaluated left to right, so the random draws keep
        // their order. Adding, removing or moving a draw changes every value after it.
        ok = c.execute(QStringLiteral("INSERT INTO [tblVociDiListino] ([IDVoceDiListino], [sCodiceInterno], [sCodiceABarre], [IDClasse], "
                                      "[sDescrizione], [IDAliquotaIVA], [IDUnitaDiMisura], [dPrezzo], [sNote], [dScorta1], [dScorta2], "
                                      "[dScorta3], [dMinima], [sImmagine]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {i, internalCode(i), barcode(i), cls, QStringLiteral("Articolo %1 di prova").arg(i), 1 + i % 4, 1 + i % 6,
                        double(rng.bounded(100000)) / 100, QStringLiteral("note %1").arg(i), stocked ? double(rng.bounded(30)) : 0.0,
                        stocked ? double(rng.bounded(20)) : 0.0, stocked ? double(rng.bounded(10)) : 0.0,
                        stocked ? double(rng.bounded(45)) : 0.0, QString()});
    }
    // Movement 3 loads 10 pieces into warehouse 1, movement 4 takes 1 out of warehouse 2, movement
    // 5 takes 1 out of warehouse 3, and so on in threes. The stock columns of the items are not
    // adjusted to these rows.
    for (int i = 1; ok && i <= Movements; ++i) {
        const bool load = i % 3 == 0;
        ok = c.execute(QStringLiteral("INSERT INTO [tblMovimentiMagazzino] ([IDMovimentoMagazzino], [IDVoceDiListino], [dtData], "
                                      "[iMagazzino], [dQuantitaIN], [dQuantitaOUT], [sDescrizione]) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {i, 1 + rng.bounded(Items), QDate(2020, 1, 1).addDays(rng.bounded(2000)), 1 + i % 3, load ? 10.0 : 0.0,
                        load ? 0.0 : 1.0, QStringLiteral("[Magazzino %1] %2 n. %3").arg(1 + i % 3).arg(load ? "Carico" : "Scarico").arg(load ? 10 : 1)});
    }
    ok = ok && tx.commit();
    // Gives SQLite's planner statistics on the filled tables, which it uses to choose among
    // indexes.
    c.execute(QStringLiteral("ANALYZE"));
    if (!ok)
        std::fprintf(stderr, "fill: %s\n", qPrintable(c.lastErrorText()));
    return ok;
}

struct Floor : bench::PreparedFloor
{
    using PreparedFloor::PreparedFloor;

    // Binds the texts to the statement (prepared once, as the connection keeps its statements) and
    // reads every column of every row. The rows read.
    long run(const QString &engineSql, const QStringList &texts = {})
    {
        sqlite3_stmt *stmt = statement(engineSql);
        if (!stmt)
            return -1;
        for (int i = 0; i < texts.size(); ++i) {
            const QByteArray t = texts[i].toUtf8();
            // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy the bytes, needed
            // because t is gone at the end of each pass, before the statement is stepped.
            sqlite3_bind_text(stmt, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        const long rows = bench::readAllRows(stmt);
        // The statement is kept for the next call, so it must be rewound here. A reset leaves the
        // bound values in place, hence the separate clearing.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rows;
    }
};

// The goal is a strict upper limit in milliseconds on the median alone; the ratio to the floor is
// printed but not judged. A missed goal doesn't change the exit code.
void report(const char *what, double median, double floor, double goal)
{
    std::printf("%-58s median %8.4f ms   floor %8.4f ms   ratio %5.2f   goal < %g ms: %s\n", what, median, floor, median / floor, goal,
                median < goal ? "met" : "MISSED");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt picks its platform while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString folder = QStringLiteral("/tmp/clinora-bench-pricelist");
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            g_runs = qMax(5, args[++i].toInt());
        else
            folder = args[i];
    }
    // The order matters: the preferences loaded from this folder supply the file names and
    // password for configureFiles(), and openArchive() then works on those.
    QDir().mkpath(folder + QStringLiteral("/Data"));
    fnLoadPreferences(folder);
    archive::configureFiles(AppSettings.DatabaseFile, AppSettings.PrintDatabaseFile, AppSettings.archivePassword());
    const QString file = AppSettings.DatabaseFile;
    const QString password = AppSettings.archivePassword();
    // An archive already in the folder is used as it stands. After a change to generate() or to
    // the counts, the file must be deleted for the change to show.
    if (!QFileInfo::exists(file)) {
        std::printf("Generating %s ...\n", qPrintable(file));
        std::fflush(stdout);
        if (!generate(file, password))
            return 1;
    }
    const archive::OpenResult r = archive::openArchive();
    if (!r.connection) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(file), qPrintable(r.errorText));
        return 1;
    }
    // Unchecked cast: it holds only while the configured archive opens on the embedded engine.
    auto &c = static_cast<SqlCipherConnection &>(*r.connection);
    Floor floor(file, password);
    std::printf("%d items, %d movements, %d runs per figure, archive %.0f MB\n",
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblVociDiListino]")).toInt(),
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblMovimentiMagazzino]")).toInt(), g_runs,
                double(QFileInfo(file).size()) / 1e6);

    // The same items looked up by every form, spread over the list.
    constexpr int Calls = 200;
    std::vector<int> picks;
    // A seed of its own, so the picks are the same in every run of the program, whether or not the
    // archive was generated in it. An item may be picked twice.
    QRandomGenerator rng(7);
    for (int i = 0; i < Calls; ++i)
        picks.push_back(1 + rng.bounded(Items));
    const pricelist::ItemLookup lookup(c);
    const QString exact = QStringLiteral("SELECT * FROM [tblVociDiListino] WHERE [%1] = ? ORDER BY [IDVoceDiListino] LIMIT 1");
    // The typed text is written into the statement instead of being bound, so each different
    // prefix is a statement of its own for the floor.
    const QString prefix = QStringLiteral("SELECT * FROM [tblVociDiListino] WHERE [%1] LIKE '%2*' ORDER BY [%1], [IDVoceDiListino] LIMIT 1");
    // The plans show whether these look-ups go through an index or scan the table, which helps to
    // read the ratios below.
    std::printf("plans: barcode %s | prefix %s\n", qPrintable(floor.plan(c.engineSql(exact.arg(QStringLiteral("sCodiceABarre"))))),
                qPrintable(floor.plan(c.engineSql(prefix.arg(QStringLiteral("sCodiceInterno"), QStringLiteral("C123"))))));
    // Volatile, so the results count as used and no look-up can be optimised away. It also decides
    // the exit code at the end.
    volatile long found = 0;

    // The result is dereferenced without a test, which relies on every pick, 1 to Items, being
    // present in the archive.
    const double barcodeLookup = measure(Calls, [&] {
        for (int i : picks)
            found = found + lookup.byBarcode(barcode(i))->key;
    });
    // The SQL is translated once per run, outside the loop, so its cost is spread over the 200
    // calls.
    const double barcodeFloor = measure(Calls, [&] {
        const QString sql = c.engineSql(exact.arg(QStringLiteral("sCodiceABarre")));
        for (int i : picks)
            found = found + floor.run(sql, {barcode(i)});
    });
    report("barcode look-up (exact, as a reader sends it)", barcodeLookup, barcodeFloor, 5);

    const double codeLookup = measure(Calls, [&] {
        for (int i : picks)
            found = found + lookup.byInternalCode(internalCode(i))->key;
    });
    const double codeFloor = measure(Calls, [&] {
        const QString sql = c.engineSql(exact.arg(QStringLiteral("sCodiceInterno")));
        for (int i : picks)
            found = found + floor.run(sql, {internalCode(i)});
    });
    report("internal-code look-up (exact)", codeLookup, codeFloor, 5);

    // A typed beginning that is no code: the exact search misses, the prefix search takes the first.
    const double prefixLookup = measure(Calls, [&] {
        // Item 12345 is typed as C123, which begins the codes C12300 to C12399; by the order of
        // the prefix statement the first is C12300.
        for (int i : picks)
            found = found + lookup.byInternalCode(internalCode(i).left(4))->key;
    });
    const double prefixFloor = measure(Calls, [&] {
        const QString sql = c.engineSql(exact.arg(QStringLiteral("sCodiceInterno")));
        for (int i : picks) {
            const QString typed = internalCode(i).left(4);
            // The floor also does both steps, the exact search that finds nothing and then the
            // prefix search, so the two figures cover the same work.
            found = found + floor.run(sql, {typed}) + floor.run(c.engineSql(prefix.arg(QStringLiteral("sCodiceInterno"), typed)));
        }
    });
    report("internal-code look-up (a prefix)", prefixLookup, prefixFloor, 5);

    const double keyLookup = measure(Calls, [&] {
        for (int i : picks)
            found = found + lookup.byKey(i)->key;
    });
    const double keyFloor = measure(Calls, [&] {
        const QString sql = c.engineSql(QStringLiteral("SELECT * FROM [tblVociDiListino] WHERE [IDVoceDiListino] = ? ORDER BY [IDVoceDiListino] LIMIT 1"));
        // run() binds texts only, so the key goes in as digits and the comparison relies on the
        // column's affinity to treat them as a number.
        for (int i : picks)
            found = found + floor.run(sql, {QString::number(i)});
    });
    report("code (key) look-up", keyLookup, keyFloor, 5);

    const QString underStock = warehouse::fnUnderStockSource();
    ResultSet rows;
    // An untimed first query, which supplies the number of items listed and leaves the pages read
    // for the timed runs.
    c.query(underStock, rows);
    const int listed = int(rows.rows.size());
    const double underQuery = measure(1, [&] { c.query(underStock, rows); });
    DataSource ds;
    ds.setConnection(r.connection);
    ds.setRecordSource(underStock);
    // Same statement and connection as the query above, so the difference between the two medians
    // is what the record set adds. Both are reported against one floor.
    const double underRecordSet = measure(1, [&] { ds.refresh(); });
    const double underFloor = measure(1, [&] { floor.run(c.engineSql(underStock)); });
    std::printf("under-stock list: %d items listed\n", listed);
    report("under-stock list (connection query)", underQuery, underFloor, 50);
    report("under-stock list (the window's record set)", underRecordSet, underFloor, 50);

    // Opening the price-list window: made, its lists filled, every item listed by description and the
    // first one shown.
    const QString listing = QStringLiteral("SELECT * FROM [tblVociDiListino] ORDER BY [sDescrizione]");
    {
        // A first window, opened and destroyed before the measure, takes the costs that arise only
        // once in the process.
        frmVociDiListino warm;
        warm.fnInit();
    }
    const double opening = measure(1, [&] {
        auto form = std::make_unique<frmVociDiListino>();
        form->fnInit();
        found = found + form->dcMain.recordCount();
        form.release()->deleteLater(); // destroyed outside the timing
        // No event loop runs here, so the deferred deletion has to be delivered by hand; otherwise
        // the windows of all runs would pile up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    // Only the listing statement: the floor has no counterpart for building the widgets or filling
    // the lists, so the ratio includes them.
    const double openingFloor = measure(1, [&] { found = found + floor.run(c.engineSql(listing)); });
    std::printf("plan: listing %s\n", qPrintable(floor.plan(c.engineSql(listing))));
    report("opening frmVociDiListino on the whole price list", opening, openingFloor, 100);
    // Exit code 1 when nothing at all was found or read, 0 otherwise.
    return found == 0;
}
