// The record forms' save step on a large practice's archive: a document with 30 lines saved through the
// pipeline (one transaction: the main row, the 30 lines deleted and written again with fresh keys, the
// commit), as a change of a stored document and as a new one. Each figure is the median of the runs.
//
//     bench_save [--runs R] [folder]
//
// The archive is generated once in folder/scale1 (default folder: /tmp/clinora-bench), as bench_archive
// makes it.

#include "LargeArchive.h"

#include "archive/Archive.h"
#include "archive/DataSource.h"
#include "base/AppSettings.h"
#include "ui/forms/DetailRows.h"
#include "core/SavePipeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"

namespace {

constexpr int Lines = 30;

// The working copy of a document's 30 lines, as the window would hold them after an edit.
void fillLines(forms::DetailRows &lines, int run)
{
    lines.clear();
    for (int i = 0; i < Lines; ++i) {
        const int row = lines.append();
        lines.setValue(row, QStringLiteral("sDescrizione"), QStringLiteral("Prestazione %1").arg(i + 1));
        lines.setValue(row, QStringLiteral("dPrezzo"), 40.0 + i);
        lines.setValue(row, QStringLiteral("dQuantita"), 1.0 + run % 3);
        lines.setValue(row, QStringLiteral("dTotale"), (40.0 + i) * (1 + run % 3));
        lines.setValue(row, QStringLiteral("IDAliquotaIVA"), 1);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 51;
    QString base = QStringLiteral("/tmp/clinora-bench");
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = qMax(5, args[++i].toInt());
        else
            base = args[i];
    }
    const QString folder = base + QStringLiteral("/scale1");
    QDir().mkpath(folder + QStringLiteral("/Data"));
    fnLoadPreferences(folder);
    archive::configureFiles(AppSettings.DatabaseFile, AppSettings.PrintDatabaseFile, AppSettings.archivePassword());
    if (!QFileInfo::exists(AppSettings.DatabaseFile)) {
        std::printf("Generating %s ...\n", qPrintable(AppSettings.DatabaseFile));
        std::fflush(stdout);
        QString error;
        if (!bench::generateLargeArchive(AppSettings.DatabaseFile, AppSettings.archivePassword(),
                                         QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Data/comuni.json"), {},
                                         &error)) {
            std::fprintf(stderr, "generation failed: %s\n", qPrintable(error));
            return 1;
        }
    }
    const archive::OpenResult opened = archive::openArchive();
    if (!opened.connection) {
        std::fprintf(stderr, "open failed: %s\n", qPrintable(opened.errorText));
        return 1;
    }
    ConnectionPtr db = opened.connection;
    const int documents = db->scalar(QStringLiteral("SELECT COUNT(*) FROM [tblDocumentiFiscali]")).toInt();
    const int lineRows = db->scalar(QStringLiteral("SELECT COUNT(*) FROM [tblRighe]")).toInt();

    // A stored document in the middle of the archive, listed alone as a document window lists it.
    const int document = db->scalar(QStringLiteral("SELECT MIN([IDDocumentoFiscale]) FROM [tblDocumentiFiscali] "
                                                   "WHERE [IDDocumentoFiscale] >= ?"),
                                    {documents / 2})
                             .toInt();
    DataSource dc;
    dc.setConnection(db);
    dc.setRecordSource(QStringLiteral("SELECT * FROM [tblDocumentiFiscali] WHERE [IDDocumentoFiscale] = %1").arg(document));
    if (!dc.refresh() || !dc.hasCurrent()) {
        std::fprintf(stderr, "document %d not found\n", document);
        return 1;
    }
    forms::DetailRows lines(QStringLiteral("tblRighe"), QStringLiteral("IDDocumentoFiscale"));
    forms::SavePipeline pipeline(dc);
    pipeline.hooks.writeDetails = [&lines](Connection &c, qint32 key) { return lines.write(c, key); };
    lines.load(*db, document);

    std::vector<double> edits, news;
    QList<qint32> added;
    for (int run = 0; run < runs; ++run) {
        dc.moveFirst();
        dc.edit();
        dc.setValue(QStringLiteral("dSconto"), double(run % 7));
        fillLines(lines, run);
        QElapsedTimer t;
        t.start();
        if (pipeline.save() != forms::SaveOutcome::Saved) {
            std::fprintf(stderr, "save of the stored document failed: %s\n", qPrintable(pipeline.errorText()));
            return 1;
        }
        edits.push_back(t.nsecsElapsed() / 1e6);

        dc.addNew();
        dc.setValue(QStringLiteral("IDTipoDocumento"), 1);
        dc.setValue(QStringLiteral("dtData"), QDate(2026, 12, 18));
        dc.setValue(QStringLiteral("IDIntestatario"), 1);
        fillLines(lines, run);
        t.restart();
        if (pipeline.save() != forms::SaveOutcome::Saved) {
            std::fprintf(stderr, "save of a new document failed: %s\n", qPrintable(pipeline.errorText()));
            return 1;
        }
        news.push_back(t.nsecsElapsed() / 1e6);
        added << pipeline.key();
    }

    // The new documents go again, so every run measures the same archive.
    for (const qint32 key : std::as_const(added)) {
        db->execute(QStringLiteral("DELETE FROM [tblRighe] WHERE [IDDocumentoFiscale] = ?"), {key});
        db->execute(QStringLiteral("DELETE FROM [tblDocumentiFiscali] WHERE [IDDocumentoFiscale] = ?"), {key});
    }
    std::printf("bench_save: %d documents, %d lines; a document with %d lines saved in one transaction, median of %d: "
                "stored document %.2f ms, new document %.2f ms (goal < 20 ms)\n",
                documents, lineRows, Lines, runs, bench::median(edits), bench::median(news));
    archive::closeAll();
    return bench::median(edits) < 20 && bench::median(news) < 20 ? 0 : 1;
}
