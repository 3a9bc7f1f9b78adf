#pragma once

#include "base/Values.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// One diary entry as the diary dialog and the chart window hand it to each other. The owner keeps it
// in a list of its own; `rowKey` names the row of that list being changed, empty for a new entry.
struct DiaryValues
{
    qint32 key = 0;       // IDDiario; 0 for an entry not saved yet
    QString description;  // sDescrizione
    QString notes;        // sNote
    QString date;         // dtData as the list shows it ("dd/MM/yyyy")
    QString rowKey;       // the owner's list row; empty for a new entry

    static constexpr int CellCount = 5;

    // The five cells in their fixed order (key, description, notes, date text, row key), as list rows
    // hold them.
    QVariantList cells() const { return {key, description, notes, date, rowKey}; }
    // The entry from cells in that order; missing cells stay empty. The key may be given as a number or
    // as the text a list shows; a text that is no number reads 0.
    static DiaryValues fromCells(const QVariantList &cells)
    {
        auto at = [&cells](int i) { return i < cells.size() ? cells.at(i) : QVariant(); };
        DiaryValues v;
        const QVariant k = at(0);
        v.key = k.typeId() == QMetaType::QString ? qint32(values::parseNumber(k.toString())) : k.toInt();
        v.description = at(1).toString();
        v.notes = at(2).toString();
        v.date = at(3).toString();
        v.rowKey = at(4).toString();
        return v;
    }

    bool operator==(const DiaryValues &) const = default;
};

// A window that keeps diary entries (the chart): the diary dialog calls it on OK. An entry with an
// empty row key is appended; otherwise it replaces the row with that key. False when the entry could
// not be taken (the list is then as it was, and the dialog stays open).
class DiaryReceiver
{
public:
    virtual ~DiaryReceiver() = default;
    virtual bool fnAddDiario(const DiaryValues &entry) = 0;
};
