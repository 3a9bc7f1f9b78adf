#pragma once

#include <QVariantHash>

class DataSource;

namespace registry {

// The print table's columns of the person in row `row` of a record set over tblAnagrafiche, from the stored
// fields; Titolo and Categoria are left empty for the caller (the texts its lists show, or nothing).
QVariantHash personPrintColumns(const DataSource &dc, int row);

} // namespace registry
