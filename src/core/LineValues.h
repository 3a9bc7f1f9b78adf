#pragma once

#include "base/Values.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// One priced line as windows hand it to each other: the line dialog to its owner, a macro to a
// document or a chart. The owner keeps it in a list of its own; `rowKey` names the row of that list
// being changed, empty for a line not listed yet.
struct LineValues
{
    qint32 itemKey = 0;        // IDVoceDiListino; 0 for a free line
    QString internalCode;      // sCodiceInterno
    QString description;
    double price = 0;          // unit price, VAT included
    double quantity = 0;
    double total = 0;          // the line total
    QString barcode;           // sCodiceABarre
    qint32 unitKey = 0;        // IDUnitaDiMisura; 0 for none
    qint32 vatKey = 0;         // IDAliquotaIVA; 0 for none
    QString notes;
    QString rowKey;            // the owner's list row; empty for a new line

    static constexpr int CellCount = 11;

    // The eleven cells in their fixed order (item key, internal code, description, price, quantity,
    // total, barcode, unit key, VAT key, notes, row key), as list rows hold them.
    QVariantList cells() const
    {
        return {itemKey, internalCode, description, price, quantity, total, barcode, unitKey, vatKey, notes, rowKey};
    }
    // The line from cells in that order; missing cells stay empty. Numbers may be given as numbers or
    // as the texts a list shows ("37,5"); a text that is no number reads 0.
    static LineValues fromCells(const QVariantList &cells)
    {
        auto at = [&cells](int i) { return i < cells.size() ? cells.at(i) : QVariant(); };
        auto number = [&at](int i) {
            const QVariant v = at(i);
            return v.typeId() == QMetaType::QString ? values::parseNumber(v.toString()) : v.toDouble();
        };
        auto whole = [&number](int i) { return qint32(number(i)); };
        LineValues line;
        line.itemKey = whole(0);
        line.internalCode = at(1).toString();
        line.description = at(2).toString();
        line.price = number(3);
        line.quantity = number(4);
        line.total = number(5);
        line.barcode = at(6).toString();
        line.unitKey = whole(7);
        line.vatKey = whole(8);
        line.notes = at(9).toString();
        line.rowKey = at(10).toString();
        return line;
    }

    bool operator==(const LineValues &) const = default;
};

// A window that takes lines (a document, a chart, a macro editor): the line dialog and the macro
// selection call it once per line. A line with an empty row key is appended; otherwise it replaces
// the row with that key. False when the line could not be taken (the list is then as it was).
class LineReceiver
{
public:
    virtual ~LineReceiver() = default;
    virtual bool fnAddItem(const LineValues &line) = 0;
};
