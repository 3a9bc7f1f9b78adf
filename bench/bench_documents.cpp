// The fiscal documents of a large practice (60,000 documents, 300,000 lines, 300,000 cash movements):
// opening the document window, the final save of a 30-line invoice (lines, stock moved and logged per
// line, the cash movement, the document, in one transaction), and the document search by year, each
// beside its floor measured in the same run on a raw handle opened with the program's flags and cache:
// the same engine SQL stepped through the C API, every column of every row read (for the save: the same
// writes in one BEGIN IMMEDIATE ... COMMIT, keys taken as MAX + 1).
//
//     bench_documents [--scale N] [--runs R] [folder]
//
// The archive is generated once per scale in folder/scaleN (default folder: /tmp/clinora-bench-documents;
// the saves add documents to it, so it is kept apart from the other benchmarks' archive).

#include "LargeArchive.h"

#include "accounting/documents/DocumentSave.h"
#include "accounting/documents/DocumentSearch.h"
#include "accounting/documents/ui/frmDocumentiFiscali.h"
#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/SqlCipherConnection.h"
#include "base/AppSettings.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "FloorHandle.h"

namespace {

int g_runs = 9;

double measure(const std::function<void()> &work)
{
    return bench::medianMs(g_runs, work);
}

struct Floor : bench::PreparedFloor
{
    using PreparedFloor::PreparedFloor;

    // Steps the statement, every column of every row read; the rows read.
    long run(const QString &engineSql, const QVariantList &params = {})
    {
        sqlite3_stmt *stmt = statement(engineSql);
        if (!stmt)
            return -1;
        bench::bindValues(stmt, params);
        const long rows = bench::readAllRows(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rows;
    }
    qint64 next(const char *table, const char *key)
    {
        sqlite3_stmt *stmt = statement(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(key, table));
        qint64 value = 0;
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_reset(stmt);
        return value;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::BenchSetup setup;
    if (!bench::prepareBench(app.arguments(), QStringLiteral("/tmp/clinora-bench-documents"), g_runs, 5, &setup))
        return 1;
    g_runs = setup.runs;
    const ConnectionPtr connection = bench::openBenchArchive(setup);
    if (!connection)
        return 1;
    auto &c = static_cast<SqlCipherConnection &>(*connection);
    Floor floor(setup.file, setup.password);

    // Opening the window: the documents in stored order, the people list, the types, payment types,
    // VAT rates, the first document's lines and down payments.
    {
        const QStringList reads{
            QStringLiteral("SELECT * FROM [tblDocumentiFiscali]"),
            QStringLiteral("SELECT [IDAnagrafica], [sCognomeRS], [sNome] FROM [tblAnagrafiche] ORDER BY [sCognomeRS], [sNome], [IDAnagrafica]"),
            QStringLiteral("SELECT * FROM [tblTipiDocumento] ORDER BY [sDescrizione]"),
            QStringLiteral("SELECT * FROM [tblTipiPagamento] ORDER BY [sDescrizione]"),
            QStringLiteral("SELECT [IDAliquotaIVA], [dPercentuale] FROM [tblAliquoteIVA]"),
            QStringLiteral("SELECT * FROM [tblRighe] WHERE [IDDocumentoFiscale] = 1 ORDER BY [IDRiga]"),
            QStringLiteral("SELECT * FROM [tblAcconti] WHERE [IDDocumentoFiscale] = 1 ORDER BY [IDAcconto]")};
        auto open = [] {
            frmDocumentiFiscali form;
            form.fnInit();
        };
        open(); // warm the cache for both
        const double window = measure(open);
        const double bare = measure([&] {
            for (const QString &sql : reads)
                floor.run(c.engineSql(sql));
        });
        std::printf("%-64s median %9.3f ms   floor %9.3f ms   ratio %6.2f\n",
                    "opening the document window (60,000 documents, 20,000 people)", window, bare, window / bare);
    }

    // The final save of a 30-line invoice of items with stock.
    {
        const qint32 holder = 1;
        accounting::DocumentDraft d;
        d.type = 1;
        d.typeName = QStringLiteral("Fattura");
        d.date = QDate(2030, 6, 1);
        d.holder = holder;
        d.paymentType = 1;
        d.final = true;
        for (int i = 0; i < 30; ++i) {
            accounting::DocumentLine l;
            l.values.itemKey = 1 + i % 40;
            l.values.description = QStringLiteral("Voce %1").arg(i);
            l.values.price = 12.5 + i;
            l.values.quantity = 1;
            l.values.total = 12.5 + i;
            l.values.vatKey = 1;
            d.lines << l;
        }
        qint32 number = qint32(c.scalar(QStringLiteral("SELECT MAX([lNumero]) FROM [tblDocumentiFiscali] WHERE [IDTipoDocumento] = 1")).toInt()) + 1;
        accounting::DocumentSave save(c, AppSettings.IniFile);
        bool ok = true;
        const double program = measure([&] {
            d.number = number++;
            ok = ok && save.save(d) == accounting::DocumentSave::Result::Saved;
        });
        const QString insertDoc = c.engineSql(QStringLiteral(
            "INSERT INTO [tblDocumentiFiscali] ([IDDocumentoFiscale], [IDTipoDocumento], [lNumero], [dtData], [IDIntestatario], "
            "[IDTipoPagamento], [dTotaleRighe], [dTotaleIVA], [dImportoDovuto], [bDefinitivo]) VALUES (?, 1, ?, '2031-06-01', 1, 1, 1, 1, 1, 1)"));
        const QString insertLine = c.engineSql(QStringLiteral(
            "INSERT INTO [tblRighe] ([IDRiga], [IDVoceDiListino], [IDPaziente], [IDDocumentoFiscale], [sDescrizione], [dPrezzo], "
            "[dQuantita], [dTotale], [IDAliquotaIVA]) VALUES (?, ?, 1, ?, ?, ?, 1, ?, 1)"));
        const QString stock = c.engineSql(QStringLiteral(
            "UPDATE [tblVociDiListino] SET [dScorta1] = CASE WHEN COALESCE([dScorta1], 0) - 1 < 0 THEN 0 ELSE COALESCE([dScorta1], 0) - 1 END "
            "WHERE [IDVoceDiListino] = ?"));
        const QString move = c.engineSql(QStringLiteral(
            "INSERT INTO [tblMovimentiMagazzino] ([IDMovimentoMagazzino], [IDVoceDiListino], [dtData], [iMagazzino], [dQuantitaOUT], "
            "[sDescrizione]) VALUES (?, ?, '2031-06-01', 1, 1, ?)"));
        const QString cash = c.engineSql(QStringLiteral(
            "INSERT INTO [tblMovimentiCassa] ([IDMovimentoCassa], [dtData], [IDAnagrafica], [sDescrizione], [IDTipoPagamento], "
            "[dAvere], [IDDocumentoFiscale]) VALUES (?, '2031-06-01', 1, ?, 1, ?, ?)"));
        qint32 floorNumber = 1;
        const double bare = measure([&] {
            sqlite3_exec(floor.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            const qint64 doc = floor.next("tblDocumentiFiscali", "IDDocumentoFiscale");
            floor.run(insertDoc, {doc, floorNumber++});
            for (int i = 0; i < 30; ++i) {
                floor.run(insertLine, {floor.next("tblRighe", "IDRiga"), 1 + i % 40, doc, QStringLiteral("Voce"), 12.5, 12.5});
                floor.run(stock, {1 + i % 40});
                floor.run(move, {floor.next("tblMovimentiMagazzino", "IDMovimentoMagazzino"), 1 + i % 40, QStringLiteral("[Fattura n.1] Scarico n. 1")});
            }
            floor.run(cash, {floor.next("tblMovimentiCassa", "IDMovimentoCassa"), QStringLiteral("Fattura n. 1"), 100.0, doc});
            sqlite3_exec(floor.db, "COMMIT", nullptr, nullptr, nullptr);
        });
        std::printf("%-64s median %9.3f ms   floor %9.3f ms   ratio %6.2f   goal < 50 ms%s\n",
                    "final save of a 30-line invoice (stock, movements, cash book)", program, bare, program / bare,
                    ok ? "" : "   (A SAVE FAILED)");
    }

    // The document search by year (and by type and year).
    for (const auto &[name, query] : {std::pair{"document search by year", accounting::DocumentQuery{0, 0, 2024, 0}},
                                      std::pair{"document search by type and year", accounting::DocumentQuery{1, 0, 2024, 0}}}) {
        QString sql = QStringLiteral("SELECT [IDDocumentoFiscale], [IDTipoDocumento], [lNumero], [dtData], [IDIntestatario] "
                                     "FROM [tblDocumentiFiscali] WHERE ");
        if (query.type)
            sql += QStringLiteral("[IDTipoDocumento] = 1 AND ");
        sql += QStringLiteral("[dtData] >= '2024-01-01' AND [dtData] <= '2024-12-31' ORDER BY [IDDocumentoFiscale]");
        const QString engine = c.engineSql(sql);
        int found = 0;
        accounting::findDocuments(c, query);
        floor.run(engine);
        const double program = measure([&] { found = int(accounting::findDocuments(c, query).size()); });
        const double bare = measure([&] { floor.run(engine); });
        std::printf("%-64s median %9.3f ms   floor %9.3f ms   ratio %6.2f   goal < 20 ms\n",
                    qPrintable(QStringLiteral("%1: %2 documents").arg(QLatin1String(name)).arg(found)), program, bare,
                    program / bare);
    }
    std::fflush(stdout);
    return 0;
}
