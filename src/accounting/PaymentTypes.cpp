#include "accounting/PaymentTypes.h"

#include "archive/Connection.h"

namespace accounting {

QString paymentTypesSource()
{
    return QStringLiteral("SELECT [IDTipoPagamento], [sDescrizione] FROM [tblTipiPagamento] ORDER BY [sDescrizione]");
}

QList<PaymentType> readPaymentTypes(Connection &connection)
{
    QList<PaymentType> out;
    ResultSet rs;
    if (!connection.query(QStringLiteral("SELECT [IDTipoPagamento], [sDescrizione] FROM [tblTipiPagamento] "
                                         "ORDER BY [IDTipoPagamento]"),
                          rs))
        return out;
    out.reserve(rs.rows.size());
    for (const auto &row : std::as_const(rs.rows))
        out.append({row.value(0).toInt(), row.value(1).toString()});
    return out;
}

QHash<qint32, QString> paymentTypeNames(Connection &connection)
{
    QHash<qint32, QString> names;
    for (const PaymentType &type : readPaymentTypes(connection))
        names.insert(type.key, type.description);
    return names;
}

} // namespace accounting
