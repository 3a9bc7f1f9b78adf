#include "archive/SqlDialect.h"

#include "archive/TextOrder.h"

#include <QHash>
#include <QStringList>

#ifndef SQLITE_HAS_CODEC
// SQLCipher's sqlite3.h declares its key functions only under this macro, so it has to be set
// before the include.
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>

// Bracket quoting has no escape for a closing bracket, so it is dropped: a]b becomes [ab].
QString SqlDialect::quoteIdentifier(const QString &identifier) const
{
    QString id = identifier;
    id.remove(QLatin1Char(']'));
    return QLatin1Char('[') + id + QLatin1Char(']');
}

// Doubling keeps an apostrophe inside the literal: O'Neil becomes 'O''Neil'.
QString SqlDialect::textLiteral(const QString &text) const
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

IndexDef SqlDialect::primaryKeyIndex(const TableDef &table) const
{
    return IndexDef{QStringLiteral("PrimaryKey"), {table.keyField}, true};
}

// With the table name in front, a table Visits gets Visits_PrimaryKey. Other names pass unchanged,
// so the schema must keep them distinct across tables.
QString SqlDialect::indexName(const TableDef &table, const IndexDef &index) const
{
    // Index names are per table in Jet ("PrimaryKey" on every table) but global in most engines.
    return index.name == QLatin1String("PrimaryKey") ? table.name + QLatin1String("_PrimaryKey") : index.name;
}

QString SqlDialect::columnType(const FieldDef &field) const
{
    const QString type = bareType(field.kind);
    return field.kind == FieldKind::Long || field.kind == FieldKind::Double ? type + QLatin1String(" DEFAULT 0") : type;
}

QString SqlDialect::jetType(const QString &jetTypeName, int) const
{
    static const QHash<QString, FieldKind> kinds = {
        {QStringLiteral("LONG"), FieldKind::Long},     {QStringLiteral("INTEGER"), FieldKind::Long},
        {QStringLiteral("SHORT"), FieldKind::Long},    {QStringLiteral("COUNTER"), FieldKind::Long},
        {QStringLiteral("BYTE"), FieldKind::Long},     {QStringLiteral("INT"), FieldKind::Long},
        {QStringLiteral("TEXT"), FieldKind::Text},     {QStringLiteral("MEMO"), FieldKind::Text},
        {QStringLiteral("CHAR"), FieldKind::Text},     {QStringLiteral("VARCHAR"), FieldKind::Text},
        {QStringLiteral("LONGTEXT"), FieldKind::Text}, {QStringLiteral("DOUBLE"), FieldKind::Double},
        {QStringLiteral("SINGLE"), FieldKind::Double}, {QStringLiteral("CURRENCY"), FieldKind::Double},
        {QStringLiteral("FLOAT"), FieldKind::Double},  {QStringLiteral("REAL"), FieldKind::Double},
        {QStringLiteral("DATE"), FieldKind::Date},     {QStringLiteral("DATETIME"), FieldKind::Date},
        {QStringLiteral("TIME"), FieldKind::Time},     {QStringLiteral("YESNO"), FieldKind::Bool},
        {QStringLiteral("BIT"), FieldKind::Bool},      {QStringLiteral("LOGICAL"), FieldKind::Bool},
    };
    const auto it = kinds.constFind(jetTypeName.toUpper());
    return it == kinds.constEnd() ? jetTypeName : bareType(it.value());
}

QString SqlDialect::createTable(const TableDef &table) const
{
    QStringList columns;
    for (const FieldDef &f : table.fields)
        columns << quoteIdentifier(f.name) + QLatin1Char(' ') + columnType(f);
    // The two-argument arg() substitutes in one pass, so a percent sign in a name is not taken for
    // a placeholder.
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(table.name), columns.join(QLatin1String(", ")));
}

QString SqlDialect::createIndex(const TableDef &table, const IndexDef &index) const
{
    QStringList fields;
    for (const QString &f : index.fields)
        fields << quoteIdentifier(f);
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(indexName(table, index)),
             quoteIdentifier(table.name), fields.join(QLatin1String(", ")));
}

// SQLite refuses to add a PRIMARY KEY column this way, and a NOT NULL one needs a non-null
// default, which the Bool type carries.
QString SqlDialect::addColumn(const TableDef &table, const FieldDef &field) const
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
        .arg(quoteIdentifier(table.name), quoteIdentifier(field.name), columnType(field));
}

// In SQL, joining text with NULL gives NULL, which would lose the whole result.
QString SqlDialect::nullAsEmpty(const QString &expression) const
{
    return QStringLiteral("COALESCE(%1, '')").arg(expression);
}

QString SqlDialect::prefixRange(const QString &, const QString &) const
{
    return {};
}

// Comparing the bare operand, not a function of it, lets an index on the column serve. For 2023
// the range runs from 2023-01-01 up to but excluding 2024-01-01.
QString SqlDialect::yearEquals(const QString &operand, int year) const
{
    // Up to the first day of the next year; the last year a date can hold has no next one.
    if (year >= 9999)
        return QStringLiteral("(%1 >= %2 AND %1 <= %3)")
            .arg(operand, dateLiteral(QDate(year, 1, 1)), dateLiteral(QDate(year, 12, 31)));
    return QStringLiteral("(%1 >= %2 AND %1 < %3)")
        .arg(operand, dateLiteral(QDate(year, 1, 1)), dateLiteral(QDate(year + 1, 1, 1)));
}

QString SqliteDialect::bareType(FieldKind kind) const
{
    switch (kind) {
    case FieldKind::Key:
        return QStringLiteral("INTEGER NOT NULL PRIMARY KEY");
    case FieldKind::Long:
        return QStringLiteral("INTEGER");
    case FieldKind::Double:
        return QStringLiteral("REAL");
    case FieldKind::Date:
        return QStringLiteral("DATE");
    case FieldKind::Time:
        return QStringLiteral("TIME");
    case FieldKind::Bool:
        return QStringLiteral("BOOLEAN NOT NULL DEFAULT 0");
    case FieldKind::Text:
    case FieldKind::Memo:
        break;
    }
    return QStringLiteral("TEXT COLLATE ") + textCollation();
}

// ISO dates have fixed-width parts, so comparing them as text also orders them by time.
QString SqliteDialect::dateLiteral(const QDate &date) const
{
    return QLatin1Char('\'') + date.toString(Qt::ISODate) + QLatin1Char('\'');
}

QString SqliteDialect::booleanLiteral(bool value) const
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// The pattern goes in as it stands, with its quotes already doubled; textLiteral() would double
// them again.
QString SqliteDialect::like(const QString &operand, const QString &jetPattern) const
{
    // The connection's like() speaks Jet's patterns and compares as the archive does.
    return operand + QLatin1String(" LIKE '") + jetPattern + QLatin1Char('\'');
}

QString SqliteDialect::prefixRange(const QString &operand, const QString &prefix) const
{
    const QString lower = textorder::lowerBound(prefix);
    // No lower bound means no usable range, and the caller gets an empty string.
    if (lower.isEmpty())
        return {};
    const QString collate = QLatin1String(" COLLATE ") + textCollation();
    const QString upper = textorder::upperBound(prefix);
    QString range = operand + QLatin1String(" >= ") + textLiteral(lower) + collate;
    // Without an upper bound the range stays open at the top.
    if (!upper.isEmpty())
        range += QLatin1String(" AND ") + operand + QLatin1String(" < ") + textLiteral(upper) + collate;
    return range;
}

QString SqlDialect::dropTrigger(const TableDef &, const QString &name) const
{
    return QStringLiteral("DROP TRIGGER IF EXISTS [%1]").arg(name);
}

QStringList SqliteDialect::appendOnlyGuards(const TableDef &t) const
{
    // A DELETE without WHERE goes through the trigger too: SQLite empties a table at once only when it has
    // no triggers.
    QStringList statements;
    for (const char *what : {"UPDATE", "DELETE"}) {
        const QString verb = QString::fromLatin1(what);
        statements << QStringLiteral("CREATE TRIGGER IF NOT EXISTS [clinora_ro_%1_%2] BEFORE %3 ON [%2] "
                                     "BEGIN SELECT RAISE(ABORT, '%2: rows are only ever added, never changed or deleted'); END")
                          .arg(verb.toLower(), t.name, verb);
    }
    return statements;
}

namespace {

// The statements that keep the ranges of `t` in `ranges` when the key `k` ("NEW.[key]") becomes a key.
QString sqliteTakeKey(const TableDef &t, const QString &ranges, const QString &k)
{
    const QString &F = ranges;
    const QString T = t.name;
    const QString K = t.keyField;
    const QString name = QLatin1Char('\'') + T + QLatin1Char('\'');
    // The range holding k, if any, is the one with the greatest start not above k.
    const QString holder = QStringLiteral("(SELECT MAX([lo]) FROM [%1] WHERE [tbl] = %2 AND [lo] >= 1 AND [lo] <= %3)").arg(F, name, k);
    const QString topRange = QStringLiteral("(SELECT MAX([lo]) FROM [%1] WHERE [tbl] = %2 AND [lo] >= 1)").arg(F, name);
    return QStringLiteral(
               // its part above k
               "INSERT INTO [%1] ([tbl], [lo], [hi]) SELECT %2, %4 + 1, [hi] FROM [%1] "
               "WHERE %4 >= 1 AND [tbl] = %2 AND [lo] = %5 AND [hi] > %4; "
               // its part below k
               "UPDATE [%1] SET [hi] = %4 - 1 WHERE %4 >= 1 AND [tbl] = %2 AND [lo] = %5 AND [lo] < %4 AND [hi] >= %4; "
               // or the whole range when it starts at k
               "DELETE FROM [%1] WHERE %4 >= 1 AND [tbl] = %2 AND [lo] = %4; "
               // a new highest key leaves the numbers between the old top and it free
               "INSERT INTO [%1] ([tbl], [lo], [hi]) SELECT %2, [top] + 1, %4 - 1 FROM ("
               "SELECT MAX(COALESCE((SELECT MAX([%7]) FROM [%3] WHERE [%7] < %4), 0), "
               "COALESCE((SELECT [hi] FROM [%1] WHERE [tbl] = %2 AND [lo] = %6), 0)) AS [top]) "
               "WHERE %4 > [top] + 1 AND NOT EXISTS (SELECT 1 FROM [%3] WHERE [%7] > %4); ")
        .arg(F, name, T, k, holder, topRange, K);
}

// ... and when the key `k` ("OLD.[key]") is given up.
QString sqliteFreeKey(const TableDef &t, const QString &ranges, const QString &k)
{
    return QStringLiteral("INSERT INTO [%1] ([tbl], [lo], [hi]) SELECT '%2', %3, %3 WHERE %3 >= 1; ").arg(ranges, t.name, k);
}

} // namespace

QString SqliteDialect::createFreeKeyTable(const QString &ranges) const
{
    return QStringLiteral("CREATE TABLE [%1] ([tbl] TEXT COLLATE BINARY NOT NULL, [lo] INTEGER NOT NULL, "
                          "[hi] INTEGER NOT NULL, PRIMARY KEY ([tbl], [lo])) WITHOUT ROWID")
        .arg(ranges);
}

QString SqliteDialect::triggerNames() const
{
    return QStringLiteral("SELECT [name] FROM [sqlite_master] WHERE [type] = 'trigger'");
}

QStringList SqliteDialect::freeKeyTriggers(const TableDef &t, const QString &ranges, const QStringList &names) const
{
    const QString newKey = QStringLiteral("NEW.[%1]").arg(t.keyField);
    const QString oldKey = QStringLiteral("OLD.[%1]").arg(t.keyField);
    return {
        QStringLiteral("CREATE TRIGGER [%1] AFTER INSERT ON [%2] BEGIN %3END").arg(names.value(0), t.name, sqliteTakeKey(t, ranges, newKey)),
        QStringLiteral("CREATE TRIGGER [%1] AFTER DELETE ON [%2] BEGIN %3END").arg(names.value(1), t.name, sqliteFreeKey(t, ranges, oldKey)),
        QStringLiteral("CREATE TRIGGER [%1] AFTER UPDATE OF [%3] ON [%2] WHEN %4 IS NOT %5 BEGIN %6%7END")
            .arg(names.value(2), t.name, t.keyField, oldKey, newKey, sqliteFreeKey(t, ranges, oldKey), sqliteTakeKey(t, ranges, newKey)),
    };
}

ArchiveError SqliteDialect::errorKind(int code) const
{
    if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE)
        return ArchiveError::Duplicate;
    switch (code & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return ArchiveError::None;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return ArchiveError::NotAnArchive;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ArchiveError::Busy;
    case SQLITE_READONLY: // the file, or its folder where the journal goes, cannot be written
        return ArchiveError::ReadOnly;
    case SQLITE_FULL:
        return ArchiveError::DiskFull;
    case SQLITE_CANTOPEN:
        return ArchiveError::FileMissing;
    default:
        return ArchiveError::Statement;
    }
}
