#pragma once

#include <QString>

namespace warehouse {

// The record source of the under-stock list: every item that keeps stock whose total over the three
// warehouses is below its minimum, with the shortfall as the negative [dSituazione], in key order.
// Empty stock or minimum fields count as 0.
QString fnUnderStockSource();

} // namespace warehouse
