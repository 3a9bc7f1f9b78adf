#pragma once

#include <QList>
#include <QString>
#include <QVariantHash>

#include <array>

class DataSource;

namespace warehouse {

// The under-stock list's fields in column order, and the print column (print table tblVociDiListino,
// prefix "VOC") each is copied to.
struct UnderStockColumn
{
    const char *field;
    const char *printColumn;
};
inline constexpr std::array<UnderStockColumn, 8> UnderStockColumns{{
    {"IDVoceDiListino", "Codice"}, {"sCodiceInterno", "CodiceInterno"}, {"sDescrizione", "Descrizione"},
    {"dScorta1", "Scorta1"},       {"dScorta2", "Scorta2"},             {"dScorta3", "Scorta3"},
    {"dMinima", "Minima"},         {"dSituazione", "Situazione"},
}};

// The print rows of the under-stock list `list` (a record set over fnUnderStockSource()), one per item in
// its order: the item's key as ID and every column above with its value as read.
QList<QVariantHash> underStockPrintRows(const DataSource &list);

// The record source of the under-stock list: every item that keeps stock whose total over the three
// warehouses is below its minimum, with the shortfall as the negative [dSituazione], in key order.
// Empty stock or minimum fields count as 0.
QString fnUnderStockSource();

} // namespace warehouse
