#pragma once

#include "accounting/documents/DocumentTotals.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace sistemats {

using accounting::Cents;

// The identity of a document for the Sistema TS (idSpesa): the practice's VAT number, the date it was
// issued, the device and the number.
struct ExpenseId
{
    QString vatNumber;
    QDate issued;
    int device = 1;
    QString number;

    // One text for the four, to compare and look identities up.
    QString text() const;
    bool isValid() const { return issued.isValid() && !number.isEmpty(); }
    bool operator==(const ExpenseId &) const = default;
};

// One voceSpesa: an expense type with its amount and the VAT rate (percentage, as "22.00") or, for a 0 %
// rate, its nature; neither when the lines carry no VAT rate.
struct ExpenseItem
{
    QString expenseType;
    Cents amount = 0;
    QString vatRate;
    QString vatNature;
    bool operator==(const ExpenseItem &) const = default;
};

// Why the program does not send a document.
enum class Refusal {
    NoHolder,          // a receipt without a holder
    Company,           // the holder is a company, not a person
    NoTaxCode,         // the holder has no tax code
    InvalidTaxCode,    // the holder's tax code is not a valid one
    AmountNotPositive, // an amount (of the document or of one kind of expense) under 0,01
    AmountTooLarge,    // an amount over the format's 7 digits (99999,99)
    InvalidNumber,     // the number has characters the format refuses, or is too long
    VatWithoutNature,  // a 0 % VAT rate without its nature in the settings (detail: the rate's name)
    NoOriginal,        // a credit note without the final invoice or receipt it corrects
};

struct RefusalReason
{
    Refusal reason;
    QString detail;
    bool operator==(const RefusalReason &) const = default;
};

// A fiscal document as the Sistema TS sees it.
struct ExpenseDocument
{
    qint32 key = 0;            // IDDocumentoFiscale
    qint32 type = 0;           // IDTipoDocumento
    qint32 number = 0;         // lNumero
    ExpenseId id;
    QDate paid;                // dataPagamento
    bool paidInAdvance = false;
    qint32 holderKey = 0;
    QString holderName;
    QString taxCode;           // the holder's tax code as stored
    bool opposes = false;      // the holder opposes (flagOpposizione 1, no cfCittadino)
    bool traced = false;       // pagamentoTracciato
    QChar kind;                // tipoDocumento: 'F' invoice, 'D' commercial document
    bool refund = false;       // a credit note: flagOperazione R, refundOf its original
    ExpenseId refundOf;
    QList<ExpenseItem> items;
    QList<RefusalReason> refusals; // empty: the document can be sent

    Cents total() const;
    // The expense type of the largest item (the stamp duty's type and the one a withdrawal sends).
    QString mainExpenseType() const;
    // SHA-256 (hex) of everything sent for the document but the operation: a changed document has another.
    QByteArray hash() const;
};

// The default Italian text of a refusal.
QString refusalText(const RefusalReason &reason);

} // namespace sistemats
