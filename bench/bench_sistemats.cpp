// The health-expense transmission of a large practice: a year of 20,000 final documents (1 to 3 lines
// each, 2,000 patients) verified (read, built, compared with what was sent) and generated (XML, every tax
// code encrypted, zip written), beside its floor: the RSA encryptions alone, through OpenSSL's EVP API
// with the same certificate's key, as many as the file holds (one per document and the practitioner's).
//
//     bench_sistemats [--documents N] [--runs R]
//
// The archive and a 1024-bit certificate (as the Sistema TS publishes) are made in a temporary folder.

#include "accounting/sistemats/ExpenseTransmission.h"
#include "accounting/sistemats/TaxCodeCipher.h"
#include "archive/Archive.h"
#include "archive/ArchiveCreator.h"
#include "archive/Connection.h"
#include "archive/Transaction.h"
#include "registry/taxcode/CodiceFiscale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>

#include "BenchSupport.h"

namespace {

int argument(const QStringList &args, const QString &name, int fallback)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

bool fill(Connection &c, int documents, const QString &certificate)
{
    sistemats::TransmissionSettings s;
    s.ownerTaxCode = fnCodiceFiscale("Bianchi", "Luca", QDate(1970, 3, 14), "M", "F205");
    s.vatNumber = QStringLiteral("12345678903");
    s.certificateFile = certificate;
    if (!s.save(c))
        return false;
    Transaction tx(c);
    bool ok = c.execute("INSERT INTO [tblVociDiListino] ([IDVoceDiListino], [IDClasse], [sDescrizione], [IDAliquotaIVA]) "
                        "VALUES (1, 1, 'Igiene', 5), (2, 2, 'Bite', 1)");
    const int patients = 2000;
    for (int p = 1; ok && p <= patients; ++p) {
        const QString surname = QStringLiteral("Paziente%1").arg(p);
        ok = c.execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome], [sCodiceFiscale]) "
                       "VALUES (?, 1, ?, 'Mario', ?)",
                       {p, surname, fnCodiceFiscale(surname, "Mario", QDate(1950, 1, 1).addDays(p * 7), "M", "H501")});
    }
    int line = 0;
    for (int d = 1; ok && d <= documents; ++d) {
        const int lines = 1 + d % 3;
        double due = 0;
        for (int l = 0; ok && l < lines; ++l) {
            const double total = 30 + (d * 7 + l * 13) % 400 + 0.01 * (d % 100);
            due += total;
            ok = c.execute("INSERT INTO [tblRighe] ([IDRiga], [IDDocumentoFiscale], [IDVoceDiListino], [dTotale], [IDAliquotaIVA]) "
                           "VALUES (?, ?, ?, ?, ?)",
                           {++line, d, l == 2 ? 2 : 1, total, l == 2 ? 1 : 5});
        }
        ok = ok && c.execute("INSERT INTO [tblDocumentiFiscali] ([IDDocumentoFiscale], [IDTipoDocumento], [lNumero], [dtData], "
                             "[IDIntestatario], [IDTipoPagamento], [dBollo], [dImportoDovuto], [bDefinitivo]) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, True)",
                             {d, d % 4 == 0 ? 3 : 1, d, QDate(2026, 1, 1).addDays(d % 365), 1 + d % patients, 1 + d % 5,
                              due > 77.47 ? 2.0 : 0.0, due});
    }
    return ok && tx.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int documents = argument(args, QStringLiteral("--documents"), 20000);
    const int runs = argument(args, QStringLiteral("--runs"), 3);

    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    const QString pem = dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:1024", "-nodes", "-keyout", key, "-out", pem, "-subj",
                                              "/CN=bench", "-days", "2"});
    if (!openssl.waitForFinished() || openssl.exitCode() != 0) {
        std::fprintf(stderr, "openssl failed\n");
        return 1;
    }
    archive::NewArchive spec;
    spec.file = dir.filePath(QStringLiteral("bench.mdb"));
    spec.archivePassword = QStringLiteral("bench");
    spec.userName = QStringLiteral("demo");
    spec.userPassword = QStringLiteral("SEGRETA");
    QString error;
    if (!archive::createArchive(spec, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const auto settings = archive::ConnectionSettings::forFile(spec.file, spec.archivePassword);
    ConnectionPtr c = archive::createConnection(settings);
    if (!c || !c->open(settings, OpenMode::ReadWrite)) {
        std::fprintf(stderr, "cannot open the archive\n");
        return 1;
    }
    c->setSchema(&schema::archiveTables());
    if (!fill(*c, documents, pem)) {
        std::fprintf(stderr, "%s\n", qPrintable(c->lastErrorText()));
        return 1;
    }

    sistemats::ExpenseTransmission t(*c);
    int sent = 0;
    const double verifyMs = bench::medianMs(runs, [&] { t.verify(2026); });
    const QString zip = dir.filePath(QStringLiteral("lotto.zip"));
    const double generateMs = bench::medianMs(runs, [&] {
        if (t.generate(zip) == sistemats::ExpenseTransmission::Result::Done)
            sent = int(t.batch().size());
    });

    // The floor: the encryptions alone, one EVP context made once, as the cipher does.
    QFile f(pem);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    BIO *bio = BIO_new_mem_buf(bytes.constData(), int(bytes.size()));
    X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_PKEY *pkey = X509_get_pubkey(certificate);
    X509_free(certificate);
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(pkey, nullptr);
    EVP_PKEY_encrypt_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    const QByteArray code = fnCodiceFiscale("Rossi", "Mario", QDate(1980, 3, 14), "M", "H501").toLatin1();
    unsigned char out[512];
    const int encryptions = sent + 1;
    const double floorMs = bench::medianMs(runs, [&] {
        for (int i = 0; i < encryptions; ++i) {
            size_t size = sizeof out;
            EVP_PKEY_encrypt(ctx, out, &size, reinterpret_cast<const unsigned char *>(code.constData()), size_t(code.size()));
        }
    });
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(pkey);

    std::printf("documents of the year: %d, sent in the file: %d, zip %lld bytes\n", documents, sent,
                static_cast<long long>(QFileInfo(zip).size()));
    std::printf("verify (read, build, compare):          %8.1f ms\n", verifyMs);
    std::printf("generate (XML, encryption, zip):        %8.1f ms\n", generateMs);
    std::printf("verify + generate:                      %8.1f ms\n", verifyMs + generateMs);
    std::printf("floor: %d RSA encryptions alone (EVP):  %8.1f ms\n", encryptions, floorMs);
    return 0;
}
