// The health-expense transmission without its window: the file checked against a schema written from the
// format (xmllint) with its tax codes decrypted by the private key of a certificate made here (openssl),
// the amounts to the cent over a thousand documents, the refusals, the rules of a second run (new "I",
// changed "V", deleted "C", nothing twice), the settings, and the registration broken at every statement
// on both engines.

#include "EngineArchive.h"
#include "TestCertificate.h"

#include "accounting/sistemats/ExpenseFile.h"
#include "accounting/sistemats/ExpenseTransmission.h"
#include "accounting/sistemats/ExpenseYear.h"
#include "accounting/sistemats/TaxCodeCipher.h"
#include "archive/ArchiveSnapshot.h"
#include "archive/FreeKeys.h"
#include "archive/SchemaUpdate.h"
#include "archive/Transaction.h"
#include "archive/testing/FaultyConnection.h"
#include "registry/taxcode/CodiceFiscale.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QXmlStreamReader>
#include <QtTest>

using namespace sistemats;

Q_DECLARE_METATYPE(sistemats::StoredDocument)
Q_DECLARE_METATYPE(QList<sistemats::StoredLine>)

namespace {

const QString VatNumber = QStringLiteral("12345678903"); // a valid check digit
const QStringList BatchTables{"tblInviiTS", "tblDocumentiInviatiTS"};

QString taxCode(const char *surname, const char *name, int year, const char *place)
{
    return fnCodiceFiscale(QString::fromLatin1(surname), QString::fromLatin1(name), QDate(year, 3, 14), QStringLiteral("M"),
                           QString::fromLatin1(place));
}

// The practice's archive with the settings of the transmission and a few items: 10 a treatment (class 1,
// SR), 11 a device (class 2, AD).
class Practice
{
public:
    Practice(const QString &engine, const QString &certificate) : archive(engine, QStringLiteral("sistemats"))
    {
        if (!archive.ok())
            return;
        Connection &c = archive.db();
        TransmissionSettings s;
        s.ownerTaxCode = taxCode("Bianchi", "Luca", 1970, "F205");
        s.vatNumber = VatNumber;
        s.certificateFile = certificate;
        ok = s.save(c)
             && c.execute("INSERT INTO [tblVociDiListino] ([IDVoceDiListino], [IDClasse], [sDescrizione], [dPrezzo], [IDAliquotaIVA]) "
                          "VALUES (10, 1, 'Igiene', 80, 5)")
             && c.execute("INSERT INTO [tblVociDiListino] ([IDVoceDiListino], [IDClasse], [sDescrizione], [dPrezzo], [IDAliquotaIVA]) "
                          "VALUES (11, 2, 'Bite', 122, 1)");
    }
    Connection &db() { return archive.db(); }

    bool person(qint32 key, const QString &surname, const QString &name, const QString &code, bool opposes = false,
                const QString &vat = {})
    {
        return db().execute("INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome], [sCodiceFiscale], "
                            "[sPartitaIVA], [bOpposizione730]) VALUES (?, 1, ?, ?, ?, ?, ?)",
                            {key, surname, name, code, vat, opposes});
    }
    bool document(qint32 key, qint32 type, qint32 number, const QDate &date, qint32 holder, qint32 payment, double due,
                  double discount = 0, double stamp = 0)
    {
        return db().execute("INSERT INTO [tblDocumentiFiscali] ([IDDocumentoFiscale], [IDTipoDocumento], [lNumero], [dtData], "
                            "[IDIntestatario], [IDTipoPagamento], [dSconto], [dBollo], [dImportoDovuto], [bPerAcconto], "
                            "[bDefinitivo]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, False, True)",
                            {key, type, number, date, holder, payment, discount, stamp, due});
    }
    bool line(qint32 key, qint32 document, qint32 item, double total, qint32 vat)
    {
        return db().execute("INSERT INTO [tblRighe] ([IDRiga], [IDDocumentoFiscale], [IDVoceDiListino], [dTotale], [IDAliquotaIVA]) "
                            "VALUES (?, ?, ?, ?, ?)",
                            {key, document, item, total, vat});
    }

    EngineArchive archive;
    bool ok = false;
};

// The XML inside a zip the program wrote (read with Python's zipfile).
QByteArray unzipped(const QString &zip)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            {"-c", "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); n = z.namelist(); assert len(n) == 1, n; "
                   "sys.stdout.buffer.write(z.read(n[0]))",
             zip});
    p.waitForFinished();
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

// xmllint's verdict on a file against the schema written from the format: empty when valid.
QString schemaErrors(const QByteArray &xml)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("precompilata.xml"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write");
    f.write(xml);
    f.close();
    QProcess p;
    p.start(QStringLiteral("xmllint"),
            {"--noout", "--schema", QStringLiteral(CLINORA_SOURCE_DIR "/tests/accounting/sistemats/precompilata.xsd"), file});
    p.waitForFinished();
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// The documents of a file: per documentoSpesa its fields (voceSpesa's joined as "type:amount:rate-or-nature").
struct SentDocument
{
    QHash<QString, QString> fields;
    QStringList items;
};
QList<SentDocument> parse(const QByteArray &xml, QString *owner = nullptr)
{
    QList<SentDocument> out;
    QXmlStreamReader r(xml);
    QString item;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const QString name = r.name().toString();
        if (name == QLatin1String("documentoSpesa")) {
            out.append(SentDocument{});
        } else if (name == QLatin1String("cfProprietario") && owner) {
            *owner = r.readElementText();
        } else if (name == QLatin1String("voceSpesa")) {
            out.last().items << QString();
        } else if (!out.isEmpty() && (name == QLatin1String("tipoSpesa") || name == QLatin1String("importo")
                                      || name == QLatin1String("aliquotaIVA") || name == QLatin1String("naturaIVA"))) {
            QString &i = out.last().items.last();
            i += (i.isEmpty() ? QString() : QStringLiteral(":")) + r.readElementText();
        } else if (!out.isEmpty() && name != QLatin1String("idSpesa") && name != QLatin1String("numDocumentoFiscale")) {
            const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!out.last().fields.contains(name))
                out.last().fields.insert(name, text);
        }
    }
    return out;
}

// Verify and generate a year; the XML of the file (empty when nothing was written).
QByteArray generateYear(ExpenseTransmission &t, int year, const QString &folder, ExpenseTransmission::Result *result = nullptr)
{
    if (!t.verify(year))
        return {};
    const auto r = t.generate(QDir(folder).filePath(t.fileName(QDateTime(QDate(2027, 1, 10), QTime(9, 30)))));
    if (result)
        *result = r;
    return r == ExpenseTransmission::Result::Done ? unzipped(t.generatedFile()) : QByteArray();
}

QStringList operations(const QList<SentDocument> &docs)
{
    QStringList out;
    for (const SentDocument &d : docs)
        out << d.fields.value("flagOperazione") + QLatin1Char(' ') + d.fields.value("numDocumento");
    return out;
}

} // namespace

class tst_SistemaTS : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        QVERIFY(m_certificate.ok);
    }
    void cleanupTestCase() { archive::closeAll(); }

    void vatNumber_data();
    void vatNumber();
    void refusals_data();
    void refusals();
    void settingsKeptInArchive();
    void fileValidatesAndCodesDecrypt();
    void amountsToTheCent();
    void secondRun();
    void batchPrintRows();
    void registerFaultAtEveryStatement_data() { EngineArchive::addEngineRows(); }
    void registerFaultAtEveryStatement();

private:
    TestCertificate m_certificate;
};

void tst_SistemaTS::vatNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    QTest::newRow("valid") << "12345678903" << true;
    QTest::newRow("valid with doubled digits over 9") << "00743110157" << true;
    QTest::newRow("wrong check digit") << "12345678901" << false;
    QTest::newRow("ten digits") << "1234567890" << false;
    QTest::newRow("a letter") << "1234567890A" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_SistemaTS::vatNumber()
{
    QFETCH(QString, number);
    QFETCH(bool, valid);
    QCOMPARE(isValidVatNumber(number), valid);
}

void tst_SistemaTS::refusals_data()
{
    QTest::addColumn<StoredDocument>("document");
    QTest::addColumn<QList<StoredLine>>("lines");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("items");

    StoredDocument good;
    good.key = 1;
    good.type = 1;
    good.number = 7;
    good.date = QDate(2026, 5, 4);
    good.paymentType = 3;
    good.due = 10000;
    good.hasHolder = true;
    good.holderKey = 1;
    good.surname = QStringLiteral("Rossi");
    good.name = QStringLiteral("Mario");
    good.taxCode = taxCode("Rossi", "Mario", 1980, "H501");
    const QList<StoredLine> care{{10000, 5, 1}};

    auto with = [&good](auto change) {
        StoredDocument d = good;
        change(d);
        return d;
    };
    QTest::newRow("sendable") << good << care << QStringList() << QStringList{"SR:10000::N4"};
    QTest::newRow("born abroad") << with([](StoredDocument &d) { d.taxCode = taxCode("Smith", "John", 1975, "Z404"); }) << care
                                 << QStringList() << QStringList{"SR:10000::N4"};
    QTest::newRow("homocode letters") << with([](StoredDocument &d) {
        d.taxCode = QStringLiteral("RSSMRA80C14H50");
        d.taxCode += QLatin1Char('M'); // 1 -> M: the tax office's homocode substitution
        QString probe = d.taxCode + QLatin1Char('A');
        for (char c = 'A'; c <= 'Z'; ++c) {
            probe[15] = QLatin1Char(c);
            if (taxcode::isValid(probe))
                break;
        }
        d.taxCode = probe;
    }) << care << QStringList() << QStringList{"SR:10000::N4"};
    QTest::newRow("no tax code") << with([](StoredDocument &d) { d.taxCode.clear(); }) << care << QStringList{"Codice fiscale mancante"}
                                 << QStringList{"SR:10000::N4"};
    QTest::newRow("wrong check letter") << with([](StoredDocument &d) {
        d.taxCode[15] = d.taxCode[15] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    }) << care << QStringList{"Codice fiscale non valido"} << QStringList{"SR:10000::N4"};
    QTest::newRow("opposes without a tax code") << with([](StoredDocument &d) {
        d.taxCode.clear();
        d.opposes = true;
    }) << care << QStringList() << QStringList{"SR:10000::N4"};
    QTest::newRow("company by its code") << with([](StoredDocument &d) { d.taxCode = QStringLiteral("00743110157"); }) << care
                                         << QStringList{"L'intestatario non è una persona fisica"} << QStringList{"SR:10000::N4"};
    QTest::newRow("company without a first name") << with([](StoredDocument &d) {
        d.surname = QStringLiteral("Dental Srl");
        d.name.clear();
        d.taxCode.clear();
        d.holderVatNumber = QStringLiteral("00743110157");
    }) << care << QStringList{"L'intestatario non è una persona fisica"} << QStringList{"SR:10000::N4"};
    QTest::newRow("receipt without a holder") << with([](StoredDocument &d) {
        d.type = 3;
        d.hasHolder = false;
    }) << care << QStringList{"Documento senza intestatario"} << QStringList{"SR:10000::N4"};
    QTest::newRow("zero amount") << good << QList<StoredLine>{{0, 5, 1}} << QStringList{"Importo non positivo"}
                                 << QStringList{"SR:0::N4"};
    QTest::newRow("no lines") << good << QList<StoredLine>{} << QStringList{"Importo non positivo"} << QStringList();
    QTest::newRow("discount over the total") << with([](StoredDocument &d) { d.discount = 12000; }) << care
                                             << QStringList{"Importo non positivo"} << QStringList{"SR:-2000::N4"};
    QTest::newRow("over seven digits") << good << QList<StoredLine>{{10000000, 5, 1}} << QStringList{"Importo oltre 99.999,99"}
                                       << QStringList{"SR:10000000::N4"};
    QTest::newRow("zero rate without nature") << good << QList<StoredLine>{{10000, 7, 1}}
                                              << QStringList{"Aliquota IVA senza natura: Fuori campo"} << QStringList{"SR:10000::"};
    auto creditNote = [&good](bool final) {
        StoredDocument d = good;
        d.type = 7;
        d.number = 2;
        d.hasOriginal = true;
        d.originalType = 1;
        d.originalNumber = 7;
        d.originalDate = QDate(2026, 5, 4);
        d.originalFinal = final;
        d.stampDuty = 200; // not refunded
        return d;
    };
    QTest::newRow("credit note, amounts sent positive") << creditNote(true) << QList<StoredLine>{{-5000, 5, 1}} << QStringList()
                                                        << QStringList{"SR:5000::N4"};
    QTest::newRow("credit note of a draft") << creditNote(false) << QList<StoredLine>{{5000, 5, 1}}
                                            << QStringList{"Nota di credito senza il documento stornato"} << QStringList{"SR:5000::N4"};
    QTest::newRow("two refusals") << with([](StoredDocument &d) { d.taxCode.clear(); }) << QList<StoredLine>{{0, 5, 1}}
                                  << QStringList{"Codice fiscale mancante", "Importo non positivo"} << QStringList{"SR:0::N4"};
    // Kinds of expense and VAT each an item; the discount taken off in proportion to the cent, the
    // stamp duty an item of its own, of the largest kind.
    QTest::newRow("items, discount and stamp duty") << with([](StoredDocument &d) {
        d.discount = 1000;
        d.stampDuty = 200;
    }) << QList<StoredLine>{{10000, 5, 1}, {5000, 5, 1}, {12200, 1, 2}, {3333, 1, 2}}
       << QStringList() << QStringList{"AD:15024:22.00:", "SR:14509::N4", "AD:200::N1"};
}

void tst_SistemaTS::refusals()
{
    QFETCH(StoredDocument, document);
    QFETCH(QList<StoredLine>, lines);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, items);
    TransmissionSettings settings;
    settings.vatNumber = VatNumber;
    const QHash<qint32, VatRate> rates{{1, {22, "IVA 22%"}}, {5, {0, "Esente art. 10"}}, {7, {0, "Fuori campo"}}};
    const ExpenseDocument e = buildExpense(document, lines, {}, rates, settings);
    QStringList refusals;
    for (const RefusalReason &r : e.refusals)
        refusals << refusalText(r);
    QCOMPARE(refusals, expected);
    QStringList got;
    for (const ExpenseItem &i : e.items)
        got << QStringLiteral("%1:%2:%3:%4").arg(i.expenseType).arg(i.amount).arg(i.vatRate, i.vatNature);
    QCOMPARE(got, items);
}

void tst_SistemaTS::settingsKeptInArchive()
{
    EngineArchive a(QString::fromLatin1(archive::ConnectionSettings::SqlCipher), QStringLiteral("settings"));
    QVERIFY2(a.ok(), qPrintable(a.errorText()));
    // The defaults: class 1 SR and the others AD, the exempt and excluded rates of a new archive, cash
    // not traced.
    TransmissionSettings s;
    QVERIFY(TransmissionSettings::load(a.db(), s));
    QCOMPARE(s.device, 1);
    QCOMPARE(s.expenseType(1), QStringLiteral("SR"));
    QCOMPARE(s.expenseType(2), QStringLiteral("AD"));
    QCOMPARE(s.vatNature(5), QStringLiteral("N4"));
    QCOMPARE(s.vatNature(6), QStringLiteral("N1"));
    QCOMPARE(s.vatNature(1), QString());
    QVERIFY(!s.traceable(1));
    QVERIFY(s.traceable(3));
    s.ownerTaxCode = QStringLiteral("BNCLCU70C14F205X");
    s.vatNumber = VatNumber;
    s.device = 2;
    s.certificateFile = QStringLiteral("/tmp/SanitelCF.cer");
    s.classExpenseTypes = {{2, "AA"}};
    s.vatNatures = {{5, "N2.2"}, {6, ""}};
    s.traceablePayments = {{1, true}, {3, false}};
    QVERIFY(s.save(a.db()));
    TransmissionSettings back;
    ConnectionPtr other = a.connect(); // another workstation reads the same
    QVERIFY(TransmissionSettings::load(*other, back));
    QCOMPARE(back, s);
    QCOMPARE(back.vatNature(6), QString()); // chosen as none: not the default
    QCOMPARE(back.expenseType(2), QStringLiteral("AA"));

    // An older archive without the transmission's tables and column gets them from the schema update.
    QVERIFY(a.db().execute("DROP TABLE [tblInviiTS]"));
    QVERIFY(a.db().execute("DROP TABLE [tblDocumentiInviatiTS]"));
    const auto update = archive::updateSchema(a.db(), schema::archiveTables());
    QVERIFY2(update.ok, qPrintable(update.errorText));
    QCOMPARE(update.tablesCreated, (QStringList{"tblInviiTS", "tblDocumentiInviatiTS"}));
}

void tst_SistemaTS::fileValidatesAndCodesDecrypt()
{
    Practice p(QString::fromLatin1(archive::ConnectionSettings::SqlCipher), m_certificate.certificate);
    QVERIFY2(p.ok, qPrintable(p.archive.errorText() + p.db().lastErrorText()));
    const QString rossi = taxCode("Rossi", "Mario", 1980, "H501");
    const QString smith = taxCode("Smith", "John", 1975, "Z404"); // born abroad
    QVERIFY(p.person(1, "Rossi", "Mario", rossi));
    QVERIFY(p.person(2, "Smith", "John", smith));
    QVERIFY(p.person(3, "Verdi", "Anna", taxCode("Verdi", "Anna", 1990, "L219"), true)); // opposes
    QVERIFY(p.person(4, "Dental Srl", "", "", false, "00743110157"));                   // a company
    QVERIFY(p.person(5, "Neri", "Paolo", ""));                                           // no tax code
    // An invoice by card with stamp duty, a receipt in cash, the opposing patient's invoice, the company's,
    // the one without a tax code, one of another year and one not final.
    QVERIFY(p.document(1, 1, 1, QDate(2026, 2, 3), 1, 4, 124.22, 0, 2));
    QVERIFY(p.line(1, 1, 10, 100, 5));
    QVERIFY(p.line(2, 1, 11, 22.22, 1));
    QVERIFY(p.document(2, 3, 1, QDate(2026, 3, 4), 2, 1, 60));
    QVERIFY(p.line(3, 2, 10, 60, 5));
    QVERIFY(p.document(3, 1, 2, QDate(2026, 4, 5), 3, 5, 80));
    QVERIFY(p.line(4, 3, 10, 80, 5));
    QVERIFY(p.document(4, 1, 3, QDate(2026, 5, 6), 4, 5, 90));
    QVERIFY(p.line(5, 4, 10, 90, 5));
    QVERIFY(p.document(5, 1, 4, QDate(2026, 6, 7), 5, 5, 70));
    QVERIFY(p.line(6, 5, 10, 70, 5));
    QVERIFY(p.document(6, 1, 1, QDate(2025, 12, 30), 1, 5, 50));
    QVERIFY(p.line(7, 6, 10, 50, 5));
    QVERIFY(p.document(7, 1, 5, QDate(2026, 7, 8), 1, 5, 40));
    QVERIFY(p.line(8, 7, 10, 40, 5));
    QVERIFY(p.db().execute("UPDATE [tblDocumentiFiscali] SET [bDefinitivo] = False WHERE [IDDocumentoFiscale] = 7"));
    // A credit note of part of the first invoice: a refund of it.
    QVERIFY(p.document(8, 7, 1, QDate(2026, 2, 10), 1, 4, 30));
    QVERIFY(p.line(9, 8, 10, 30, 5));
    QVERIFY(p.db().execute("UPDATE [tblDocumentiFiscali] SET [IDDocumentoStornato] = 1 WHERE [IDDocumentoFiscale] = 8"));

    ExpenseTransmission t(p.db());
    QTemporaryDir out;
    const QByteArray xml = generateYear(t, 2026, out.path());
    QVERIFY2(!xml.isEmpty(), qPrintable(t.errorText()));
    QVERIFY(t.settingsProblems().isEmpty());
    QVERIFY(QFileInfo(t.generatedFile()).fileName().startsWith(QStringLiteral("SpeseSanitarie_2026_12345678903_")));
    QVERIFY(!QFile::exists(t.generatedFile() + QStringLiteral(".partial")));
    QCOMPARE(schemaErrors(xml), QString());

    // The company and the patient without a tax code are refused, the rest sent.
    QStringList refused;
    for (const ExpenseEntry &e : t.refused())
        refused << e.document.holderName + QStringLiteral(": ") + refusalText(e.document.refusals.first());
    QCOMPARE(refused, (QStringList{"Dental Srl: L'intestatario non è una persona fisica", "Neri Paolo: Codice fiscale mancante"}));

    QString owner;
    QList<SentDocument> docs = parse(xml, &owner);
    QCOMPARE(operations(docs), (QStringList{"I 1", "R 1/NC", "I 1/R", "I 2"}));
    const SentDocument refund = docs.takeAt(1);
    QCOMPARE(refund.fields.value("idRimborso").simplified().remove(QLatin1Char(' ')), VatNumber + QStringLiteral("2026-02-0311")); // the invoice's idSpesa
    QCOMPARE(refund.items, QStringList{"SR:30.00:N4"});
    QCOMPARE(m_certificate.decrypt(refund.fields.value("cfCittadino")), rossi);
    QCOMPARE(owner.size(), 172); // a 1024-bit key
    QCOMPARE(m_certificate.decrypt(owner), taxCode("Bianchi", "Luca", 1970, "F205"));
    QCOMPARE(m_certificate.decrypt(docs[0].fields.value("cfCittadino")), rossi);
    QCOMPARE(m_certificate.decrypt(docs[1].fields.value("cfCittadino")), smith);
    QVERIFY(!docs[2].fields.contains("cfCittadino"));
    QCOMPARE(docs[2].fields.value("flagOpposizione"), QStringLiteral("1"));
    QCOMPARE(docs[0].fields.value("flagOpposizione"), QStringLiteral("0"));
    QCOMPARE(docs[0].fields.value("pagamentoTracciato"), QStringLiteral("SI")); // card
    QCOMPARE(docs[1].fields.value("pagamentoTracciato"), QStringLiteral("NO")); // cash
    QCOMPARE(docs[0].fields.value("tipoDocumento"), QStringLiteral("F"));
    QCOMPARE(docs[1].fields.value("tipoDocumento"), QStringLiteral("D"));
    QCOMPARE(docs[0].fields.value("pIva"), VatNumber);
    QCOMPARE(docs[0].fields.value("dataPagamento"), QStringLiteral("2026-02-03"));
    QCOMPARE(docs[0].items, (QStringList{"AD:22.22:22.00", "SR:100.00:N4", "SR:2.00:N1"}));
    // The same code encrypts differently each time: nothing sent can be compared in encrypted form.
    TaxCodeCipher cipher;
    QVERIFY(cipher.load(m_certificate.certificate));
    QVERIFY(cipher.encrypt(rossi) != cipher.encrypt(rossi));
    QCOMPARE(cipher.keyBits(), 1024);
    QVERIFY(!cipher.load(m_certificate.key)); // a private key is no certificate
}

void tst_SistemaTS::amountsToTheCent()
{
    Practice p(QString::fromLatin1(archive::ConnectionSettings::SqlCipher), m_certificate.certificate);
    QVERIFY(p.ok);
    QVERIFY(p.person(1, "Rossi", "Mario", taxCode("Rossi", "Mario", 1980, "H501")));
    QRandomGenerator random(24);
    Transaction tx(p.db());
    qint64 expected = 0;
    int lineKey = 0;
    for (int doc = 1; doc <= 1000; ++doc) {
        qint64 gross = 0;
        const int lines = 1 + random.bounded(4);
        for (int l = 0; l < lines; ++l) {
            const qint64 cents = 1 + random.bounded(250000); // up to 2.500,00 each
            gross += cents;
            QVERIFY(p.line(++lineKey, doc, l % 2 ? 11 : 10, double(cents) / 100, l % 2 ? 1 : 5));
        }
        const qint64 discount = random.bounded(2) ? random.bounded(int(gross / 2)) : 0;
        const qint64 stamp = gross > 7747 ? 200 : 0;
        expected += gross - discount + stamp;
        QVERIFY(p.document(doc, 1, doc, QDate(2026, 1, 1).addDays(doc % 365), 1, 3, double(gross - discount + stamp) / 100,
                           double(discount) / 100, double(stamp) / 100));
    }
    QVERIFY(tx.commit());
    ExpenseTransmission t(p.db());
    QTemporaryDir out;
    const QByteArray xml = generateYear(t, 2026, out.path());
    QVERIFY2(!xml.isEmpty(), qPrintable(t.errorText()));
    QCOMPARE(schemaErrors(xml), QString());
    const QList<SentDocument> docs = parse(xml);
    QCOMPARE(docs.size(), 1000);
    qint64 sent = 0;
    for (const SentDocument &d : docs)
        for (const QString &item : d.items) {
            const QString amount = item.section(QLatin1Char(':'), 1, 1);
            sent += amount.section(QLatin1Char('.'), 0, 0).toLongLong() * 100 + amount.section(QLatin1Char('.'), 1, 1).toLongLong();
        }
    QCOMPARE(sent, expected);
}

void tst_SistemaTS::secondRun()
{
    Practice p(QString::fromLatin1(archive::ConnectionSettings::SqlCipher), m_certificate.certificate);
    QVERIFY(p.ok);
    QVERIFY(p.person(1, "Rossi", "Mario", taxCode("Rossi", "Mario", 1980, "H501")));
    for (int doc = 1; doc <= 3; ++doc) {
        QVERIFY(p.document(doc, 1, doc, QDate(2026, 3, doc), 1, 3, 100));
        QVERIFY(p.line(doc, doc, 10, 100, 5));
    }
    QTemporaryDir out;
    ExpenseTransmission t(p.db());
    QCOMPARE(operations(parse(generateYear(t, 2026, out.path()))), (QStringList{"I 1", "I 2", "I 3"}));
    // A file generated and never registered changes nothing: the next run sends the same.
    ExpenseTransmission again(p.db());
    QCOMPARE(operations(parse(generateYear(again, 2026, out.path()))), (QStringList{"I 1", "I 2", "I 3"}));
    QCOMPARE(again.registerSent(QString(), QDate(2027, 1, 12)), ExpenseTransmission::Result::Invalid); // no protocol
    QCOMPARE(again.registerSent(QStringLiteral("2027011200001"), QDate(2027, 1, 12)), ExpenseTransmission::Result::Done);
    // The first batch, generated before the registration, can no longer be registered.
    QCOMPARE(t.registerSent(QStringLiteral("2027011200002"), QDate(2027, 1, 12)), ExpenseTransmission::Result::Changed);

    // Nothing twice.
    ExpenseTransmission::Result result;
    QVERIFY(generateYear(t, 2026, out.path(), &result).isEmpty());
    QCOMPARE(result, ExpenseTransmission::Result::Nothing);
    for (const ExpenseEntry &e : t.entries()) {
        QCOMPARE(e.status, ExpenseStatus::Sent);
        QCOMPARE(e.sent.protocol, QStringLiteral("2027011200001"));
        QCOMPARE(e.sent.sentOn, QDate(2027, 1, 12));
    }

    // One corrected, one deleted, one new: exactly one "V", one "C", one "I".
    QVERIFY(p.db().execute("UPDATE [tblRighe] SET [dTotale] = 120 WHERE [IDRiga] = 2"));
    QVERIFY(p.db().execute("DELETE FROM [tblRighe] WHERE [IDDocumentoFiscale] = 3"));
    QVERIFY(p.db().execute("DELETE FROM [tblDocumentiFiscali] WHERE [IDDocumentoFiscale] = 3"));
    QVERIFY(p.document(4, 1, 4, QDate(2026, 4, 1), 1, 3, 50));
    QVERIFY(p.line(4, 4, 10, 50, 5));
    const QList<SentDocument> docs = parse(generateYear(t, 2026, out.path()));
    QCOMPARE(operations(docs), (QStringList{"V 2", "I 4", "C 3"}));
    QCOMPARE(schemaErrors(generateYear(t, 2026, out.path())), QString());
    QCOMPARE(docs[0].items, QStringList{"SR:120.00:N4"});
    QCOMPARE(docs[2].items, QStringList{"SR:100.00"}); // the withdrawal names what it withdraws
    QVERIFY(!docs[2].fields.contains("cfCittadino"));
    QCOMPARE(t.batchTotals(), (QMap<QString, Cents>{{"SR", 17000}, {"C", 10000}}));
    QCOMPARE(t.registerSent(QStringLiteral("2027020100003"), QDate(2027, 2, 1)), ExpenseTransmission::Result::Done);
    QCOMPARE(t.registerSent(QStringLiteral("2027020100003"), QDate(2027, 2, 1)), ExpenseTransmission::Result::Invalid); // once

    QVERIFY(generateYear(t, 2026, out.path(), &result).isEmpty());
    QCOMPARE(result, ExpenseTransmission::Result::Nothing);
    // The withdrawn document made again under the same number is new once more.
    QVERIFY(p.document(3, 1, 3, QDate(2026, 3, 3), 1, 3, 100));
    QVERIFY(p.line(3, 3, 10, 100, 5));
    QCOMPARE(operations(parse(generateYear(t, 2026, out.path()))), QStringList{"I 3"});
    QCOMPARE(t.registerSent(QStringLiteral("2027020200004"), QDate(2027, 2, 2)), ExpenseTransmission::Result::Done);

    // The portal rejected the change of 2 and the first sending of 4: 2 goes back to what was accepted
    // (and is changed since: "V"), 4 to never sent ("I").
    QVERIFY(t.verify(2026));
    int rejected = 0;
    for (const ExpenseEntry &e : t.entries())
        if (e.document.id.number == QLatin1String("2") || e.document.id.number == QLatin1String("4")) {
            QCOMPARE(t.markRejected(e), ExpenseTransmission::Result::Done);
            QCOMPARE(t.markRejected(e), ExpenseTransmission::Result::Changed); // once
            ++rejected;
        }
    QCOMPARE(rejected, 2);
    QCOMPARE(t.markRejected(ExpenseEntry()), ExpenseTransmission::Result::Invalid); // nothing sent
    QCOMPARE(operations(parse(generateYear(t, 2026, out.path()))), (QStringList{"V 2", "I 4"}));

    // The year before and the year after have nothing of these.
    QVERIFY(generateYear(t, 2025, out.path(), &result).isEmpty());
    QCOMPARE(result, ExpenseTransmission::Result::Nothing);
}

void tst_SistemaTS::registerFaultAtEveryStatement()
{
    QFETCH(QString, engine);
    if (engine == QLatin1String(archive::ConnectionSettings::PostgreSql))
        QVERIFY2(PgCluster::instance().isRunning(), qPrintable(PgCluster::instance().errorText()));
    Practice p(engine, m_certificate.certificate);
    QVERIFY2(p.ok, qPrintable(p.archive.errorText()));
    QVERIFY(p.person(1, "Rossi", "Mario", taxCode("Rossi", "Mario", 1980, "H501")));
    for (int doc = 1; doc <= 3; ++doc) {
        QVERIFY(p.document(doc, 1, doc, QDate(2026, 3, doc), 1, 3, 100));
        QVERIFY(p.line(doc, doc, 10, 100, 5));
    }
    QLoggingCategory::setFilterRules(QStringLiteral("clinora.*.warning=false"));
    const auto restoreLog = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    auto faulty = std::make_shared<FaultyConnection>(p.archive.shared());
    faulty->setSchema(p.db().schemaTables());
    ExpenseTransmission t(*faulty);
    QTemporaryDir out;
    QVERIFY(!generateYear(t, 2026, out.path()).isEmpty());

    const auto before = archivetest::archiveRows(p.db(), BatchTables + QStringList{freekeys::tableName()});
    int count = 0;
    {
        Transaction outer(p.db());
        faulty->disarm();
        QCOMPARE(t.registerSent(QStringLiteral("P1"), QDate(2027, 1, 12)), ExpenseTransmission::Result::Done);
        count = faulty->statementCount();
        outer.rollback();
    }
    QVERIFY(count > 6);
    QVERIFY(t.verify(2026) && t.generate(out.filePath(QStringLiteral("lotto.zip"))) == ExpenseTransmission::Result::Done);
    for (int n = 1; n <= count; ++n) {
        const QString where = QStringLiteral("statement %1 of %2").arg(n).arg(count);
        faulty->arm(n);
        QVERIFY2(t.registerSent(QStringLiteral("P1"), QDate(2027, 1, 12)) != ExpenseTransmission::Result::Done, qPrintable(where));
        QVERIFY2(faulty->fired(), qPrintable(where));
        QVERIFY2(!p.db().inTransaction(), qPrintable(where));
        QVERIFY_SAME_ROWS_AT(archivetest::archiveRows(p.db(), BatchTables + QStringList{freekeys::tableName()}), before, where);
    }
    faulty->disarm();
    QCOMPARE(t.registerSent(QStringLiteral("P1"), QDate(2027, 1, 12)), ExpenseTransmission::Result::Done);
    QCOMPARE(faulty->statementCount(), count);
    QCOMPARE(p.db().scalar("SELECT COUNT(*) FROM [tblDocumentiInviatiTS] WHERE [sOperazione] = 'I'").toInt(), 3);

    // Marking a sending rejected, broken at every statement, leaves the batch as it was.
    QVERIFY(t.verify(2026));
    const ExpenseEntry sent = t.entries().first();
    const auto registered = archivetest::archiveRows(p.db(), BatchTables + QStringList{freekeys::tableName()});
    faulty->disarm();
    {
        Transaction outer(p.db());
        QCOMPARE(t.markRejected(sent), ExpenseTransmission::Result::Done);
        count = faulty->statementCount();
        outer.rollback();
    }
    for (int n = 1; n <= count; ++n) {
        const QString where = QStringLiteral("rejection, statement %1 of %2").arg(n).arg(count);
        faulty->arm(n);
        QVERIFY2(t.markRejected(sent) != ExpenseTransmission::Result::Done, qPrintable(where));
        QVERIFY2(!p.db().inTransaction(), qPrintable(where));
        QVERIFY_SAME_ROWS_AT(archivetest::archiveRows(p.db(), BatchTables + QStringList{freekeys::tableName()}), registered, where);
    }
    faulty->disarm();
    QCOMPARE(t.markRejected(sent), ExpenseTransmission::Result::Done);
    QCOMPARE(p.db().scalar("SELECT [lDocumenti] FROM [tblInviiTS]").toInt(), 2);
}

QTEST_GUILESS_MAIN(tst_SistemaTS)
// The print of a batch: one row per entry, each expense type once, the amount in euros as a number.
void tst_SistemaTS::batchPrintRows()
{
    ExpenseEntry sent;
    sent.status = ExpenseStatus::ToSend;
    sent.operation = QLatin1Char('I');
    sent.document.id.issued = QDate(2026, 3, 2);
    sent.document.id.number = QStringLiteral("12");
    sent.document.holderName = QStringLiteral("Rossi Mario");
    sent.document.items = {{QStringLiteral("SR"), 10000, {}, {}}, {QStringLiteral("AD"), 2050, {}, {}},
                           {QStringLiteral("SR"), 500, {}, {}}};
    ExpenseEntry withdrawn;
    withdrawn.status = ExpenseStatus::Deleted;
    withdrawn.operation = QLatin1Char('C');
    withdrawn.document.id.number = QStringLiteral("13");

    const QList<QVariantHash> rows =
        sistemats::batchPrintRows({sent, withdrawn}, [](ExpenseStatus s) { return QStringLiteral("stato %1").arg(int(s)); });
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value("ID").toInt(), 1);
    QCOMPARE(rows[0].value("Data").toDate(), QDate(2026, 3, 2));
    QCOMPARE(rows[0].value("Numero").toString(), QStringLiteral("12"));
    QCOMPARE(rows[0].value("Intestatario").toString(), QStringLiteral("Rossi Mario"));
    QCOMPARE(rows[0].value("Operazione").toString(), QStringLiteral("I"));
    QCOMPARE(rows[0].value("TipoSpesa").toString(), QStringLiteral("SR AD"));
    QCOMPARE(rows[0].value("Importo").typeId(), QMetaType::Double);
    QCOMPARE(rows[0].value("Importo").toDouble(), 125.50);
    QCOMPARE(rows[0].value("Stato").toString(), QStringLiteral("stato 0"));
    QCOMPARE(rows[1].value("ID").toInt(), 2);
    QCOMPARE(rows[1].value("TipoSpesa").toString(), QString());
    QCOMPARE(rows[1].value("Importo").toDouble(), 0.0);
    QCOMPARE(rows[1].value("Stato").toString(), QStringLiteral("stato 3"));
}

#include "tst_sistemats.moc"
