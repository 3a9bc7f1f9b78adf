#include "warehouse/UnderStock.h"

#include "archive/DataSource.h"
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

QList<QVariantHash> underStockPrintRows(const DataSource &list)
{
    QList<QVariantHash> rows;
    rows.reserve(list.recordCount());
    for (int row = 0; row < list.recordCount(); ++row) {
        QVariantHash values{{QStringLiteral("ID"), list.rowValue(row, QStringLiteral("IDVoceDiListino"))}};
        for (const UnderStockColumn &c : UnderStockColumns)
            values.insert(QString::fromLatin1(c.printColumn), list.rowValue(row, QString::fromLatin1(c.field)));
        rows.append(values);
    }
    return rows;
}

} // namespace warehouse
