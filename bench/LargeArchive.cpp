/*
 * Fills a new archive with a synthetic practice whose contents depend only on the requested size,
 * and readies a benchmark's command line, folder and settings around it. prepareBench comes first:
 * it works out scale and runs, loads the settings of the scale's folder, and calls
 * generateLargeArchive only when the database file is absent. Generation creates the archive, then
 * inserts table after table through one Writer inside one transaction, tying rows together by
 * arithmetic on the row number and drawing the rest from a seeded generator. openBenchArchive
 * comes last, since it relies on the files prepareBench configured.
 */
#include "LargeArchive.h"

#include "archive/ArchiveCreator.h"
#include "archive/ArchiveHelpers.h"
#include "archive/Archive.h"
#include "archive/SqlCipherConnection.h"
#include "base/AppSettings.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>

namespace bench {

namespace {

// Picked at random by position, so adding, removing or reordering entries changes the generated
// people. The search benchmark looks for surnames starting with "Ros", which Rossi and Rossetti
// satisfy; names with spaces, apostrophes and accented capitals give the ordering varied input.
const QStringList kSurnames = {"Rossi", "Russo", "Ferrari", "Esposito", "Bianchi", "Romano", "Colombo", "Ricci",
                               "Marino", "Greco", "Bruno", "Gallo", "Conti", "De Luca", "Mancini", "Costa",
                               "Giordano", "Rizzo", "Lombardi", "Moretti", "Barbieri", "Fontana", "Santoro",
                               "Mariani", "Rinaldi", "Caruso", "Ferrara", "Galli", "Martini", "Leone", "Longo",
                               "Gentile", "Martinelli", "Vitale", "Lombardo", "Serra", "Coppola", "De Santis",
                               "D'Angelo", "Marchetti", "Parisi", "Villa", "Conte", "Ferraro", "Ferri", "Fabbri",
                               "Bianco", "Marini", "Grasso", "Valentini", "Messina", "Sala", "De Angelis",
                               "Gatti", "Pellegrini", "Palumbo", "Sanna", "Farina", "Rizzi", "Monti", "Cattaneo",
                               "Morelli", "Amato", "Silvestri", "Mazza", "Testa", "Grassi", "Pellegrino",
                               "Carbone", "Giuliani", "Benedetti", "Barone", "Rossetti", "Caputo", "Montanari",
                               "Guerra", "Palmieri", "Bernardi", "Martino", "Fiore", "De Rosa", "Ferretti",
                               "Bellini", "Basile", "Riva", "Donati", "Piras", "Vitali", "Battaglia", "Sartori",
                               "Neri", "Costantini", "Milani", "Pagano", "Ruggiero", "Sorrentino", "D'Amico",
                               "Orlando", "Damico", "Negri", "Zanetti", "Ìsola", "Élite"};
const QStringList kNames = {"Marco", "Giulia", "Luca", "Francesca", "Andrea", "Chiara", "Alessandro", "Sara",
                            "Matteo", "Martina", "Lorenzo", "Elena", "Davide", "Alessia", "Simone", "Valentina",
                            "Federico", "Giorgia", "Riccardo", "Anna", "Nicolò", "Paola", "Stefano", "Laura"};
const QStringList kTreatments = {"Visita di controllo", "Igiene orale professionale", "Otturazione in composito",
                                 "Devitalizzazione monoradicolare", "Estrazione semplice", "Corona in ceramica",
                                 "Impianto osteointegrato", "Sbiancamento", "Radiografia endorale", "Ablazione tartaro"};

// Inserts rows while building each table's INSERT text only once. The text is cached under the
// table name alone, so every call for a table must pass the same fields in the same order; a
// different list would still run with the first call's columns.
class Writer
{
public:
    explicit Writer(Connection &c) : m_c(c) {}
    bool insert(const QString &table, const QStringList &fields, const QVariantList &values)
    {
        // operator[] adds an empty entry for a table not seen before, and the reference lets the
        // text built below land directly in the cache.
        QString &sql = m_sql[table];
        if (sql.isEmpty()) {
            QStringList q, marks;
            for (const QString &f : fields) {
                // Brackets quote the names; the values are never put into the text but bound to
                // the marks, so the D'Angelo surname needs no escaping.
                q << QLatin1Char('[') + f + QLatin1Char(']');
                marks << QStringLiteral("?");
            }
            sql = QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)").arg(table, q.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        }
        return m_c.execute(sql, values);
    }

private:
    // Borrowed: the connection must outlive the writer.
    Connection &m_c;
    QHash<QString, QString> m_sql;
};

} // namespace

LargeArchiveSize LargeArchiveSize::scaled(int factor)
{
    // Starts from the default member values, so factor 5 gives 100,000 people and 1,500,000
    // document lines. Scaling all the counts alike keeps the ratios between tables, such as five
    // lines per document.
    LargeArchiveSize s;
    for (int *n : {&s.people, &s.treatments, &s.documents, &s.lines, &s.cashMovements, &s.stockMovements, &s.appointments})
        *n *= factor;
    return s;
}

bool generateLargeArchive(const QString &file, const QString &password, const QString &municipalities,
                          const LargeArchiveSize &size, QString *error)
{
    archive::NewArchive spec{file, password, QStringLiteral("DEMO"), QStringLiteral("CLINORA5"), municipalities};
    if (!archive::createArchive(spec, error))
        return false;
    SqlCipherConnection c;
    if (!c.open(file, password, OpenMode::ReadWrite)) {
        if (error)
            *error = c.lastErrorText();
        return false;
    }
    c.setSchema(&schema::archiveTables());
    // The fixed seed makes the data repeatable, but only while the draws keep their order: one
    // extra call to pick, amount or date shifts every random value after it.
    QRandomGenerator rng(20261218);
    auto pick = [&](const QStringList &l) { return l[int(rng.bounded(qint64(l.size())))]; };
    // Drawn in whole cents below the limit: amount(800) gives 0.00 to 799.99.
    auto amount = [&](int max) { return double(rng.bounded(max * 100)) / 100.0; };
    const QDate first(2019, 1, 1);
    // Offsets run from 0 to 2919 days, so dates span 2019-01-01 to 2026-12-29, which covers the
    // 2024 periods the archive benchmark queries.
    auto date = [&] { return first.addDays(rng.bounded(8 * 365)); };

    // One transaction holds all the rows, sparing a commit per insert. If it did not start, ok is
    // false and each loop below is skipped.
    Transaction tx(c);
    Writer w(c);
    bool ok = tx.isActive();
    for (int i = 1; ok && i <= size.people; ++i) {
        // Every 50th person gets category 4, and other multiples of 97 get 5; 4850 is a multiple
        // of both and gets 4. The agenda benchmark takes its collaborators from category 4 and
        // needs at least 20 of them.
        const int category = i % 50 == 0 ? 4 : (i % 97 == 0 ? 5 : 1);
        ok = w.insert(QStringLiteral("tblAnagrafiche"),
                      {"IDAnagrafica", "IDCategoria", "IDTitolo", "sCognomeRS", "sNome", "sIndirizzo", "sCitta", "sCap",
                       "sProvincia", "sTelefono", "sCellulare", "sEMail", "sSesso", "dtDataDiNascita", "sLuogoDiNascita",
                       "sCodiceFiscale", "sNote"},
                      {i, category, 1 + i % 5, pick(kSurnames), pick(kNames), QStringLiteral("Via Roma %1").arg(i % 300 + 1),
                       QStringLiteral("Padova"), QStringLiteral("35100"), QStringLiteral("PD"),
                       QStringLiteral("049 %1").arg(1000000 + i), QStringLiteral("333 %1").arg(2000000 + i),
                       QStringLiteral("paziente%1@example.org").arg(i), i % 2 ? QStringLiteral("M") : QStringLiteral("F"),
                       QDate(1940, 1, 1).addDays(rng.bounded(25000)), QStringLiteral("Padova"),
                       QStringLiteral("RSSMRA80A01G224%1").arg(QChar('A' + i % 26)), QString()});
    }
    // Shared by treatments and document lines, each of which puts its own key in front. Both value
    // lists below must follow this order.
    const QStringList lineFields = {"IDCartellaClinica", "IDVoceDiListino", "IDPaziente", "IDDocumentoFiscale",
                                    "sCodiceInterno", "sDescrizione", "dPrezzo", "dQuantita", "dTotale", "IDAliquotaIVA",
                                    "IDUnitaDiMisura", "bFatturato"};
    for (int i = 1; ok && i <= size.treatments; ++i) {
        const double price = amount(800);
        // Foreign keys wrap with 1 + i % count, which stays within 1 to count, so people and
        // documents must not be zero here. Every third treatment is unbilled: document 0 goes
        // together with a false bFatturato.
        ok = w.insert(QStringLiteral("tblPrestazioni"), QStringList{"IDPrestazione"} + lineFields,
                      {i, 1 + i % 30000, 1 + i % 40, 1 + i % size.people, i % 3 ? 1 + i % size.documents : 0,
                       QStringLiteral("P%1").arg(i % 40), pick(kTreatments), price, 1.0, price, 5, 1, i % 3 != 0});
    }
    for (int i = 1; ok && i <= size.documents; ++i)
        ok = w.insert(QStringLiteral("tblDocumentiFiscali"),
                      {"IDDocumentoFiscale", "IDTipoDocumento", "lNumero", "dtData", "IDIntestatario", "IDTipoPagamento",
                       "dTotaleRighe", "dTotaleIVA", "dImportoDovuto", "bDefinitivo"},
                      {i, i % 10 ? 1 : 3, i, date(), 1 + i % size.people, 1 + i % 5, amount(2000), 0.0, amount(2000), true});
    for (int i = 1; ok && i <= size.lines; ++i) {
        // Kept in a variable because price and total must be equal at quantity 1; two calls would
        // draw two amounts.
        const double price = amount(800);
        ok = w.insert(QStringLiteral("tblRighe"), QStringList{"IDRiga"} + lineFields,
                      {i, 0, 1 + i % 40, 1 + i % size.people, 1 + i % size.documents, QStringLiteral("P%1").arg(i % 40),
                       pick(kTreatments), price, 1.0, price, 5, 1, true});
    }
    // Each movement fills one side only: three in four carry dDare, every fourth dAvere.
    for (int i = 1; ok && i <= size.cashMovements; ++i)
        ok = w.insert(QStringLiteral("tblMovimentiCassa"),
                      {"IDMovimentoCassa", "dtData", "IDAnagrafica", "sDescrizione", "IDTipoPagamento", "dDare", "dAvere",
                       "IDDocumentoFiscale", "IDUtente"},
                      {i, date(), 1 + i % size.people, QStringLiteral("Fattura n. %1").arg(i), 1 + i % 5,
                       i % 4 ? amount(1500) : 0.0, i % 4 ? 0.0 : amount(500), 1 + i % size.documents, 50});
    for (int i = 1; ok && i <= size.stockMovements; ++i)
        ok = w.insert(QStringLiteral("tblMovimentiMagazzino"),
                      {"IDMovimentoMagazzino", "IDVoceDiListino", "dtData", "iMagazzino", "dQuantitaIN", "dQuantitaOUT",
                       "sDescrizione"},
                      {i, 1 + i % 40, date(), 1 + i % 3, i % 2 ? 10.0 : 0.0, i % 2 ? 0.0 : 1.0, QStringLiteral("Carico")});
    // Users are the multiples of 50 up to 500, people given category 4 above. Times run from 08.00
    // to 18.30: row 1 gives 09.30, row 10 gives 18.00.
    for (int i = 1; ok && i <= size.appointments; ++i)
        ok = w.insert(QStringLiteral("tblAppuntamenti"), {"IDAppuntamento", "IDUtente", "IDPaziente", "dtData", "sOra", "sNote"},
                      {i, 50 * (1 + i % 10), 1 + i % size.people, date(), QStringLiteral("%1.%2").arg(8 + i % 11, 2, 10, QLatin1Char('0')).arg(i % 2 ? 30 : 0, 2, 10, QLatin1Char('0')),
                       QString()});
    // Taken before ANALYZE runs another statement on the same connection.
    if (!ok && error)
        *error = c.lastErrorText();
    ok = ok && tx.commit();
    // Gathers the statistics SQLite's planner uses to choose indexes, once the rows are in place.
    // Its result does not affect the return value.
    c.execute(QStringLiteral("ANALYZE"));
    return ok;
}

bool prepareBench(const QStringList &arguments, const QString &defaultBase, int defaultRuns, int minimumRuns,
                  BenchSetup *setup)
{
    setup->runs = defaultRuns;
    QString base = defaultBase;
    for (int i = 1; i < arguments.size(); ++i) {
        // A value that is not a number reads as 0 and is raised to the minimum, so "--scale x"
        // means 1. Any other argument is the base folder, the last one winning.
        if (arguments[i] == QLatin1String("--scale") && i + 1 < arguments.size())
            setup->scale = qMax(1, arguments[++i].toInt());
        else if (arguments[i] == QLatin1String("--runs") && i + 1 < arguments.size())
            setup->runs = qMax(minimumRuns, arguments[++i].toInt());
        else
            base = arguments[i];
    }
    const QString folder = base + QStringLiteral("/scale%1").arg(setup->scale);
    QDir().mkpath(folder + QStringLiteral("/Data"));
    // Must precede the reads of AppSettings below, which supply this scale's file and password.
    fnLoadPreferences(folder);
    setup->file = AppSettings.DatabaseFile;
    setup->password = AppSettings.archivePassword();
    archive::configureFiles(setup->file, AppSettings.PrintDatabaseFile, setup->password);
    if (!QFileInfo::exists(setup->file)) {
        std::printf("Generating %s (scale %d) ...\n", qPrintable(setup->file), setup->scale);
        // Shows the notice before the long generation even when the output is buffered.
        std::fflush(stdout);
        QElapsedTimer t;
        t.start();
        QString error;
        if (!generateLargeArchive(setup->file, setup->password,
                                  QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Data/comuni.json"),
                                  LargeArchiveSize::scaled(setup->scale), &error)) {
            std::fprintf(stderr, "generation failed: %s\n", qPrintable(error));
            return false;
        }
        std::printf("generated in %.1f s\n", double(t.elapsed()) / 1000.0);
    }
    std::printf("scale %d, %d runs per figure, archive %.0f MB\n", setup->scale, setup->runs,
                double(QFileInfo(setup->file).size()) / 1e6);
    std::fflush(stdout);
    return true;
}

ConnectionPtr openBenchArchive(const BenchSetup &setup)
{
    // The open call takes no path, so prepareBench must have run; `setup` only names the file in
    // the message.
    fnUpdateSchema();
    const archive::OpenResult r = archive::openArchive();
    if (!r.connection)
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(setup.file), qPrintable(r.errorText));
    return r.connection;
}

} // namespace bench
