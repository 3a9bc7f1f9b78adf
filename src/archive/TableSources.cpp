#include "archive/TableSources.h"

#include "archive/ArchiveHelpers.h"

#include <QRegularExpression>

namespace tablesources {

bool isPlainName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QString allRows(const QString &table)
{
    return isPlainName(table) ? QStringLiteral("SELECT * FROM [") + table + QLatin1Char(']') : QString();
}

namespace {

QString rowsWhere(const QString &table, const QString &field, const QString &condition)
{
    if (!isPlainName(table) || !isPlainName(field))
        return QString();
    return QStringLiteral("SELECT * FROM [") + table + QStringLiteral("] WHERE [") + field + QLatin1Char(']') + condition;
}

} // namespace

QString rowsWhereEquals(const QString &table, const QString &field, qint64 number)
{
    return rowsWhere(table, field, QStringLiteral(" = ") + QString::number(number));
}

QString rowsWhereBeginsWith(const QString &table, const QString &field, const QString &text)
{
    return rowsWhere(table, field, QStringLiteral(" LIKE '") + fnSqlLike(text) + QStringLiteral("*'"));
}

} // namespace tablesources
