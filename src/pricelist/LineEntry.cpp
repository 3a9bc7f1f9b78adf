#include "pricelist/LineEntry.h"

#include "base/Values.h"

namespace pricelist {

namespace {

// A field's number as the total reads it: empty or not a number counts 0.
double numberOf(const QString &text)
{
    return values::parseNumber(text);
}

} // namespace

LineEntry::LineEntry(const ItemLookup &lookup) : m_lookup(lookup) {}

void LineEntry::start(const LineValues &line)
{
    // A code typed for the previous line but never looked up must not trigger a look-up in this
    // one.
    m_pending.reset();
    m_rowKey = line.rowKey;
    m_notes.clear();
    if (line.rowKey.isEmpty()) {
        m_link = Link::Unchosen;
        m_itemKey = 0;
        m_code.clear();
        m_internalCode.clear();
        m_barcode.clear();
        m_description.clear();
        m_price.clear();
        m_quantity = QStringLiteral("1");
        m_unitKey = 0;
        m_vatKey = 0;
        return;
    }
    // A listed line keeps what it holds, its item included, until the user changes it.
    m_link = line.itemKey > 0 ? Link::Item : Link::Free;
    m_itemKey = qMax(0, line.itemKey);
    m_code = QString::number(m_itemKey);
    m_internalCode = m_link == Link::Free ? QString() : line.internalCode;
    m_barcode = m_link == Link::Free ? QString() : line.barcode;
    m_description = line.description;
    m_price = values::formatNumber(line.price);
    m_quantity = values::formatNumber(line.quantity);
    m_unitKey = line.unitKey;
    m_vatKey = line.vatKey;
    m_notes = line.notes;
}

void LineEntry::setCodeText(const QString &text)
{
    // Setting the text the field already holds leaves nothing pending, so a field refreshed from
    // this object keeps the line's own price.
    if (!codesEnabled() || text == m_code)
        return;
    m_code = text;
    // One field is pending at a time: typing an internal code after a key makes the internal code
    // the one looked up.
    m_pending = Field::Code;
}

void LineEntry::setInternalCodeText(const QString &text)
{
    if (!codesEnabled() || text == m_internalCode)
        return;
    m_internalCode = text;
    m_pending = Field::InternalCode;
}

void LineEntry::setBarcodeText(const QString &text)
{
    if (!codesEnabled() || text == m_barcode)
        return;
    m_barcode = text;
    m_pending = Field::Barcode;
}

void LineEntry::setPriceText(const QString &text)
{
    m_price = text;
}

void LineEntry::setQuantityText(const QString &text)
{
    m_quantity = text;
}

double LineEntry::total() const
{
    return numberOf(m_price) * numberOf(m_quantity);
}

QString LineEntry::totalText() const
{
    return values::formatNumber(total());
}

bool LineEntry::leaveCode()
{
    return m_pending == Field::Code && lookUp(Field::Code);
}

bool LineEntry::leaveInternalCode()
{
    return m_pending == Field::InternalCode && lookUp(Field::InternalCode);
}

bool LineEntry::leaveBarcode()
{
    return m_pending == Field::Barcode && lookUp(Field::Barcode);
}

void LineEntry::chooseItem(qint32 key)
{
    if (key <= 0)
        return;
    // lookUp() reads the key back from m_code, and with the link already at Item a key that is not
    // found ends as Missing, not Free.
    m_code = QString::number(key);
    m_link = Link::Item; // the codes are usable again after Slega
    lookUp(Field::Code);
}

void LineEntry::unlink()
{
    m_pending.reset();
    m_link = Link::Free;
    m_itemKey = 0;
    m_code = QStringLiteral("0");
    m_internalCode.clear();
    m_barcode.clear();
}

bool LineEntry::lookUp(Field field)
{
    // Cleared before the early return below, so that confirm() does not try an emptied field
    // again.
    m_pending.reset();
    // A code emptied while the line shows an item key only empties that field.
    if (field != Field::Code && !m_code.trimmed().isEmpty()
        && (field == Field::InternalCode ? m_internalCode : m_barcode).trimmed().isEmpty())
        return false;
    std::optional<PriceItem> item;
    switch (field) {
    case Field::Code:
        // Text that is not a whole number, such as 12a, converts to 0, and byKey() finds nothing
        // for a key below 1.
        item = m_lookup.byKey(m_code.trimmed().toInt());
        break;
    case Field::InternalCode:
        item = m_lookup.byInternalCode(m_internalCode);
        break;
    case Field::Barcode:
        item = m_lookup.byBarcode(m_barcode);
        break;
    default:
        return false;
    }
    if (item)
        show(*item);
    else
        showNothing();
    return true;
}

void LineEntry::show(const PriceItem &item)
{
    m_link = Link::Item;
    m_itemKey = item.key;
    m_code = QString::number(item.key);
    m_internalCode = item.internalCode;
    m_barcode = item.barcode;
    m_description = item.description;
    m_price = values::formatNumber(item.price);
    m_unitKey = item.unitKey;
    m_vatKey = item.vatKey;
}

// An Unchosen line stays Unchosen, so a description can still be typed and confirmed as a free
// line.
void LineEntry::showNothing()
{
    // The item shown before is no longer the line's: refused until an item is found or the line is unlinked.
    if (m_link == Link::Item)
        m_link = Link::Missing;
    m_code.clear();
    m_internalCode.clear();
    m_barcode.clear();
    m_description.clear();
    m_price.clear();
    m_unitKey = 0;
    m_vatKey = 0;
}

std::optional<LineValues> LineEntry::confirm(Refusal *refusal)
{
    if (m_pending)
        lookUp(*m_pending);
    m_code = m_code.trimmed();
    m_internalCode = m_internalCode.trimmed();
    m_barcode = m_barcode.trimmed();
    m_description = m_description.trimmed();
    m_price = m_price.trimmed();
    m_quantity = m_quantity.trimmed();
    m_notes = m_notes.trimmed();

    auto refuse = [refusal](const char *key, Field field) -> std::optional<LineValues> {
        if (refusal)
            *refusal = {QString::fromLatin1(key), field};
        return std::nullopt;
    };
    if (m_link == Link::Missing || m_description.isEmpty())
        return refuse("Campo Omesso", Field::Description);
    bool ok = true;
    const double price = m_price.isEmpty() ? 0 : values::parseAmount(m_price, &ok);
    if (!ok)
        return refuse("Formato Dati", Field::Price);
    if (m_quantity.isEmpty())
        return refuse("Campo Omesso", Field::Quantity);
    const double quantity = values::parseAmount(m_quantity, &ok);
    if (!ok || quantity == 0)
        return refuse("Formato Dati", Field::Quantity);

    // A line confirmed without any look-up is a free line: its typed description, no item, no codes.
    if (m_link == Link::Unchosen)
        unlink();
    LineValues line;
    line.itemKey = m_link == Link::Item ? m_itemKey : 0;
    line.internalCode = m_internalCode;
    line.description = m_description;
    line.price = price;
    line.quantity = quantity;
    line.total = price * quantity;
    line.barcode = m_barcode;
    line.unitKey = m_unitKey;
    line.vatKey = m_vatKey;
    line.notes = m_notes;
    line.rowKey = m_rowKey;
    return line;
}

} // namespace pricelist
