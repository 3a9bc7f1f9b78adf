#include "archive/SqlDialect.h"

#include <QStringList>

QString SqlDialect::quoteIdentifier(const QString &identifier) const
{
    QString id = identifier;
    id.remove(QLatin1Char(']'));
    return QLatin1Char('[') + id + QLatin1Char(']');
}

IndexDef SqlDialect::primaryKeyIndex(const TableDef &table) const
{
    return IndexDef{QStringLiteral("PrimaryKey"), {table.keyField}, true};
}

QString SqlDialect::createTable(const TableDef &table) const
{
    QStringList columns;
    for (const FieldDef &f : table.fields)
        columns << quoteIdentifier(f.name) + QLatin1Char(' ') + columnType(f);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(table.name), columns.join(QLatin1String(", ")));
}

QString SqlDialect::createIndex(const TableDef &table, const IndexDef &index) const
{
    QStringList fields;
    for (const QString &f : index.fields)
        fields << quoteIdentifier(f);
    // Index names are per table in Jet ("PrimaryKey" on every table) but global in most engines.
    const QString indexName = index.name == QLatin1String("PrimaryKey")
                                  ? table.name + QLatin1String("_PrimaryKey")
                                  : index.name;
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(indexName),
             quoteIdentifier(table.name), fields.join(QLatin1String(", ")));
}

QString SqliteDialect::columnType(const FieldDef &field) const
{
    switch (field.kind) {
    case FieldKind::Key:
        return QStringLiteral("INTEGER NOT NULL PRIMARY KEY");
    // Numbers not written take 0, as the windows' filters on "no document yet" (= 0) expect.
    case FieldKind::Long:
        return QStringLiteral("INTEGER DEFAULT 0");
    case FieldKind::Double:
        return QStringLiteral("REAL DEFAULT 0");
    case FieldKind::Text:
    case FieldKind::Memo:
        // Text compares without letter case; the connection installs a NOCASE that folds accents too.
        return QStringLiteral("TEXT COLLATE NOCASE");
    case FieldKind::Date:
        return QStringLiteral("DATE");
    case FieldKind::Time:
        return QStringLiteral("TIME");
    case FieldKind::Bool:
        return QStringLiteral("BOOLEAN NOT NULL DEFAULT 0");
    }
    return QStringLiteral("TEXT");
}

QString SqliteDialect::dateLiteral(const QDate &date) const
{
    return QLatin1Char('\'') + date.toString(Qt::ISODate) + QLatin1Char('\'');
}

QString SqliteDialect::booleanLiteral(bool value) const
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString SqliteDialect::jetType(const QString &jetTypeName, int width) const
{
    Q_UNUSED(width);
    const QString t = jetTypeName.toUpper();
    if (t == QLatin1String("LONG") || t == QLatin1String("INTEGER") || t == QLatin1String("SHORT")
        || t == QLatin1String("COUNTER") || t == QLatin1String("BYTE") || t == QLatin1String("INT"))
        return QStringLiteral("INTEGER");
    if (t == QLatin1String("TEXT") || t == QLatin1String("MEMO") || t == QLatin1String("CHAR")
        || t == QLatin1String("VARCHAR") || t == QLatin1String("LONGTEXT"))
        return QStringLiteral("TEXT COLLATE NOCASE");
    if (t == QLatin1String("DOUBLE") || t == QLatin1String("SINGLE") || t == QLatin1String("CURRENCY")
        || t == QLatin1String("FLOAT") || t == QLatin1String("REAL"))
        return QStringLiteral("REAL");
    if (t == QLatin1String("DATE") || t == QLatin1String("DATETIME"))
        return QStringLiteral("DATE");
    if (t == QLatin1String("TIME"))
        return QStringLiteral("TIME");
    if (t == QLatin1String("YESNO") || t == QLatin1String("BIT") || t == QLatin1String("LOGICAL"))
        return QStringLiteral("BOOLEAN NOT NULL DEFAULT 0");
    return jetTypeName;
}
