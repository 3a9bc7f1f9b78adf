// The program's multi-table saves on both engines from one table of cases: the registry's save of a person
// with its down payments, the price list's save of a new item with its initial stock movements, and the
// final save of a fiscal document. Each runs on a fresh archive of the engine (a file of the embedded
// engine, a database of a throwaway PostgreSQL cluster), is broken at every statement of a good save, and
// must leave the tables it touches as they were; the good save then gives the same rows on both engines.
//
// The registry and the price list are driven through the record forms' save step (a data source and
// forms::SavePipeline with the detail hook the window installs: accounting::rewriteOpenDownPayments,
// warehouse::StockMovements::logInitialStock); the document through accounting::DocumentSave.

#include "EngineArchive.h"

#include "accounting/PersonDownPayments.h"
#include "accounting/documents/DocumentRows.h"
#include "accounting/documents/DocumentSave.h"
#include "archive/ArchiveSnapshot.h"
#include "archive/DataSource.h"
#include "archive/FreeKeys.h"
#include "archive/Transaction.h"
#include "archive/testing/FaultyConnection.h"
#include "core/SavePipeline.h"
#include "warehouse/StockMovements.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QtTest>

#include <functional>

using namespace accounting;

namespace {

// The rows of the tables and of the archive's own free-key ranges.
archivetest::TableRows snapshot(Connection &c, const QStringList &tables)
{
    return archivetest::archiveRows(c, tables + QStringList{freekeys::tableName()});
}

// The values of a statement's rows, "a:b" per row, rows joined by ';'.
QString rowValues(Connection &c, const QString &sql)
{
    ResultSet rs;
    if (!c.query(sql, rs))
        return QStringLiteral("error: ") + c.lastErrorText();
    QStringList out;
    for (const auto &r : std::as_const(rs.rows)) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << (v.isNull() ? QStringLiteral("null") : v.toString());
        out << cells.join(QLatin1Char(':'));
    }
    return out.join(QLatin1Char(';'));
}

DownPaymentValues downPayment(double amount, const QString &description)
{
    DownPaymentValues d;
    d.date = QDate(2026, 11, 20);
    d.paymentTypeKey = 2;
    d.amount = amount;
    d.description = description;
    return d;
}

// Rossi (1) with an invoiced and an open down payment, his two open treatments; items 10 (with stock 20)
// and 11 (the class without stock).
bool seed(Connection &c)
{
    const QList<std::pair<QString, QVariantList>> statements = {
        {"INSERT INTO [tblAnagrafiche] ([IDAnagrafica], [IDCategoria], [sCognomeRS], [sNome], [sIndirizzo], [sCap], [sCitta], "
         "[sProvincia]) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
         {1, 1, "Rossi", "Mario", "Via Po 1", "00100", "Roma", "RM"}},
        {"INSERT INTO [tblVociDiListino] ([IDVoceDiListino], [IDClasse], [sCodiceInterno], [sDescrizione], [dPrezzo], [dScorta1], "
         "[IDAliquotaIVA]) VALUES (?, ?, ?, ?, ?, ?, ?)",
         {10, 2, "MAT", "Materiale", 12.2, 20, 1}},
        {"INSERT INTO [tblVociDiListino] ([IDVoceDiListino], [IDClasse], [sCodiceInterno], [sDescrizione], [dPrezzo], [dScorta1], "
         "[IDAliquotaIVA]) VALUES (?, ?, ?, ?, ?, ?, ?)",
         {11, 1, "IGI", "Igiene", 80, 0, 5}},
        {"INSERT INTO [tblPrestazioni] ([IDPrestazione], [IDCartellaClinica], [IDVoceDiListino], [IDPaziente], [sDescrizione], "
         "[dPrezzo], [dQuantita], [dTotale], [IDAliquotaIVA], [bFatturato]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {1, 1, 11, 1, "Igiene", 80, 1, 80, 5, false}},
        {"INSERT INTO [tblPrestazioni] ([IDPrestazione], [IDCartellaClinica], [IDVoceDiListino], [IDPaziente], [sDescrizione], "
         "[dPrezzo], [dQuantita], [dTotale], [IDAliquotaIVA], [bFatturato]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {2, 1, 10, 1, "Materiale", 12.2, 2, 24.4, 1, false}},
        {"INSERT INTO [tblAcconti] ([IDAcconto], [IDAnagrafica], [dtData], [IDTipoPagamento], [dImporto], [sDescrizione], "
         "[IDDocumentoFiscale], [bFatturato], [IDPerAcconto]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {1, 1, QDate(2026, 10, 1), 1, 99, "Fatturato", 0, true, 0}},
        {"INSERT INTO [tblAcconti] ([IDAcconto], [IDAnagrafica], [dtData], [IDTipoPagamento], [dImporto], [sDescrizione], "
         "[IDDocumentoFiscale], [bFatturato], [IDPerAcconto]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {2, 1, QDate(2026, 11, 2), 1, 50, "Acconto", 0, false, 0}},
    };
    Transaction tx(c);
    for (const auto &[sql, params] : statements)
        if (!c.execute(sql, params))
            return false;
    return tx.commit();
}

// One save of a case, run on `c` (the faulty connection): true when it was stored.
using Save = std::function<bool(Connection &c, const ConnectionPtr &shared)>;

struct SaveCase
{
    QStringList tables; // the tables the save writes
    Save save;
    QString result;     // a statement whose rows show what the good save stored
};

// The registry: Rossi edited, his open down payment replaced by two, through the record form's save.
bool savePerson(const ConnectionPtr &shared)
{
    DataSource dc;
    dc.setConnection(shared);
    dc.setRecordSource(QStringLiteral("tblAnagrafiche"));
    if (!dc.refresh() || dc.recordCount() != 1)
        return false;
    dc.moveFirst();
    forms::SavePipeline pipeline(dc);
    const QList<DownPaymentValues> list{downPayment(10, QStringLiteral("Primo")), downPayment(20, QStringLiteral("Secondo"))};
    pipeline.hooks.writeDetails = [&list](Connection &c, qint32 key) { return rewriteOpenDownPayments(c, key, list); };
    dc.edit();
    dc.setValue(QStringLiteral("sNome"), QStringLiteral("Marco"));
    return pipeline.save() == forms::SaveOutcome::Saved;
}

// The price list: a new material with stock in two warehouses, logged as two load movements.
bool saveItem(const ConnectionPtr &shared)
{
    DataSource dc;
    dc.setConnection(shared);
    dc.setRecordSource(QStringLiteral("tblVociDiListino"));
    if (!dc.refresh())
        return false;
    forms::SavePipeline pipeline(dc);
    pipeline.hooks.writeDetails = [](Connection &c, qint32 key) {
        warehouse::StockMovements movements(c);
        return movements.logInitialStock(key, {}, QDate(2026, 12, 18)) == warehouse::MoveResult::Done;
    };
    dc.addNew();
    const QList<std::pair<const char *, QVariant>> fields = {
        {"IDClasse", 2},     {"sCodiceInterno", "GARZE"}, {"sDescrizione", "Garze sterili"}, {"dPrezzo", 1.5},
        {"dScorta1", 5},     {"dScorta2", 3},             {"dScorta3", 0},                   {"dMinima", 2},
        {"IDAliquotaIVA", 1}};
    for (const auto &[field, value] : fields)
        dc.setValue(QString::fromLatin1(field), value);
    return pipeline.save() == forms::SaveOutcome::Saved;
}

} // namespace

class tst_EngineSaves : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        QVERIFY2(PgCluster::instance().isRunning(), qPrintable(PgCluster::instance().errorText()));
    }
    void cleanupTestCase() { archive::closeAll(); }

    void faultAtEveryStatement_data();
    void faultAtEveryStatement();
};

void tst_EngineSaves::faultAtEveryStatement_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("stored");
    struct Case
    {
        const char *save;
        const char *stored;
    };
    const QList<Case> cases = {
        {"person with two down payments", "Marco|1:99:Fatturato:true;1:10:Primo:false;1:20:Secondo:false"},
        {"price-list item with its load movements", "GARZE:5:3|1:5:0:[Magazzino 1] Carico n. 5;2:3:0:[Magazzino 2] Carico n. 3"},
        {"final fiscal document", "1:1:true:1:68.6|1:true;2:true|2:1|1|17"},
    };
    for (const QString &engine : {QString::fromLatin1(archive::ConnectionSettings::SqlCipher),
                                  QString::fromLatin1(archive::ConnectionSettings::PostgreSql)})
        for (const Case &c : cases)
            QTest::addRow("%s: %s", qPrintable(engine), c.save) << engine << QString::fromLatin1(c.save) << QString::fromUtf8(c.stored);
}

void tst_EngineSaves::faultAtEveryStatement()
{
    QFETCH(QString, engine);
    QFETCH(QString, save);
    QFETCH(QString, stored);
    EngineArchive a(engine, QStringLiteral("saves"));
    QVERIFY2(a.ok(), qPrintable(a.errorText()));
    QVERIFY2(seed(a.db()), qPrintable(a.db().lastErrorText()));
    // Each refused save is logged with the engine's text; the log is not what is checked here.
    QLoggingCategory::setFilterRules(QStringLiteral("clinora.*.warning=false"));
    const auto restoreLog = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });

    auto faulty = std::make_shared<FaultyConnection>(a.shared());
    faulty->setSchema(a.db().schemaTables());
    QTemporaryDir settings;
    const QString ini = settings.filePath(QStringLiteral("Clinora5.ini"));

    SaveCase c;
    if (save.startsWith(QLatin1String("person"))) {
        c.tables = {"tblAnagrafiche", "tblAcconti"};
        c.save = [](Connection &, const ConnectionPtr &shared) { return savePerson(shared); };
        c.result = "SELECT [sNome] FROM [tblAnagrafiche]|"
                   "SELECT [IDAnagrafica], [dImporto], [sDescrizione], [bFatturato] FROM [tblAcconti] ORDER BY [dtData], [IDAcconto]";
    } else if (save.startsWith(QLatin1String("price"))) {
        c.tables = {"tblVociDiListino", "tblMovimentiMagazzino"};
        c.save = [](Connection &, const ConnectionPtr &shared) { return saveItem(shared); };
        c.result = "SELECT [sCodiceInterno], [dScorta1], [dScorta2] FROM [tblVociDiListino] WHERE [IDVoceDiListino] NOT IN (10, 11)|"
                   "SELECT [iMagazzino], [dQuantitaIN], [dQuantitaOUT], [sDescrizione] FROM [tblMovimentiMagazzino] ORDER BY [iMagazzino]";
    } else {
        c.tables = {"tblDocumentiFiscali", "tblRighe", "tblAcconti", "tblPrestazioni", "tblVociDiListino", "tblMovimentiCassa",
                    "tblMovimentiMagazzino"};
        // Rossi's open treatments and his open down payment, a further line of item 10, stamp duty 2.
        DocumentDraft d;
        d.type = 1;
        d.typeName = QStringLiteral("Fattura");
        d.number = 1;
        d.date = QDate(2026, 12, 18);
        d.holder = 1;
        d.paymentType = 1;
        d.stampDuty = 200;
        d.final = true;
        d.lines = readOpenTreatments(a.db(), 1);
        d.downPayments = readOpenDownPayments(a.db(), 1, false);
        DocumentLine extra;
        extra.values.itemKey = 10;
        extra.values.internalCode = QStringLiteral("MAT");
        extra.values.description = QStringLiteral("Materiale");
        extra.values.price = 12.2;
        extra.values.quantity = 1;
        extra.values.total = 12.2;
        extra.values.vatKey = 1;
        d.lines << extra;
        QCOMPARE(d.lines.size(), 3);
        QCOMPARE(d.downPayments.size(), 1);
        c.save = [d, ini](Connection &connection, const ConnectionPtr &) {
            DocumentSave documentSave(connection, ini);
            return documentSave.save(d) == DocumentSave::Result::Saved;
        };
        c.result = "SELECT [lNumero], [IDIntestatario], [bDefinitivo], [IDTipoDocumento], [dImportoDovuto] FROM [tblDocumentiFiscali]|"
                   "SELECT [IDPrestazione], [bFatturato] FROM [tblPrestazioni] WHERE [bFatturato] = True ORDER BY [IDPrestazione]|"
                   "SELECT [IDAcconto], [IDDocumentoFiscale] FROM [tblAcconti] WHERE [bFatturato] = True AND [IDAcconto] = 2|"
                   "SELECT COUNT(*) FROM [tblMovimentiCassa]|"
                   "SELECT [dScorta1] FROM [tblVociDiListino] WHERE [IDVoceDiListino] = 10";
    }

    const auto before = snapshot(a.db(), c.tables);
    // Count the statements of a good save made inside a transaction that is then rolled back.
    int count = 0;
    {
        Transaction outer(a.db());
        faulty->disarm();
        QVERIFY2(c.save(*faulty, faulty), qPrintable(faulty->lastErrorText() + PgCluster::instance().logTail(5)));
        count = faulty->statementCount();
        outer.rollback();
    }
    QVERIFY_SAME_ROWS(snapshot(a.db(), c.tables), before);
    QVERIFY(count > 3);
    qInfo("%s: %d statements", qPrintable(save), count);

    for (int n = 1; n <= count; ++n) {
        const QString where = QStringLiteral("statement %1 of %2").arg(n).arg(count);
        faulty->arm(n);
        QVERIFY2(!c.save(*faulty, faulty), qPrintable(where));
        QVERIFY2(faulty->fired(), qPrintable(where));
        QVERIFY2(!a.db().inTransaction(), qPrintable(where));
        QVERIFY_SAME_ROWS_AT(snapshot(a.db(), c.tables), before, where);
    }
    faulty->disarm();
    QVERIFY2(c.save(*faulty, faulty), qPrintable(faulty->lastErrorText()));
    QCOMPARE(faulty->statementCount(), count); // every statement of the real save was broken once
    QStringList results;
    for (const QString &sql : c.result.split(QLatin1Char('|')))
        results << rowValues(a.db(), sql);
    QCOMPARE(results.join(QLatin1Char('|')), stored);
}

QTEST_GUILESS_MAIN(tst_EngineSaves)
#include "tst_engine_saves.moc"
