#pragma once

#include "pricelist/PriceItem.h"

#include <QString>

#include <optional>

class Connection;

namespace pricelist {

// Finds one price-list item by what a user types or a barcode reader sends: the item key, the internal
// code or the barcode. A text code finds the item whose code is exactly the text (without letter case)
// when there is one, else the first item whose code begins with it, in the order of the codes and then
// of the keys; so a scanned barcode never takes a longer code that merely begins with it. Typed texts
// reach the statement only as bound values or quoted as literals. Nothing is found for an empty text, a
// key below 1 or an engine error.
class ItemLookup
{
public:
    enum class Scope {
        AllItems,     // the line dialog: treatments and materials
        StockedItems, // the warehouse: items of the class without stock are not found
    };

    explicit ItemLookup(Connection &connection, Scope scope = Scope::AllItems);

    std::optional<PriceItem> byKey(qint32 key) const;
    std::optional<PriceItem> byInternalCode(const QString &text) const;
    std::optional<PriceItem> byBarcode(const QString &text) const;

    // The key of an item other than `ownKey` whose internal code (barcode) is `code`, compared as the
    // archive compares texts; 0 when none (or for an empty code), -1 on an engine error.
    qint32 otherWithInternalCode(const QString &code, qint32 ownKey) const;
    qint32 otherWithBarcode(const QString &code, qint32 ownKey) const;

    // The condition of the scope, to be joined with AND ("" for every item).
    QString scopeCondition() const;

private:
    qint32 otherWithCode(const QString &field, const QString &code, qint32 ownKey) const;
    std::optional<PriceItem> byCode(const QString &field, const QString &text) const;
    std::optional<PriceItem> first(const QString &condition, const QString &order, const QVariantList &params) const;

    Connection &m_connection;
    Scope m_scope;
};

} // namespace pricelist
