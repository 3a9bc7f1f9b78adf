#pragma once

#include <QtGlobal>

// What the type of a fiscal document decides. Types are archive rows; only keys 1, 3, 6 and 7 carry
// behaviour: 1 and 3 are sales that bill treatments and down payments and take stock out (3 may have no
// holder), 6 is a purchase that puts stock in, 7 the credit note that corrects a final sale (it gives
// the stock back and the money out); every other type only stores its lines.
namespace accounting::doctype {

inline constexpr qint32 Invoice = 1;
inline constexpr qint32 Receipt = 3;
inline constexpr qint32 SupplierInvoice = 6;
inline constexpr qint32 CreditNote = 7;

// Sales: 1 and 3.
inline bool isSale(qint32 type) { return type == Invoice || type == Receipt; }
// Billing types: the sales, 6 and 7. They mark treatments and down payments invoiced, and when final
// move stock and write the cash book.
inline bool isBilling(qint32 type) { return isSale(type) || type == SupplierInvoice || type == CreditNote; }
// Finalising puts the quantities into stock and the amount due on the debit side (money out): 6 and 7.
inline bool isMoneyOut(qint32 type) { return type == SupplierInvoice || type == CreditNote; }
// The types that may be issued for down payments received ("per Acconto").
inline bool allowsDownPaymentDocument(qint32 type) { return isSale(type); }
// The types that carry a stamp duty on amounts not subject to VAT: the sales and the credit note that
// corrects them. Quotes, pro formas and orders are no fiscal documents; a supplier's invoice carries
// the supplier's own.
inline bool carriesStampDuty(qint32 type) { return isSale(type) || type == CreditNote; }
// The final documents a credit note ("Storna") may correct: the sales.
inline bool canBeReversed(qint32 type) { return isSale(type); }
// Type 3 may be issued without a holder, and so may the credit note of a receipt without one.
inline bool needsHolder(qint32 type) { return type != Receipt && type != CreditNote; }

} // namespace accounting::doctype
