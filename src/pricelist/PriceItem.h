#pragma once

#include <QString>
#include <QtGlobal>

struct ResultSet;

namespace pricelist {

// One row of the price list as the look-ups and the warehouse read it.
struct PriceItem
{
    qint32 key = 0; // IDVoceDiListino
    QString internalCode;
    QString barcode;
    qint32 classKey = 0;
    QString description;
    qint32 vatKey = 0;
    qint32 unitKey = 0;
    double price = 0;
    QString notes;
    double stock[3] = {0, 0, 0}; // warehouses 1..3
    double minimum = 0;

    // The item of row `row` of a "SELECT *" on tblVociDiListino.
    static PriceItem fromRow(const ResultSet &rows, int row);
};

// Items of this class are services and treatments: they keep no stock.
constexpr qint32 ClassWithoutStock = 1;

} // namespace pricelist
