#pragma once

#include "base/Values.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>

// One down payment as windows hand it to each other: the down-payment dialog to its owner (the registry
// window, a fiscal document), which keeps it in a list of its own until it saves. `rowKey` names the row
// of that list being changed, empty for a down payment not listed yet.
struct DownPaymentValues
{
    qint32 key = 0;            // IDAcconto; 0 for one not stored yet
    QDate date;                // dtData
    qint32 paymentTypeKey = 0; // IDTipoPagamento
    double amount = 0;         // dImporto; an amount left empty is 0
    QString description;       // sDescrizione
    QString notes;             // sNote
    QString rowKey;            // the owner's list row; empty for a new one

    static constexpr int CellCount = 7;

    // The seven cells in their fixed order (key, date, payment-type key, amount, description, notes,
    // row key), as list rows hold them.
    QVariantList cells() const { return {key, date, paymentTypeKey, amount, description, notes, rowKey}; }

    // The down payment from cells in that order; missing cells stay empty. Dates may be given as dates or
    // as the texts a list shows ("18/12/2026"), numbers as numbers or texts ("37,5"); a text that is no
    // date or number reads as none.
    static DownPaymentValues fromCells(const QVariantList &cells)
    {
        auto at = [&cells](int i) { return i < cells.size() ? cells.at(i) : QVariant(); };
        auto number = [&at](int i) {
            const QVariant v = at(i);
            return v.typeId() == QMetaType::QString ? values::parseNumber(v.toString()) : v.toDouble();
        };
        DownPaymentValues d;
        d.key = qint32(number(0));
        const QVariant date = at(1);
        d.date = date.typeId() == QMetaType::QString ? values::parseDate(date.toString()) : date.toDate();
        d.paymentTypeKey = qint32(number(2));
        d.amount = number(3);
        d.description = at(4).toString();
        d.notes = at(5).toString();
        d.rowKey = at(6).toString();
        return d;
    }

    bool operator==(const DownPaymentValues &) const = default;
};

// A window that takes down payments from the down-payment dialog. A down payment with an empty row key
// is appended; otherwise it replaces the row with that key. False when it could not be taken (the list
// is then as it was).
class DownPaymentReceiver
{
public:
    virtual ~DownPaymentReceiver() = default;
    virtual bool fnAddAcconto(const DownPaymentValues &downPayment) = 0;
};
