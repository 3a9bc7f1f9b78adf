/*
 * Turns the raw texts of the dialog into typed values, or names the first field that is refused. A
 * refusal returns at once with default values, and the values are filled only after the last
 * check. The order of the checks therefore decides which message the user sees first.
 */
#include "accounting/DownPaymentCheck.h"

namespace accounting {

namespace {

const QString Omitted = QStringLiteral("Campo Omesso");
const QString BadFormat = QStringLiteral("Formato Dati");

DownPaymentCheck refused(const QString &message, const QString &field)
{
    DownPaymentCheck c;
    c.messageKey = message;
    c.fieldKey = field;
    return c;
}

} // namespace

DownPaymentCheck checkDownPayment(const DownPaymentInput &input)
{
    const QString amountText = input.amount.trimmed();
    const QString description = input.description.trimmed();
    const QString dateText = input.date.trimmed();

    if (input.paymentTypeKey <= 0)
        return refused(Omitted, QStringLiteral("Tipo Pagamento"));
    // Starts true because an empty amount skips the parser and must still pass, as 0.
    bool amountOk = true;
    const double amount = amountText.isEmpty() ? 0.0 : values::parseAmount(amountText, &amountOk);
    if (!amountOk)
        return refused(BadFormat, QStringLiteral("Importo"));
    // The text is already trimmed, so a description of blanks alone counts as missing.
    if (description.isEmpty())
        return refused(Omitted, QStringLiteral("Descrizione"));
    if (dateText.isEmpty())
        return refused(Omitted, QStringLiteral("Data"));
    bool dateOk = false;
    const QDate date = values::parseDate(dateText, &dateOk);
    if (!dateOk)
        return refused(BadFormat, QStringLiteral("Data"));

    DownPaymentCheck c;
    c.values.key = qint32(values::parseNumber(input.id.trimmed()));
    c.values.date = date;
    c.values.paymentTypeKey = input.paymentTypeKey;
    c.values.amount = amount;
    c.values.description = description;
    c.values.notes = input.notes.trimmed();
    // Not trimmed like the texts: it has to match the key of the owner's row exactly.
    c.values.rowKey = input.rowKey;
    return c;
}

} // namespace accounting
