#pragma once

#include "core/LineValues.h"

#include <QList>
#include <QVariantHash>
#include <QVector>

class Connection;

namespace pricelist {

// The print rows of a macro's lines, one per line in the print table of the items (prefix "VOC"): the
// item, its unit's abbreviation, its VAT rate (the percentage and the rate's name), price, quantity and
// total as numbers; class, picture, date and notes empty, the stocks 0.
QList<QVariantHash> macroPrintRows(Connection &connection, const QVector<LineValues> &lines);

} // namespace pricelist
