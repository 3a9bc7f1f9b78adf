/*
 * Builds the SQL text of the under-stock list; the total and the minimum are written once and
 * reused in the shortfall column and the filter.
 */
#include "warehouse/UnderStock.h"

#include "pricelist/PriceItem.h"

namespace warehouse {

QString fnUnderStockSource()
{
    const QString total = QStringLiteral("(COALESCE([dScorta1], 0) + COALESCE([dScorta2], 0) + COALESCE([dScorta3], 0))");
    const QString minimum = QStringLiteral("COALESCE([dMinima], 0)");
    // Stocks of 2, empty and 1 against a minimum of 5 give 3 - 5 = -2.
    return QStringLiteral("SELECT *, (") + total + QStringLiteral(" - ") + minimum + QStringLiteral(") AS [dSituazione] "
           "FROM [tblVociDiListino] WHERE ") + total + QStringLiteral(" < ") + minimum
           + QStringLiteral(" AND [IDClasse] <> %1 ORDER BY [IDVoceDiListino]").arg(pricelist::ClassWithoutStock);
}

} // namespace warehouse
