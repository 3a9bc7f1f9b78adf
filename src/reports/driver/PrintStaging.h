#pragma once
// The print archive (AppSettings.PrintDatabaseFile): before every print a window copies what it prints
// into its tables, already resolved into display values, together with the practice header. The report
// templates know these tables only as variables and fields named prefix + "_" + field name.

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantHash>
#include <QVariantList>

#include "archive/Archive.h"

#include <QHash>

#include <array>
#include <memory>

class Connection;
class Transaction;

namespace reports {

// The print tables and the prefixes their rows carry in the templates.
namespace printtable {
inline constexpr auto Azienda = "tblAzienda";                       // "INT", the practice header
inline constexpr auto AliquoteIVA = "tblAliquoteIVA";               // "ALI"
inline constexpr auto Classi = "tblClassi";                         // "CLA"
inline constexpr auto RegistroAttivita = "tblRegistroAttivita";     // "REG"
inline constexpr auto Titoli = "tblTitoli";                         // "TIT"
inline constexpr auto UnitaDiMisura = "tblUnitaDiMisura";           // "UM"
inline constexpr auto Comuni = "tblComuni";                         // "COM"
inline constexpr auto Appuntamenti = "tblAppuntamenti";             // "AGE"
inline constexpr auto Diario = "tblDiario";                         // "DIA"
inline constexpr auto VociDiListino = "tblVociDiListino";           // "VOC" items, "RIG" document lines
inline constexpr auto MovimentiCassa = "tblMovimentiCassa";         // "CAS"
inline constexpr auto DocumentiFiscali = "tblDocumentiFiscali";     // "DOC"
inline constexpr auto Anagrafiche = "tblAnagrafiche";               // "ANA"
inline constexpr auto CartelleCliniche = "tblCartelleCliniche";     // "CAR"
inline constexpr auto PrescrizioniMediche = "tblPrescrizioniMediche"; // "PMD"
inline constexpr auto SpeseSanitarie = "tblSpeseSanitarie";         // "TS", a batch of the health-expense transmission
inline constexpr auto Richiami = "tblRichiami";                     // "RIC", the recalls due (list and address labels)
} // namespace printtable

inline constexpr auto kHeaderPrefix = "INT";
// The maker's notice printed in the practice header (INT_AppCopyright), with the year of the print's day.
QString fnAppCopyright(const QDate &printDay);

// The free slots of the practice header. A window with nothing to say leaves the defaults: 0, empty
// texts and the date value 1, which is stored as today's date. A date slot takes a QDate (or
// QDateTime), a day number (days from 30 December 1899; 1 means today) or a null QVariant (no date).
struct HeaderValues
{
    std::array<double, 6> numbers{};
    std::array<QString, 6> texts;
    std::array<QVariant, 6> dates{QVariant(1), QVariant(1), QVariant(1), QVariant(1), QVariant(1), QVariant(1)};
};

// One print's staging: the print archive opened once and one transaction around everything a print
// stages (header, rows, extra row), so a print costs one commit however many rows it has, and a print
// that fails half-way leaves the print archive as it was. Nothing is visible to a reader of another
// connection until commit(); a PrintStaging destroyed uncommitted rolls its work back.
class PrintStaging
{
public:
    // On the print archive of the configured settings.
    PrintStaging();
    // On `connection` (tests hand in a fault-injecting one).
    explicit PrintStaging(ConnectionPtr connection);
    ~PrintStaging();
    PrintStaging(const PrintStaging &) = delete;
    PrintStaging &operator=(const PrintStaging &) = delete;

    // The archive is open and the transaction active: staging may go on.
    bool isOpen() const { return m_connection && m_tx; }
    // A statement failed (the engine refused a row, the header or emptying a table): commit() then rolls
    // everything back. Rows refused by their content (an empty ID) do not count.
    bool failed() const { return m_failed; }
    const ConnectionPtr &connection() const { return m_connection; }
    QString errorText() const { return m_error; }

    // As fnStageHeader / fnStageRow / fnClearPrintTable below, inside this print's transaction.
    bool stageHeader(bool clear, const std::array<double, 6> &numbers, const std::array<QString, 6> &texts,
                     const std::array<QVariant, 6> &dates, int pageCount);
    bool stageHeader(bool clear, const HeaderValues &values = {}, int pageCount = 1);
    bool stageRow(const QString &table, bool clear, const QVariantList &values);
    bool stageRow(const QString &table, bool clear, const QVariantHash &values);
    bool clearTable(const QString &table);

    // Ends the transaction; false (and everything rolled back) when a statement failed or the engine
    // refused the commit.
    bool commit();

    // Empties every print table, in one transaction on `connection`: the rows of a print hold patient
    // data and are kept no longer than the print job.
    static bool clearAll(Connection &connection);

private:
    explicit PrintStaging(const archive::OpenResult &open);
    bool failedWith(Connection &c); // records the engine's error; always false

    ConnectionPtr m_connection;
    std::unique_ptr<Transaction> m_tx;
    QHash<QString, QString> m_insertSql; // by table: the INSERT of a whole row
    QString m_error;
    bool m_failed = false;
};

// The functions below each stage one step in a transaction of its own, on the configured print
// archive; a print stages through one PrintStaging (PrintCommand does).

// Writes the practice header, one row: the first practice of the archive's tblAzienda (lowest key),
// AppTitle, AppCopyright, nPagine = `pageCount`, and, with `clear` (a new print), the free slots.
// Without `clear` the existing header row is brought up to date and its free slots stay as they are.
// Returns false on any error (the print archive is then as it was).
bool fnStageHeader(bool clear, const std::array<double, 6> &numbers, const std::array<QString, 6> &texts,
                   const std::array<QVariant, 6> &dates, int pageCount);
bool fnStageHeader(bool clear, const HeaderValues &values = {}, int pageCount = 1);

// Adds one row to print table `table`. With `clear` the table is emptied first (the first row of a
// print), so it never holds rows of an earlier print. A row whose ID is empty (null or blank text) is
// not added (the table is still emptied with `clear`) and the answer is false. Values are converted to
// the kinds of the fields (numbers from C or Italian text, dates from QDate, ISO or dd/mm/yyyy text).
// `values` in the table's field order, ID first; more values than fields is an error. A row the engine
// refuses (its ID staged already) leaves the table as it was.
bool fnStageRow(const QString &table, bool clear, const QVariantList &values);
// `values` by field name (without letter case); fields not named stay empty; a name the table does not
// have is an error and nothing is written.
bool fnStageRow(const QString &table, bool clear, const QVariantHash &values);

// Empties a print table (a print with no rows must not show the rows of the previous one).
bool fnClearPrintTable(const QString &table);

// The SELECT that reads a print table in the order its rows were staged.
QString fnPrintTableSource(const QString &table);


} // namespace reports
