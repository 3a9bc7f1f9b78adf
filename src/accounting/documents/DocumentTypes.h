#pragma once

#include <QtGlobal>

// What the type of a fiscal document decides. Types are archive rows; only keys 1, 3 and 6 carry
// behaviour: 1 and 3 are sales that bill treatments and down payments and take stock out (3 may have no
// holder), 6 is a purchase that puts stock in; every other type only stores its lines.
namespace accounting::doctype {

inline constexpr qint32 Invoice = 1;
inline constexpr qint32 Receipt = 3;
inline constexpr qint32 SupplierInvoice = 6;

// Sales: 1 and 3.
inline bool isSale(qint32 type) { return type == Invoice || type == Receipt; }
// Billing types: the sales and 6. They mark treatments and down payments invoiced, and when final move
// stock and write the cash book.
inline bool isBilling(qint32 type) { return isSale(type) || type == SupplierInvoice; }
// The types that may be issued for down payments received ("per Acconto").
inline bool allowsDownPaymentDocument(qint32 type) { return isSale(type); }
// Type 3 may be issued without a holder.
inline bool needsHolder(qint32 type) { return type != Receipt; }

} // namespace accounting::doctype
