#pragma once

#include <QHash>
#include <QString>
#include <QVariantHash>

class DataSource;

namespace pricelist {

// What an item's print row names by key: the texts the price list's combos show for its class, unit and
// VAT rate, and each rate's percentage.
struct ItemPrintNames
{
    QHash<qint32, QString> classes;
    QHash<qint32, QString> units;
    QHash<qint32, QString> vatRates;
    QHash<qint32, double> vatPercents;
};

// The print row (print table tblVociDiListino, prefix "VOC") of the item in row `row` of a record set over
// tblVociDiListino: codes, description and picture as stored, class, unit and VAT rate named from `names`
// (empty, and a 0 percentage, for a key not listed), the price as a number; the three stocks, the
// minimum and the stock held (their sum) as numbers when `withStock`, else 0; date empty, quantity,
// total and notes 0.
QVariantHash itemPrintColumns(const DataSource &items, int row, bool withStock, const ItemPrintNames &names);

} // namespace pricelist
