// The archive on a PostgreSQL server reached through its local socket (a throwaway cluster started
// here): the record-set refresh of 20,000 people beside the same statement run and stepped through libpq
// in the same run, and a save over two tables (a new person and a diary line, keys taken under the
// lock). Medians.
//
//     bench_pgrecordset [runs]

#include "PgCluster.h"

#include "archive/Archive.h"
#include "archive/ArchiveCreator.h"
#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "archive/PgConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchSupport.h"

namespace {

// Runs behind each median. An argument below 3 is raised to 3 in main, and so is text that is no
// number, since toInt() gives 0 for it.
int g_runs = 11;

double measure(const std::function<void()> &work)
{
    return bench::medianMs(g_runs, work);
}

// The statement run on a raw handle and every value of every row touched.
long floorRun(PGconn *conn, const QByteArray &sql)
{
    // No parameters are bound and the last argument 0 asks for text results. PQexecParams returns
    // once the whole result is held on the client, so the loop below reads memory and no longer
    // waits on the server.
    PGresult *r = PQexecParams(conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "floor: %s\n", PQresultErrorMessage(r));
        PQclear(r);
        return -1;
    }
    // Volatile, so the compiler has to keep the reads in the loop although nobody uses the sum.
    volatile long sink = 0;
    const int rows = PQntuples(r), columns = PQnfields(r);
    // NULLs are skipped. An empty text still has a readable first byte, the terminating zero libpq
    // puts after every value.
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < columns; ++c)
            if (!PQgetisnull(r, i, c))
                sink = sink + PQgetlength(r, i, c) + *PQgetvalue(r, i, c);
    // The result belongs to the caller of libpq, so both ways out of this function clear it.
    PQclear(r);
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        g_runs = qMax(3, QByteArray(argv[1]).toInt());
    PgCluster &cluster = PgCluster::instance();
    if (!cluster.isRunning()) {
        std::fprintf(stderr, "cluster: %s\n", qPrintable(cluster.errorText()));
        return 1;
    }
    cluster.createDatabase(QStringLiteral("bench"));
    const archive::ConnectionSettings settings = cluster.socketSettings(QStringLiteral("bench"));
    archive::NewArchive spec;
    spec.userName = QStringLiteral("demo");
    spec.userPassword = QStringLiteral("SEGRETA");
    QString error;
    if (!archive::createServerArchive(settings, spec, &error)) {
        std::fprintf(stderr, "archive: %s\n", qPrintable(error));
        return 1;
    }
    const archive::OpenResult opened = archive::open(settings);
    if (!opened.connection) {
        std::fprintf(stderr, "open: %s\n", qPrintable(opened.errorText));
        return 1;
    }
    opened.connection->setSchema(&schema::archiveTables());
    // The cast is unchecked and holds only because the settings come from the PostgreSQL cluster.
    // The floor needs the raw handle and the translated SQL of this class.
    auto &c = static_cast<PgConnection &>(*opened.connection);

    // 20,000 people with every text filled, in groups of 200 a statement.
    constexpr int People = 20000;
    const QStringList surnames = {"Rossi", "Bianchi", "Èrcole", "Verdi", "Russo", "Ferrari", "Esposito", "Romano", "Colombo", "Ricci"};
    const QStringList names = {"Mario", "Anna", "Luca", "Giulia", "Marco", "Sara", "Paolo", "Chiara"};
    {
        Transaction tx(c);
        // Groups start at 1, 201, ... 19801, which makes 100 statements of 200 x 9 = 1,800
        // parameters each. A larger group must stay under the 65,535 parameters PostgreSQL accepts
        // in one statement.
        for (int from = 1; from <= People; from += 200) {
            QStringList rows;
            QVariantList values;
            for (int k = from; k < from + 200 && k <= People; ++k) {
                rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)");
                // Everything derives from k, so each run of the program fills the same people. For
                // k = 1000: Rossi23 Mario, Via Roma 100, 3470001000, born 21 May 1960. The day
                // never passes 28, so every month gets a valid date.
                values << k << 1 << surnames[k % surnames.size()] + QString::number(k % 977) << names[k % names.size()]
                       << QStringLiteral("Via Roma %1").arg(k % 300) << QStringLiteral("Milano") << QStringLiteral("20100")
                       << QStringLiteral("347%1").arg(k, 7, 10, QLatin1Char('0')) << QDate(1940 + k % 70, 1 + k % 12, 1 + k % 28);
            }
            if (!c.execute(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome], [sIndirizzo], "
                                          "[sCitta], [sCap], [sCellulare], [dtDataDiNascita]) VALUES ")
                               + rows.join(QLatin1String(", ")),
                           values)) {
                std::fprintf(stderr, "fill: %s\n", qPrintable(c.lastErrorText()));
                return 1;
            }
        }
        tx.commit();
    }
    // Refreshes the planner's statistics after the bulk load, so the timed statements are planned
    // for the filled table.
    c.execute(QStringLiteral("ANALYZE"));

    const QString sql = QStringLiteral("SELECT * FROM [tblAnagrafiche] ORDER BY [sCognomeRS], [sNome]");
    // libpq gets the text as it is, and PostgreSQL doesn't accept names in square brackets, so the
    // floor needs the statement already translated.
    const QByteArray serverSql = c.serverSql(sql).toUtf8();
    DataSource ds;
    ds.setConnection(opened.connection);
    ds.setRecordSource(sql);
    // One refresh and one floor run go untimed, so neither side pays alone for the first read of
    // the table.
    ds.refresh();
    floorRun(c.handle(), serverSql);
    const double bare = measure([&] { floorRun(c.handle(), serverSql); });
    const double refresh = measure([&] { ds.refresh(); });
    std::printf("%-64s median %9.3f ms   floor %9.3f ms   ratio %6.2f   goal <= 1.5 x floor\n",
                qPrintable(QStringLiteral("DataSource refresh on the server, %1 people").arg(ds.recordCount())), refresh, bare, refresh / bare);

    // A save over two tables, as a window saves: keys under the lock, two rows, one transaction.
    int n = 0;
    const double save = measure([&] {
        // The transaction opens before the first key is asked for and commits inside the timed
        // work, so the figure includes the commit. Each run leaves two more rows behind.
        Transaction tx(c);
        const qint32 person = fnNextKey(c, QStringLiteral("tblAnagrafiche"));
        c.execute(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [sCognomeRS], [sNome]) VALUES (?, ?, ?)"),
                  {person, QStringLiteral("Nuovo"), QString::number(++n)});
        // The person's key is reused below as IDPaziente, which ties the diary line to the row
        // just inserted.
        const qint32 note = fnNextKey(c, QStringLiteral("tblDiario"));
        c.execute(QStringLiteral("INSERT INTO [tblDiario] ([IDDiario], [IDPaziente], [sDescrizione]) VALUES (?, ?, ?)"),
                  {note, person, QStringLiteral("prima visita")});
        tx.commit();
    });
    std::printf("%-64s median %9.3f ms   goal < 50 ms\n", "a save over two tables (keys taken under the lock)", save);
    std::fflush(stdout);
    archive::closeAll();
    return 0;
}
