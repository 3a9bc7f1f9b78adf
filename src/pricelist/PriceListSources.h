#pragma once

#include <QString>

// The record sources (archive SQL) of the price list's windows and of the dialogs that choose an item,
// a class, a VAT rate or a unit of measure.
namespace pricelist {

// How a list is ordered: by its key, or by what its combos show (a class's and a unit's name, a VAT
// rate's percentage, an item's description).
enum class ListOrder { ByKey, ByName };

QString classesSource(ListOrder order = ListOrder::ByName);
QString vatRatesSource(ListOrder order = ListOrder::ByName);
QString unitsSource(ListOrder order = ListOrder::ByName);

// The items of class `classKey` (every item when it is 0 or less).
QString itemsSource(qint32 classKey, ListOrder order);
// The items that are kept in stock (every class but ClassWithoutStock), in the archive's order.
QString stockedItemsSource();

// Every macro, by description and key; the lines of macro `macroKey` in stored order.
QString macrosSource();
QString macroLinesSource(qint32 macroKey);

} // namespace pricelist
