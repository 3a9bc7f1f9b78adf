#include "pricelist/PriceListSources.h"

#include "pricelist/PriceItem.h"

namespace pricelist {

namespace {

QString listOf(const char *table, const char *key, const char *name, ListOrder order)
{
    return QStringLiteral("SELECT * FROM [%1] ORDER BY [%2]")
        .arg(QLatin1String(table), QLatin1String(order == ListOrder::ByKey ? key : name));
}

} // namespace

QString classesSource(ListOrder order)
{
    return listOf("tblClassi", "IDClasse", "sDescrizione", order);
}

QString vatRatesSource(ListOrder order)
{
    return listOf("tblAliquoteIVA", "IDAliquotaIVA", "dPercentuale", order);
}

QString unitsSource(ListOrder order)
{
    return listOf("tblUnitaDiMisura", "IDUnitaDiMisura", "sAbbreviazione", order);
}

QString itemsSource(qint32 classKey, ListOrder order)
{
    QString sql = QStringLiteral("SELECT * FROM [tblVociDiListino]");
    if (classKey > 0)
        sql += QStringLiteral(" WHERE [IDClasse] = ") + QString::number(classKey);
    return sql + (order == ListOrder::ByKey ? QStringLiteral(" ORDER BY [IDVoceDiListino]") : QStringLiteral(" ORDER BY [sDescrizione]"));
}

QString stockedItemsSource()
{
    return QStringLiteral("SELECT * FROM [tblVociDiListino] WHERE [IDClasse] <> ") + QString::number(ClassWithoutStock);
}

QString macrosSource()
{
    return QStringLiteral("SELECT * FROM [tblMacro] ORDER BY [sDescrizione], [IDMacro]");
}

QString macroLinesSource(qint32 macroKey)
{
    return QStringLiteral("SELECT * FROM [tblVociAssociate] WHERE [IDMacro] = ") + QString::number(macroKey)
           + QStringLiteral(" ORDER BY [IDVoceAssociata]");
}

} // namespace pricelist
