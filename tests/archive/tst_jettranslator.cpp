/*
 * Compares whole SQL strings before and after the rewriting of Jet syntax for the archive's
 * engine; no database is opened. Each row of the data table pairs a Jet statement with the exact
 * text expected, and a row with equal sides pins down something that must pass through untouched.
 * A last test runs one statement through a dialect with other quotes and placeholders, which shows
 * whether the translator asks the dialect for them.
 */
#include "archive/JetTranslator.h"
#include "archive/SqlDialect.h"

#include <QtTest>

// An engine that numbers its placeholders and quotes names with double quotes.
class NumberingDialect : public SqliteDialect
{
public:
    QString placeholder(int n) const override { return QStringLiteral("$%1").arg(n); }
    QString quoteIdentifier(const QString &id) const override { return QLatin1Char('"') + id + QLatin1Char('"'); }
};

class TestJetTranslator : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before translate() and runs that once per row. Column names and types
    // must match its QFETCH calls.
    void translate_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("engine");
        QTest::newRow("brackets pass") << "SELECT * FROM [tblAnagrafiche] WHERE [IDCategoria] = 4"
                                       << "SELECT * FROM [tblAnagrafiche] WHERE [IDCategoria] = 4";
        // Jet literals put the month first: 02/03/2004 is 3 February, hence '2004-02-03'.
        QTest::newRow("date literal") << "SELECT * FROM [tblAppuntamenti] WHERE [IDUtente] = 3 AND [dtData] = #02/03/2004#"
                                      << "SELECT * FROM [tblAppuntamenti] WHERE [IDUtente] = 3 AND [dtData] = '2004-02-03'";
        QTest::newRow("date range") << "[dtData] >= #01/01/2025# AND [dtData] <= #12/31/2025#"
                                    << "[dtData] >= '2025-01-01' AND [dtData] <= '2025-12-31'";
        QTest::newRow("short date literal") << "[dtData] = #2/3/2004#" << "[dtData] = '2004-02-03'";
        QTest::newRow("not a date") << "[x] = '#12/25/2003#'" << "[x] = '#12/25/2003#'";
        QTest::newRow("hash in LIKE pattern") << "[sCap] LIKE '#####'" << "[sCap] LIKE '#####'";
        // The upper bound is the first day of the next year, excluded, so a value with a time on
        // 31 December 2024 still counts.
        QTest::newRow("year filter") << "SELECT SUM([dDare]) FROM [tblMovimentiCassa] WHERE YEAR([dtData]) = 2024"
                                     << "SELECT SUM([dDare]) FROM [tblMovimentiCassa] WHERE ([dtData] >= '2024-01-01' AND [dtData] < '2025-01-01')";
        QTest::newRow("year filter, more after") << "YEAR([dtData])=2024 AND [IDTipoPagamento] = 2"
                                                 << "([dtData] >= '2024-01-01' AND [dtData] < '2025-01-01') AND [IDTipoPagamento] = 2";
        // The comparison is with 2025 here; a range built from 2024 alone would change the result.
        QTest::newRow("year before arithmetic stays") << "YEAR([dtData]) = 2024 + 1" << "YEAR([dtData]) = 2024 + 1";
        QTest::newRow("year after arithmetic stays") << "1 + YEAR([dtData]) = 2025" << "1 + YEAR([dtData]) = 2025";
        // Dates compare as text and '10000-01-01' sorts before '9999-01-01', so the last
        // four-digit year ends with an included 31 December.
        QTest::newRow("year 9999") << "YEAR([dtData]) = 9999" << "([dtData] >= '9999-01-01' AND [dtData] <= '9999-12-31')";
        QTest::newRow("year 0 stays") << "YEAR([dtData]) = 0" << "YEAR([dtData]) = 0";
        // The upper bound is the prefix with its last letter raised by one, 'ros' to 'rot'. The
        // range only narrows the search; the LIKE kept behind it still decides.
        QTest::newRow("like prefix gets a range")
            << "[sCognomeRS] LIKE 'Ros*'"
            << "([sCognomeRS] >= 'ros' COLLATE CLINORA_NOCASE AND [sCognomeRS] < 'rot' COLLATE CLINORA_NOCASE AND [sCognomeRS] LIKE 'Ros*')";
        // The doubled quote is one character of the prefix D'A, and is doubled again in both
        // bounds.
        QTest::newRow("like prefix with a quote")
            << "[t].[sCognomeRS] LIKE 'D''A*'"
            << "([t].[sCognomeRS] >= 'd''a' COLLATE CLINORA_NOCASE AND [t].[sCognomeRS] < 'd''b' COLLATE CLINORA_NOCASE AND [t].[sCognomeRS] LIKE 'D''A*')";
        QTest::newRow("like without prefix stays") << "[sCognomeRS] LIKE '*ssi'" << "[sCognomeRS] LIKE '*ssi'";
        // On a number, bounds of 12 and 13 would lose 120, which the pattern matches.
        QTest::newRow("like on a number stays") << "[lNumero] LIKE '12*'" << "[lNumero] LIKE '12*'";
        QTest::newRow("not like stays") << "[sCognomeRS] NOT LIKE 'Ros*'" << "[sCognomeRS] NOT LIKE 'Ros*'";
        // An operand is a whole call or bracketed group, not just its last token. The literal
        // cannot be null and stays bare.
        QTest::newRow("concatenation of calls") << "UCASE([sNome]) & '-' & (([a]))" << "COALESCE(UCASE([sNome]), '') || '-' || COALESCE((([a])), '')";
        QTest::newRow("year in select list") << "SELECT YEAR([dtData]) AS [nAnno] FROM [t]" << "SELECT YEAR([dtData]) AS [nAnno] FROM [t]";
        QTest::newRow("not flag") << " WHERE [IDCartellaClinica] = 7 AND NOT [bFatturato]"
                                  << " WHERE [IDCartellaClinica] = 7 AND NOT [bFatturato]";
        QTest::newRow("true false") << "[bFatturato] = True OR [bAutoLogin] = false" << "[bFatturato] = 1 OR [bAutoLogin] = 0";
        QTest::newRow("true inside a string") << "[sNote] = 'True & False'" << "[sNote] = 'True & False'";
        QTest::newRow("true inside brackets") << "[True]" << "[True]";
        QTest::newRow("quote doubled") << "[sCognomeRS] = 'D''Angelo' AND [b] = True" << "[sCognomeRS] = 'D''Angelo' AND [b] = 1";
        QTest::newRow("address book range") << "[sCognomeRS] LIKE '[H-K]*'" << "[sCognomeRS] LIKE '[H-K]*'";
        // Jet's & takes Null as empty text, while || gives NULL if either side is NULL.
        QTest::newRow("concatenation") << "[sCognomeRS] & ' ' & [sNome]" << "COALESCE([sCognomeRS], '') || ' ' || COALESCE([sNome], '')";
        QTest::newRow("double-quoted literal") << "[s] = \"it's\"" << "[s] = 'it''s'";
        QTest::newRow("identifier with true in it") << "[x] = trueValue" << "[x] = trueValue";
        // In SQLite only INTEGER PRIMARY KEY makes the column the rowid itself; LONG would not.
        // Text columns get the collation that the LIKE ranges name.
        QTest::newRow("create table") << "CREATE TABLE [tblDiario] ([IDDiario] LONG PRIMARY KEY, [IDPaziente] LONG, "
                                         "[IDCartellaClinica] LONG, [dtData] DATE, [sDescrizione] TEXT(255), [sNote] MEMO)"
                                      << "CREATE TABLE [tblDiario] ([IDDiario] INTEGER PRIMARY KEY, [IDPaziente] INTEGER, "
                                         "[IDCartellaClinica] INTEGER, [dtData] DATE, [sDescrizione] TEXT COLLATE CLINORA_NOCASE, "
                                         "[sNote] TEXT COLLATE CLINORA_NOCASE)";
    }
    void translate()
    {
        QFETCH(QString, jet);
        QFETCH(QString, engine);
        SqliteDialect dialect;
        QCOMPARE(JetTranslator(dialect).translate(jet), engine);
    }

    // What the dialect answers reaches every part of a statement, nested operands included.
    void dialectPieces()
    {
        NumberingDialect dialect;
        // Placeholders count from 1, left to right, including the one inside COALESCE. The quoted
        // '?' takes no number, so the last is $3.
        QCOMPARE(JetTranslator(dialect).translate(
                     "SELECT [sNome] & ? FROM [tblAnagrafiche] WHERE [IDAnagrafica] = ? AND [sNote] = '?' AND YEAR([dtData]) = 2024 AND [x] = ?"),
                 QStringLiteral("SELECT COALESCE(\"sNome\", '') || COALESCE($1, '') FROM \"tblAnagrafiche\" WHERE \"IDAnagrafica\" = $2 AND \"sNote\" = '?' "
                                "AND (\"dtData\" >= '2024-01-01' AND \"dtData\" < '2025-01-01') AND \"x\" = $3"));
    }
};

QTEST_GUILESS_MAIN(TestJetTranslator)
#include "tst_jettranslator.moc"
