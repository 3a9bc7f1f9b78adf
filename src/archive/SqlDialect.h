#pragma once

#include "archive/Schema.h"

#include <QDate>
#include <QString>

// Everything that differs between database engines: the data definition generated from the schema and
// the pieces the Jet-dialect translator writes in place of Jet's own forms.
class SqlDialect
{
public:
    virtual ~SqlDialect() = default;

    virtual QString name() const = 0;

    // Data definition from the schema.
    virtual QString columnType(const FieldDef &field) const = 0;
    virtual QString createTable(const TableDef &table) const;
    virtual QString createIndex(const TableDef &table, const IndexDef &index) const;
    // The unique "PrimaryKey" index on the table's key.
    IndexDef primaryKeyIndex(const TableDef &table) const;

    // Jet forms rewritten by the translator.
    virtual QString dateLiteral(const QDate &date) const = 0;   // #mm/dd/yyyy#
    virtual QString booleanLiteral(bool value) const = 0;       // True / False
    virtual QString concatOperator() const = 0;                 // &
    // A Jet type name inside CREATE TABLE (LONG, TEXT(50), MEMO, DATE, YESNO, ...).
    virtual QString jetType(const QString &jetTypeName, int width) const = 0;

    virtual QString quoteIdentifier(const QString &identifier) const;
};

// SQLite as built into SQLCipher (SQL of SQLite 3.15).
class SqliteDialect : public SqlDialect
{
public:
    QString name() const override { return QStringLiteral("sqlcipher"); }
    QString columnType(const FieldDef &field) const override;
    QString dateLiteral(const QDate &date) const override;
    QString booleanLiteral(bool value) const override;
    QString concatOperator() const override { return QStringLiteral("||"); }
    QString jetType(const QString &jetTypeName, int width) const override;
};
