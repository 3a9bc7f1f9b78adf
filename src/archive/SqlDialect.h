#pragma once

#include "archive/ArchiveError.h"
#include "archive/Schema.h"

#include <QDate>
#include <QString>

// Everything that differs between database engines: the data definition generated from the schema, the
// pieces the Jet-dialect translator writes in place of Jet's own forms, how a save takes its keys under
// a lock, and what an engine's error code means.
class SqlDialect
{
public:
    virtual ~SqlDialect() = default;

    virtual QString name() const = 0;

    // Data definition from the schema.
    // The engine's type of a column of this kind, without a default (a key: its column as the key).
    virtual QString bareType(FieldKind kind) const = 0;
    // A column of the schema: numbers not written take 0, as the windows' filters on "no document
    // yet" (= 0) expect.
    QString columnType(const FieldDef &field) const;
    virtual QString createTable(const TableDef &table) const;
    virtual QString createIndex(const TableDef &table, const IndexDef &index) const;
    // Adds a column an older archive lacks, with the default a new row would take.
    virtual QString addColumn(const TableDef &table, const FieldDef &field) const;
    // The unique "PrimaryKey" index on the table's key, and the engine's (global) name of an index.
    IndexDef primaryKeyIndex(const TableDef &table) const;
    QString indexName(const TableDef &table, const IndexDef &index) const;

    virtual QString quoteIdentifier(const QString &identifier) const;
    // The n-th (from 1) bound value.
    virtual QString placeholder(int n) const = 0;

    // Text compares without letter case, and orders without accents: the name of that comparison.
    virtual QString textCollation() const = 0;

    // Jet forms rewritten by the translator.
    virtual QString dateLiteral(const QDate &date) const = 0;   // #mm/dd/yyyy#
    virtual QString booleanLiteral(bool value) const = 0;       // True / False
    virtual QString concatOperator() const = 0;                 // &
    // An operand of Jet's &, which reads a null as empty text.
    virtual QString nullAsEmpty(const QString &expression) const;
    // A Jet type name inside CREATE TABLE (LONG, TEXT(50), MEMO, DATE, YESNO, ...); other names as they are.
    QString jetType(const QString &jetTypeName, int width) const;
    // `operand LIKE 'jetPattern'` (the pattern as written between the quotes, quotes doubled).
    virtual QString like(const QString &operand, const QString &jetPattern) const = 0;
    // A condition true for every text that starts with `prefix` under the archive's comparison, which
    // an index on `operand` serves; empty when the engine cannot write one.
    virtual QString prefixRange(const QString &operand, const QString &prefix) const;
    // YEAR(operand) = year, as a range on the stored dates.
    virtual QString yearEquals(const QString &operand, int year) const;
    // A string literal.
    QString textLiteral(const QString &text) const;

    // Saves take their keys inside the transaction this statement opens, under the archive's write lock.
    virtual QString beginWriteTransaction() const = 0;
    // Inside that transaction, the statement that serialises key taking on `table`; empty when the
    // transaction already holds the lock.
    virtual QString lockKeys(const QString &table) const = 0;

    // The archive's record of each keyed table's free keys (archive/FreeKeys.h), kept by triggers in the
    // engine's own form; the engine keeps none when createFreeKeyTable() is empty.
    // The table of the ranges: (tbl, lo, hi), keyed by tbl and lo.
    virtual QString createFreeKeyTable(const QString &) const { return {}; }
    // A statement whose first column names every trigger of the archive.
    virtual QString triggerNames() const { return {}; }
    // The statements that make the triggers `names` (on insert, on delete, on a change of key) keeping the
    // ranges of `table` in the table `ranges`.
    virtual QStringList freeKeyTriggers(const TableDef &, const QString &, const QStringList &) const { return {}; }
    virtual QString dropTrigger(const TableDef &table, const QString &name) const;

    // The statements that make the engine refuse every change and deletion of the rows of `table`
    // (TableDef::appendOnly), whoever writes: made by the schema update, again at each run (they replace
    // what is there).
    virtual QStringList appendOnlyGuards(const TableDef &table) const = 0;
    // Inside a write transaction, the statement that serialises the writers of the append-only `table`
    // until the transaction ends (taken before its next key is read); empty when the transaction already
    // holds the lock.
    virtual QString lockAppend(const QString &table) const = 0;

    // The statement of the engine's quick integrity check; its rows read "ok" when nothing is wrong.
    virtual QString quickCheck() const = 0;

    // A cheap statement whose one value changes whenever another connection committed a change to the
    // archive (archive/ChangeWatcher.h); empty when the engine has none and tells of changes otherwise.
    virtual QString changeCounter() const { return {}; }

    // What an engine error code means (the extended code where the engine has one).
    virtual ArchiveError errorKind(int engineCode) const = 0;
};

// SQLite as built into SQLCipher (SQL of SQLite 3.15).
class SqliteDialect : public SqlDialect
{
public:
    // The connection installs the program's comparison under this name. It is not NOCASE: a built-in
    // collation replaced by another order makes the indexes look damaged to every other SQLite client.
    static constexpr auto Collation = "CLINORA_NOCASE";

    QString name() const override { return QStringLiteral("sqlcipher"); }
    QString bareType(FieldKind kind) const override;
    QString placeholder(int) const override { return QStringLiteral("?"); }
    QString textCollation() const override { return QString::fromLatin1(Collation); }
    QString dateLiteral(const QDate &date) const override;
    QString booleanLiteral(bool value) const override;
    QString concatOperator() const override { return QStringLiteral("||"); }
    QString like(const QString &operand, const QString &jetPattern) const override;
    QString prefixRange(const QString &operand, const QString &prefix) const override;
    QString beginWriteTransaction() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QString lockKeys(const QString &) const override { return {}; }
    QString createFreeKeyTable(const QString &ranges) const override;
    QString triggerNames() const override;
    QStringList freeKeyTriggers(const TableDef &table, const QString &ranges, const QStringList &names) const override;
    QStringList appendOnlyGuards(const TableDef &table) const override;
    QString lockAppend(const QString &) const override { return {}; }
    QString quickCheck() const override { return QStringLiteral("PRAGMA quick_check"); }
    QString changeCounter() const override { return QStringLiteral("PRAGMA data_version"); }
    ArchiveError errorKind(int engineCode) const override;
};
