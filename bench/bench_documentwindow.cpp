// The fiscal document window's Salva at large-practice scale (60,000 documents, 300,000 lines, 300,000
// cash movements): a final receipt of 30 lines of items with stock, saved through the record form (the
// questions answered Yes, the document row through the data source, lines, stock, movements and the cash
// book from the save's hooks, then the window showing the saved document among all the others), beside
// its floor measured in the same run on a raw handle opened with the program's flags and cache: the same
// writes in one BEGIN IMMEDIATE ... COMMIT (keys taken as MAX + 1), then the documents read again, every
// column of every row.
//
//     bench_documentwindow [--scale N] [--runs R] [folder]
//
// The archive is generated once per scale in folder/scaleN (default folder: /tmp/clinora-bench-documentwindow;
// the saves add documents to it, so it is kept apart from the other benchmarks' archives).

#include "LargeArchive.h"

#include "accounting/documents/ui/frmDocumentiFiscali.h"
#include "archive/Archive.h"
#include "archive/ArchiveHelpers.h"
#include "archive/SqlCipherConnection.h"
#include "base/AppSettings.h"
#include "ui/forms/ImageButton.h"
#include "ui/pickers/ListHelpers.h"
#include "ui/testing/ScriptedMessageService.h"

#include <QApplication>
#include <QCheckBox>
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

// Steps an engine statement on the raw handle with its parameters, every column of every row read.
long step(sqlite3 *db, const QString &engineSql, const QVariantList &params = {})
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = engineSql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return -1;
    bench::bindValues(stmt, params);
    const long rows = bench::readAllRows(stmt);
    sqlite3_finalize(stmt);
    return rows;
}

qint64 nextKey(sqlite3 *db, const char *table, const char *key)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(key, table).toUtf8();
    qint64 value = 0;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

void choose(frmDocumentiFiscali &form, const char *name, int key)
{
    auto *combo = qobject_cast<QComboBox *>(form.fieldControl(QString::fromLatin1(name)));
    combo->setCurrentIndex(fnIndexOfItemData(combo, key));
    emit combo->activated(combo->currentIndex());
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::BenchSetup setup;
    if (!bench::prepareBench(app.arguments(), QStringLiteral("/tmp/clinora-bench-documentwindow"), g_runs, 5, &setup))
        return 1;
    g_runs = setup.runs;
    const ConnectionPtr connection = bench::openBenchArchive(setup);
    if (!connection)
        return 1;
    auto &c = static_cast<SqlCipherConnection &>(*connection);
    sqlite3 *floor = bench::openFloorHandle(setup.file, setup.password);

    ui::ScriptedMessageService boxes;
    boxes.setResponder([](const ui::MessageRequest &) { return int(ui::AnswerYes); });
    frmDocumentiFiscali form;
    form.fnInit();
    const qint32 documentsBefore = c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblDocumentiFiscali]")).toInt();

    // The window's Salva alone is timed; the document is made ready before each one.
    std::vector<double> saves;
    bool ok = true;
    for (int run = 0; run <= g_runs; ++run) { // the first run warms the cache
        form.fnNuovo();
        choose(form, "cmbTipoDocumento", 3); // a receipt: no holder, whose open treatments would add lines
        choose(form, "cmbTipoPagamento", 1);
        for (int i = 0; i < 30; ++i) {
            LineValues l;
            l.itemKey = 1 + i % 40;
            l.description = QStringLiteral("Voce %1").arg(i);
            l.price = 12.5 + i;
            l.quantity = 1;
            l.total = 12.5 + i;
            l.vatKey = 1;
            form.fnAddItem(l);
        }
        qobject_cast<QCheckBox *>(form.fieldControl(QStringLiteral("chkDefinitivo")))->setChecked(true);
        QElapsedTimer t;
        t.start();
        form.fnSalva();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        ok = ok && form.Operation() == 0;
        if (run > 0)
            saves.push_back(ms);
    }
    ok = ok && c.scalar(QStringLiteral("SELECT COUNT(*) FROM [tblDocumentiFiscali]")).toInt() == documentsBefore + g_runs + 1;

    const QString insertDoc = c.engineSql(QStringLiteral(
        "INSERT INTO [tblDocumentiFiscali] ([IDDocumentoFiscale], [IDTipoDocumento], [lNumero], [dtData], [IDIntestatario], "
        "[IDTipoPagamento], [dTotaleRighe], [dTotaleIVA], [dImportoDovuto], [bDefinitivo]) VALUES (?, 3, ?, '2031-06-01', 0, 1, 1, 1, 1, 1)"));
    const QString insertLine = c.engineSql(QStringLiteral(
        "INSERT INTO [tblRighe] ([IDRiga], [IDVoceDiListino], [IDPaziente], [IDDocumentoFiscale], [sDescrizione], [dPrezzo], "
        "[dQuantita], [dTotale], [IDAliquotaIVA]) VALUES (?, ?, 0, ?, ?, ?, 1, ?, 1)"));
    const QString stock = c.engineSql(QStringLiteral(
        "UPDATE [tblVociDiListino] SET [dScorta1] = CASE WHEN COALESCE([dScorta1], 0) - 1 < 0 THEN 0 ELSE COALESCE([dScorta1], 0) - 1 END "
        "WHERE [IDVoceDiListino] = ?"));
    const QString move = c.engineSql(QStringLiteral(
        "INSERT INTO [tblMovimentiMagazzino] ([IDMovimentoMagazzino], [IDVoceDiListino], [dtData], [iMagazzino], [dQuantitaOUT], "
        "[sDescrizione]) VALUES (?, ?, '2031-06-01', 1, 1, ?)"));
    const QString cash = c.engineSql(QStringLiteral(
        "INSERT INTO [tblMovimentiCassa] ([IDMovimentoCassa], [dtData], [IDAnagrafica], [sDescrizione], [IDTipoPagamento], "
        "[dAvere], [IDDocumentoFiscale]) VALUES (?, '2031-06-01', 0, ?, 1, ?, ?)"));
    const QString reread = c.engineSql(QStringLiteral("SELECT * FROM [tblDocumentiFiscali]"));
    std::vector<double> floors;
    qint32 floorNumber = 1;
    for (int run = 0; run <= g_runs; ++run) {
        QElapsedTimer t;
        t.start();
        sqlite3_exec(floor, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const qint64 doc = nextKey(floor, "tblDocumentiFiscali", "IDDocumentoFiscale");
        step(floor, insertDoc, {doc, floorNumber++});
        for (int i = 0; i < 30; ++i) {
            step(floor, insertLine, {nextKey(floor, "tblRighe", "IDRiga"), 1 + i % 40, doc, QStringLiteral("Voce"), 12.5, 12.5});
            step(floor, stock, {1 + i % 40});
            step(floor, move, {nextKey(floor, "tblMovimentiMagazzino", "IDMovimentoMagazzino"), 1 + i % 40,
                               QStringLiteral("[Fattura n.1] Scarico n. 1")});
        }
        step(floor, cash, {nextKey(floor, "tblMovimentiCassa", "IDMovimentoCassa"), QStringLiteral("Fattura n. 1"), 100.0, doc});
        sqlite3_exec(floor, "COMMIT", nullptr, nullptr, nullptr);
        step(floor, reread);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (run > 0)
            floors.push_back(ms);
    }
    sqlite3_close(floor);

    const double program = bench::median(saves);
    const double bare = bench::median(floors);
    std::printf("%-64s median %9.3f ms   floor %9.3f ms   ratio %6.2f%s\n",
                "Salva of a final 30-line receipt in the document window", program, bare, program / bare,
                ok ? "" : "   (A SAVE FAILED)");
    return ok ? 0 : 1;
}
