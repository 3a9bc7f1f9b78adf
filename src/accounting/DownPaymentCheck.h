#pragma once

#include "accounting/DownPaymentValues.h"

#include <QString>

namespace accounting {

// What the down-payment dialog's fields hold when OK is pressed.
struct DownPaymentInput
{
    QString id;                // the hidden code; empty for a new down payment
    QString date;
    qint32 paymentTypeKey = 0; // the entry chosen among the payment types; 0 for the empty one
    QString amount;
    QString description;
    QString notes;
    QString rowKey;            // as the owner passed it in
};

// The outcome of the checks: either the down payment to hand to the owner, or the message to show (by
// its key in the global messages) with the label of the field concerned (by its language key).
struct DownPaymentCheck
{
    QString messageKey; // "Campo Omesso" or "Formato Dati"; empty when the input passed
    QString fieldKey;   // "Tipo Pagamento", "Importo", "Descrizione" or "Data"
    DownPaymentValues values;

    bool ok() const { return messageKey.isEmpty(); }
};

// Trims every text, then checks in this order, stopping at the first failure: a payment type chosen; an
// amount empty or a number; a description; a date; a valid date. An empty amount counts 0. The row key
// is passed through unchanged; the key is the number in `id` (0 when empty).
DownPaymentCheck checkDownPayment(const DownPaymentInput &input);

} // namespace accounting
