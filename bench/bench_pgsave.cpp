// The final save of a fiscal document on a PostgreSQL server reached through its local socket (a
// throwaway cluster started here) beside the same save on the embedded engine, in the same run: a
// 30-line invoice with each line's item moved in warehouse 1 and logged, the holder's open down payment
// settled, the cash movement and the document, in one transaction (accounting::DocumentSave). Both
// archives hold the same earlier documents first. Medians.
//
//     bench_pgsave [runs]

#include "PgCluster.h"

#include "accounting/documents/DocumentRows.h"
#include "accounting/documents/DocumentSave.h"
#include "archive/Archive.h"
#include "archive/ArchiveCreator.h"
#include "archive/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchSupport.h"

namespace {

int g_runs = 21;
constexpr int Items = 40;
constexpr int EarlierDocuments = 3000;
constexpr int LinesPerDocument = 10;

double measure(const std::function<void()> &work)
{
    return bench::medianMs(g_runs, work);
}

// Runs `rows` groups of `columns` values as multi-row INSERTs of 100 rows each.
bool insertRows(Connection &c, const QString &head, int columns, int rows, const std::function<QVariantList(int)> &row)
{
    const QString group = QLatin1Char('(') + QStringList(columns, QStringLiteral("?")).join(QLatin1String(", ")) + QLatin1Char(')');
    for (int from = 0; from < rows; from += 100) {
        QStringList groups;
        QVariantList values;
        for (int k = from; k < qMin(rows, from + 100); ++k) {
            groups << group;
            values << row(k);
        }
        if (!c.execute(head + QLatin1String(" VALUES ") + groups.join(QLatin1String(", ")), values)) {
            std::fprintf(stderr, "fill: %s\n", qPrintable(c.lastErrorText()));
            return false;
        }
    }
    return true;
}

// The holder, the items with stock, earlier documents with their lines.
bool fill(Connection &c)
{
    Transaction tx(c);
    return c.execute(QStringLiteral("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome], [sIndirizzo], "
                                    "[sCap], [sCitta]) VALUES (1, 1, 'Rossi', 'Mario', 'Via Po 1', '00100', 'Roma')"))
           && insertRows(c, QStringLiteral("INSERT INTO [tblVociDiListino] ([IDVoceDiListino], [IDClasse], [sCodiceInterno], "
                                           "[sDescrizione], [dPrezzo], [dScorta1], [IDAliquotaIVA])"),
                         7, Items, [](int k) {
                             return QVariantList{k + 1, 2, QStringLiteral("V%1").arg(k + 1), QStringLiteral("Voce %1").arg(k + 1),
                                                 12.5, 1000000, 1};
                         })
           && insertRows(c, QStringLiteral("INSERT INTO [tblDocumentiFiscali] ([IDDocumentoFiscale], [IDTipoDocumento], [lNumero], "
                                           "[dtData], [IDIntestatario], [IDTipoPagamento], [dImportoDovuto], [bDefinitivo])"),
                         8, EarlierDocuments, [](int k) {
                             return QVariantList{k + 1, 1, k + 1, QDate(2029, 1, 1).addDays(k % 365), 1, 1, 100.0, true};
                         })
           && insertRows(c, QStringLiteral("INSERT INTO [tblRighe] ([IDRiga], [IDVoceDiListino], [IDPaziente], [IDDocumentoFiscale], "
                                           "[sDescrizione], [dPrezzo], [dQuantita], [dTotale], [IDAliquotaIVA])"),
                         9, EarlierDocuments * LinesPerDocument, [](int k) {
                             return QVariantList{k + 1, 1 + k % Items, 1, 1 + k / LinesPerDocument, QStringLiteral("Voce"), 10.0, 1, 10.0, 1};
                         })
           && tx.commit();
}

// The median of the save on one archive; `ok` false when a save was refused.
double measureSave(Connection &c, const QString &ini, bool &ok)
{
    accounting::DocumentDraft d;
    d.type = 1;
    d.typeName = QStringLiteral("Fattura");
    d.date = QDate(2030, 6, 1);
    d.holder = 1;
    d.paymentType = 1;
    d.final = true;
    for (int i = 0; i < 30; ++i) {
        accounting::DocumentLine l;
        l.values.itemKey = 1 + i % Items;
        l.values.description = QStringLiteral("Voce %1").arg(i);
        l.values.price = 12.5 + i;
        l.values.quantity = 1;
        l.values.total = 12.5 + i;
        l.values.vatKey = 1;
        d.lines << l;
    }
    accounting::DocumentSave save(c, ini);
    qint32 number = EarlierDocuments + 1;
    ok = true;
    // One save first, so both engines start with their statements prepared and their pages read.
    d.number = number++;
    ok = save.save(d) == accounting::DocumentSave::Result::Saved;
    return measure([&] {
        // Each save settles a down payment of its own, recorded just before it.
        const qint32 downPayment = 100000 + number;
        c.execute(QStringLiteral("INSERT INTO [tblAcconti] ([IDAcconto], [IDAnagrafica], [dtData], [IDTipoPagamento], [dImporto], "
                                 "[sDescrizione], [IDDocumentoFiscale], [bFatturato], [IDPerAcconto]) VALUES (?, 1, ?, 1, 5, 'Acconto', 0, ?, 0)"),
                  {downPayment, QDate(2030, 5, 1), false});
        d.downPayments = accounting::readOpenDownPayments(c, 1, false);
        d.number = number++;
        ok = ok && d.downPayments.size() == 1 && save.save(d) == accounting::DocumentSave::Result::Saved;
    });
}

ConnectionPtr openArchive(const archive::ConnectionSettings &settings)
{
    const archive::OpenResult opened = archive::open(settings);
    if (!opened.connection) {
        std::fprintf(stderr, "open: %s\n", qPrintable(opened.errorText));
        return nullptr;
    }
    opened.connection->setSchema(&schema::archiveTables());
    return opened.connection;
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
    QTemporaryDir dir;
    archive::NewArchive spec;
    spec.userName = QStringLiteral("demo");
    spec.userPassword = QStringLiteral("SEGRETA");
    QString error;

    cluster.createDatabase(QStringLiteral("benchsave"));
    const archive::ConnectionSettings server = cluster.socketSettings(QStringLiteral("benchsave"));
    if (!archive::createServerArchive(server, spec, &error)) {
        std::fprintf(stderr, "server archive: %s\n", qPrintable(error));
        return 1;
    }
    spec.file = dir.filePath(QStringLiteral("Clinora.db"));
    spec.archivePassword = QStringLiteral("chiave-del-banco");
    if (!archive::createArchive(spec, &error)) {
        std::fprintf(stderr, "embedded archive: %s\n", qPrintable(error));
        return 1;
    }
    const ConnectionPtr onServer = openArchive(server);
    const ConnectionPtr embedded = openArchive(archive::ConnectionSettings::forFile(spec.file, spec.archivePassword));
    if (!onServer || !embedded || !fill(*onServer) || !fill(*embedded))
        return 1;
    onServer->execute(QStringLiteral("VACUUM ANALYZE"));

    bool serverOk = false, embeddedOk = false;
    const double onFile = measureSave(*embedded, dir.filePath(QStringLiteral("embedded.ini")), embeddedOk);
    const double onPg = measureSave(*onServer, dir.filePath(QStringLiteral("server.ini")), serverOk);
    std::printf("%-72s median %9.3f ms   embedded %9.3f ms   ratio %6.2f   goal < 50 ms%s\n",
                "final save of a 30-line invoice on the server (local socket)", onPg, onFile, onPg / onFile,
                serverOk && embeddedOk ? "" : "   (A SAVE FAILED)");
    std::fflush(stdout);
    archive::closeAll();
    return 0;
}
