#include "accounting/documents/DocumentTypeNames.h"

#include "archive/Connection.h"

namespace accounting {

QString documentTypesSource()
{
    return QStringLiteral("SELECT * FROM [tblTipiDocumento] ORDER BY [sDescrizione]");
}

QHash<qint32, QString> documentTypeNames(Connection &connection)
{
    QHash<qint32, QString> names;
    ResultSet rs;
    if (connection.query(QStringLiteral("SELECT [IDTipoDocumento], [sDescrizione] FROM [tblTipiDocumento] ORDER BY [IDTipoDocumento]"),
                         rs))
        for (const auto &row : std::as_const(rs.rows))
            names.insert(row.value(0).toInt(), row.value(1).toString());
    return names;
}

} // namespace accounting
