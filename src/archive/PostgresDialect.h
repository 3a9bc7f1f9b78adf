#pragma once

#include "archive/SqlDialect.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

// PostgreSQL (15 and later). Names are quoted in lower case, so a name written in any letter case in the
// archive's SQL (and an unquoted one, which the server folds to lower case) reaches the same column.
//
// Text columns are stored in code point order (ucs_basic) and compared through two functions the archive
// installs with its schema: clinora_case() (letter case folded) and clinora_fold() (case folded and
// accents stripped), both written from the same letter table as the embedded engine's comparison
// (archive/TextOrder.h). Equal texts have equal clinora_case(); the order is clinora_fold() first, then
// clinora_case(). Indexes on text columns are built on those two expressions, so searches and lists
// ordered by a text column read an index.
class PostgresDialect : public SqlDialect
{
public:
    QString name() const override { return QStringLiteral("postgresql"); }
    QString bareType(FieldKind kind) const override;
    QString createIndex(const TableDef &table, const IndexDef &index) const override;
    QString quoteIdentifier(const QString &identifier) const override;
    QString placeholder(int n) const override { return QLatin1Char('$') + QString::number(n); }
    // Code point order, as the byte order of UTF-8 (and under a lower-case name, which the quoting keeps).
    QString textCollation() const override { return QStringLiteral("ucs_basic"); }
    QString dateLiteral(const QDate &date) const override;
    QString booleanLiteral(bool value) const override;
    QString concatOperator() const override { return QStringLiteral("||"); }
    QString nullAsEmpty(const QString &expression) const override;
    QString like(const QString &operand, const QString &jetPattern) const override;
    QString prefixRange(const QString &operand, const QString &prefix) const override;
    QString beginWriteTransaction() const override { return QStringLiteral("BEGIN"); }
    // A share-row-exclusive lock conflicts with itself and with every writer of the table, and is held
    // to the end of the transaction: the next key is read by one save at a time.
    QString lockKeys(const QString &table) const override;
    // The ranges are kept by one trigger function per table, run before each row is written: it sees
    // the rows the statement wrote before it, as the embedded engine's triggers do, so a statement of
    // many rows keeps them exact. Writers of one table take its ranges in turn (an advisory lock).
    QString createFreeKeyTable(const QString &ranges) const override;
    QString triggerNames() const override;
    QStringList freeKeyTriggers(const TableDef &table, const QString &ranges, const QStringList &names) const override;
    QString dropTrigger(const TableDef &table, const QString &name) const override;
    QStringList appendOnlyGuards(const TableDef &table) const override;
    QString lockAppend(const QString &table) const override;
    QString quickCheck() const override { return QStringLiteral("SELECT 'ok'"); }
    // Every table tells of its changes with a notification at commit (the trigger clinora_notify); the
    // connection listens and counts those of other connections. This statement reads that count
    // without asking the server.
    static constexpr auto ChangeCounter = "SELECT clinora_changes_heard()";
    static constexpr auto ChangeChannel = "clinora_changes";
    // The first half of the advisory lock a table's free-key trigger takes (the second: its name hashed).
    static constexpr int FreeKeyLockClass = 0x436C6B;
    QString changeCounter() const override { return QString::fromLatin1(ChangeCounter); }
    ArchiveError errorKind(int engineCode) const override;

    // The code errorKind() reads for a five-character SQLSTATE ("23505").
    static int stateCode(const QByteArray &sqlState);

    // The statements that install the comparison functions and the archive's helper functions
    // (YEAR, UCASE, LCASE, yes/no compared with Jet's numbers). Each can run again.
    static QStringList supportStatements();
    // The letter case and the base letter as the installed functions read them.
    static QChar caseLetter(QChar c);
    static QChar foldLetter(QChar c);
    // True when every character of `text` is one the installed functions fold as the embedded engine.
    static bool foldsLikeEmbedded(const QString &text);
    // The Jet pattern as an anchored regular expression over clinora_case() of the text.
    static QString likeRegex(const QString &jetPattern);

    // Rewrites text comparisons and orderings of the engine SQL (after translation) through the two
    // functions: `"sX" = $1` -> fold and case compared, `ORDER BY "sX" DESC` -> both keys descending.
    // `isText` tells a column name (as quoted, lower case) holds text.
    static QString compareTextByFolding(const QString &engineSql, const std::function<bool(const QString &)> &isText);
};
