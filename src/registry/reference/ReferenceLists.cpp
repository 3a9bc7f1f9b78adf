#include "registry/reference/ReferenceLists.h"

#include "archive/ArchiveHelpers.h"

#include <algorithm>

namespace registry {

QString townsSource(const QString &letter, const QString &orderField)
{
    QString sql = QStringLiteral("SELECT * FROM [tblComuni]");
    if (!letter.isEmpty())
        sql += QLatin1String(" WHERE [sComune] LIKE '") + fnSqlLike(letter) + QLatin1String("*'");
    const bool plainField = std::all_of(orderField.cbegin(), orderField.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    if (!orderField.isEmpty() && plainField)
        sql += QLatin1String(" ORDER BY [") + orderField + QLatin1Char(']');
    return sql;
}

} // namespace registry
