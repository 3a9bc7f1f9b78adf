#pragma once

#include "base/Values.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// One X-ray as the X-ray dialog and the chart window hand it to each other: a numbered, described,
// dated reference to an image file (only its path; the file itself is never copied, moved or deleted).
// `rowKey` names the owner's list row being changed, empty for a new X-ray.
struct XrayValues
{
    qint32 key = 0;       // IDLastra; 0 for an X-ray not saved yet
    QString number;       // sNumeroLastra
    QString description;  // sDescrizione
    QString notes;        // sNote
    QString image;        // sImmagine, the full path of the image file
    QString date;         // dtData as the list shows it ("dd/MM/yyyy")
    QString rowKey;       // the owner's list row; empty for a new X-ray

    static constexpr int CellCount = 7;

    // The seven cells in their fixed order (key, number, description, notes, image path, date text,
    // row key), as list rows hold them.
    QVariantList cells() const { return {key, number, description, notes, image, date, rowKey}; }
    // The X-ray from cells in that order; missing cells stay empty. The key may be given as a number
    // or as the text a list shows; a text that is no number reads 0.
    static XrayValues fromCells(const QVariantList &cells)
    {
        auto at = [&cells](int i) { return i < cells.size() ? cells.at(i) : QVariant(); };
        XrayValues v;
        const QVariant k = at(0);
        v.key = k.typeId() == QMetaType::QString ? qint32(values::parseNumber(k.toString())) : k.toInt();
        v.number = at(1).toString();
        v.description = at(2).toString();
        v.notes = at(3).toString();
        v.image = at(4).toString();
        v.date = at(5).toString();
        v.rowKey = at(6).toString();
        return v;
    }

    bool operator==(const XrayValues &) const = default;
};

// A window that keeps X-rays (the chart): the X-ray dialog calls it on OK. An X-ray with an empty row
// key is appended; otherwise it replaces the row with that key. False when it could not be taken (the
// list is then as it was, and the dialog stays open).
class XrayReceiver
{
public:
    virtual ~XrayReceiver() = default;
    virtual bool fnAddLastra(const XrayValues &xray) = 0;
};
