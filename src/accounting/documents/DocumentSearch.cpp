/*
 * Turns a document query into one parameterised SELECT on tblDocumentiFiscali and copies the rows
 * it returns into FoundDocument values. Conditions and parameters grow side by side, because each
 * question mark takes its value by position. A criterion of zero or below adds neither.
 */
#include "accounting/documents/DocumentSearch.h"

#include "archive/Connection.h"

namespace accounting {

QList<FoundDocument> findDocuments(Connection &c, const DocumentQuery &q, bool *ok)
{
    QStringList conditions;
    QVariantList params;
    if (q.type > 0) {
        conditions << QStringLiteral("[IDTipoDocumento] = ?");
        params << q.type;
    }
    if (q.number > 0) {
        conditions << QStringLiteral("[lNumero] = ?");
        params << q.number;
    }
    if (q.year > 0) {
        // Both ends count: 2024 gives 1 January 2024 and 31 December 2024, bound to the two
        // question marks in that order.
        conditions << QStringLiteral("[dtData] >= ? AND [dtData] <= ?");
        params << QDate(q.year, 1, 1) << QDate(q.year, 12, 31);
    }
    if (q.holder > 0) {
        conditions << QStringLiteral("[IDIntestatario] = ?");
        params << q.holder;
    }
    QString sql = QStringLiteral("SELECT [IDDocumentoFiscale], [IDTipoDocumento], [lNumero], [dtData], [IDIntestatario] "
                                 "FROM [tblDocumentiFiscali]");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY [IDDocumentoFiscale]");
    ResultSet rs;
    const bool read = c.query(sql, rs, params);
    if (ok)
        *ok = read;
    QList<FoundDocument> out;
    if (!read)
        return out;
    out.reserve(rs.rows.size());
    // The column indexes follow the order of the SELECT list above, so the two must change
    // together.
    for (const auto &row : std::as_const(rs.rows))
        out << FoundDocument{row.value(0).toInt(), row.value(1).toInt(), row.value(2).toInt(), row.value(3).toDate(),
                             row.value(4).toInt()};
    return out;
}

} // namespace accounting
