/*
 * Finds price list items by key, internal code or barcode, and tells whether a code is already
 * used by another item. The item lookups all end in first(), which adds the scope's condition and
 * returns at most one row as a PriceItem. The checks for a code in use run their own query without
 * the scope, so they cover items that a lookup may leave out.
 */
#include "pricelist/ItemLookup.h"

#include "archive/ArchiveHelpers.h"
#include "archive/Connection.h"

namespace pricelist {

PriceItem PriceItem::fromRow(const ResultSet &rows, int row)
{
    PriceItem item;
    item.key = rows.value(row, QStringLiteral("IDVoceDiListino")).toInt();
    item.internalCode = rows.value(row, QStringLiteral("sCodiceInterno")).toString();
    item.barcode = rows.value(row, QStringLiteral("sCodiceABarre")).toString();
    item.classKey = rows.value(row, QStringLiteral("IDClasse")).toInt();
    item.description = rows.value(row, QStringLiteral("sDescrizione")).toString();
    item.vatKey = rows.value(row, QStringLiteral("IDAliquotaIVA")).toInt();
    item.unitKey = rows.value(row, QStringLiteral("IDUnitaDiMisura")).toInt();
    item.price = rows.value(row, QStringLiteral("dPrezzo")).toDouble();
    item.notes = rows.value(row, QStringLiteral("sNote")).toString();
    // The array counts from 0 and the columns from 1: stock[0] comes from dScorta1 and stock[2]
    // from dScorta3.
    for (int n = 0; n < 3; ++n)
        item.stock[n] = rows.value(row, QStringLiteral("dScorta%1").arg(n + 1)).toDouble();
    item.minimum = rows.value(row, QStringLiteral("dMinima")).toDouble();
    return item;
}

ItemLookup::ItemLookup(Connection &connection, Scope scope) : m_connection(connection), m_scope(scope) {}

QString ItemLookup::scopeCondition() const
{
    return m_scope == Scope::StockedItems ? QStringLiteral("[IDClasse] <> %1").arg(ClassWithoutStock) : QString();
}

// Runs the query and returns the first row in the given order. The condition must not be empty,
// since it follows WHERE directly, nor have an OR outside brackets, since the scope's AND would
// bind tighter. A failed query and an empty result both give nullopt.
std::optional<PriceItem> ItemLookup::first(const QString &condition, const QString &order, const QVariantList &params) const
{
    QString sql = QStringLiteral("SELECT * FROM [tblVociDiListino] WHERE ") + condition;
    const QString scope = scopeCondition();
    if (!scope.isEmpty())
        sql += QStringLiteral(" AND ") + scope;
    sql += QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT 1");
    ResultSet rows;
    if (!m_connection.query(sql, rows, params) || rows.rows.isEmpty())
        return std::nullopt;
    return PriceItem::fromRow(rows, 0);
}

std::optional<PriceItem> ItemLookup::byKey(qint32 key) const
{
    if (key <= 0)
        return std::nullopt;
    return first(QStringLiteral("[IDVoceDiListino] = ?"), QStringLiteral("[IDVoceDiListino]"), {key});
}

std::optional<PriceItem> ItemLookup::byInternalCode(const QString &text) const
{
    return byCode(QStringLiteral("sCodiceInterno"), text);
}

std::optional<PriceItem> ItemLookup::byBarcode(const QString &text) const
{
    return byCode(QStringLiteral("sCodiceABarre"), text);
}

// Tries the whole code first and then the code as a prefix. With items "12" and "120", typing "12"
// finds the first; with "125" and "120" alone it finds "120", the lowest in code order. Items
// sharing a code are settled by the lowest key.
std::optional<PriceItem> ItemLookup::byCode(const QString &field, const QString &text) const
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    const QString column = QLatin1Char('[') + field + QLatin1Char(']');
    if (auto exact = first(column + QStringLiteral(" = ?"), QStringLiteral("[IDVoceDiListino]"), {code}))
        return exact;
    // The pattern is a literal so that the archive serves the prefix from the code's index.
    return first(column + QStringLiteral(" LIKE '") + fnSqlLike(code) + QStringLiteral("*'"),
                 column + QStringLiteral(", [IDVoceDiListino]"), {});
}

qint32 ItemLookup::otherWithInternalCode(const QString &code, qint32 ownKey) const
{
    return otherWithCode(QStringLiteral("sCodiceInterno"), code, ownKey);
}

qint32 ItemLookup::otherWithBarcode(const QString &code, qint32 ownKey) const
{
    return otherWithCode(QStringLiteral("sCodiceABarre"), code, ownKey);
}

// Returns the lowest key of another item with this code, 0 if there is none and -1 if the query
// failed, so a caller has to tell -1 from a free code. The code is compared as passed, without the
// trimming done in byCode(). An empty code never counts as taken.
qint32 ItemLookup::otherWithCode(const QString &field, const QString &code, qint32 ownKey) const
{
    if (code.isEmpty())
        return 0;
    ResultSet rows;
    if (!m_connection.query(QStringLiteral("SELECT [IDVoceDiListino] FROM [tblVociDiListino] WHERE [") + field
                                + QStringLiteral("] = ? AND [IDVoceDiListino] <> ? ORDER BY [IDVoceDiListino] LIMIT 1"),
                            rows, {code, ownKey}))
        return -1;
    return rows.rows.isEmpty() ? 0 : rows.value(0, QStringLiteral("IDVoceDiListino")).toInt();
}

} // namespace pricelist
