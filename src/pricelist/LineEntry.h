#pragma once

#include "pricelist/ItemLookup.h"
#include "core/LineValues.h"

#include <QString>

#include <optional>

namespace pricelist {

// What the line dialog holds and decides, without its widgets: one line being made or changed, linked
// to a price-list item or free, the item found by key, internal code or barcode, the total kept as price
// times quantity, and the checks before the line goes back to its owner.
//
// A code field looks up when it is left after its text was changed (an unchanged field left again
// keeps the line's own price and texts); an internal code or barcode emptied while the code field holds
// a key looks nothing up. confirm() first runs the look-up of a code field still
// pending, so a barcode reader that types the code and Enter (the dialog's default button) gives the
// line of that item with quantity 1.
//
// The line's link:
//   Unchosen  a new line before any look-up: the codes can be typed, and so can a description, which
//             then makes it a free line;
//   Item      an item was found or chosen, or an existing line of an item is shown: the description
//             comes from the item;
//   Missing   a look-up found nothing after an item was shown: refused until another look-up finds an
//             item or the line is unlinked;
//   Free      unlinked (Slega) or an existing free line: item key 0, no codes, a typed description.
class LineEntry
{
public:
    enum class Link { Unchosen, Item, Missing, Free };
    enum class Field { Code, InternalCode, Barcode, Description, Price, Quantity };

    // A refused confirmation: the shared message's key ("Campo Omesso", "Formato Dati") and the field.
    struct Refusal
    {
        QString messageKey;
        Field field = Field::Description;
        bool operator==(const Refusal &) const = default;
    };


    explicit LineEntry(const ItemLookup &lookup);

    // Shows a line: an empty row key starts a new line (quantity 1); otherwise the line's values, its
    // item kept.
    void start(const LineValues &line);

    // What the user types.
    void setCodeText(const QString &text);
    void setInternalCodeText(const QString &text);
    void setBarcodeText(const QString &text);
    void setDescription(const QString &text) { m_description = text; }
    void setPriceText(const QString &text);
    void setQuantityText(const QString &text);
    void setUnitKey(qint32 key) { m_unitKey = key; }
    void setVatKey(qint32 key) { m_vatKey = key; }
    void setNotes(const QString &text) { m_notes = text; }

    // Leaving a code field (or Enter in it): its look-up when its text changed. True when it looked up.
    bool leaveCode();
    bool leaveInternalCode();
    bool leaveBarcode();
    // A row of the item list chosen.
    void chooseItem(qint32 key);
    // Slega: a free line from here on.
    void unlink();

    Link link() const { return m_link; }
    qint32 itemKey() const { return m_itemKey; }
    QString codeText() const { return m_code; }
    QString internalCode() const { return m_internalCode; }
    QString barcode() const { return m_barcode; }
    QString description() const { return m_description; }
    QString priceText() const { return m_price; }
    QString quantityText() const { return m_quantity; }
    QString totalText() const;
    double total() const;
    qint32 unitKey() const { return m_unitKey; }
    qint32 vatKey() const { return m_vatKey; }
    QString notes() const { return m_notes; }

    // Which fields the dialog lets the user change.
    bool descriptionEnabled() const { return m_link == Link::Unchosen || m_link == Link::Free; }
    bool codesEnabled() const { return m_link != Link::Free; }
    bool unlinkEnabled() const { return m_link != Link::Free; }

    // OK: runs a pending look-up, trims the texts and checks them in the dialog's order. The line (the
    // row key as given to start()) when every check passes, else the first refusal.
    std::optional<LineValues> confirm(Refusal *refusal = nullptr);

private:
    bool lookUp(Field field);
    void show(const PriceItem &item);
    void showNothing();

    const ItemLookup &m_lookup;
    Link m_link = Link::Unchosen;
    qint32 m_itemKey = 0;
    QString m_code, m_internalCode, m_barcode, m_description, m_price, m_quantity, m_notes, m_rowKey;
    qint32 m_unitKey = 0, m_vatKey = 0;
    std::optional<Field> m_pending; // the code field typed in since its last look-up
};

} // namespace pricelist
