#include "accounting/sistemats/ExpenseDocument.h"

#include <QCryptographicHash>

namespace sistemats {

QString ExpenseId::text() const
{
    return vatNumber + QLatin1Char('|') + issued.toString(Qt::ISODate) + QLatin1Char('|') + QString::number(device)
           + QLatin1Char('|') + number;
}

Cents ExpenseDocument::total() const
{
    Cents sum = 0;
    for (const ExpenseItem &i : items)
        sum += i.amount;
    return sum;
}

QString ExpenseDocument::mainExpenseType() const
{
    const ExpenseItem *largest = nullptr;
    for (const ExpenseItem &i : items)
        if (!largest || i.amount > largest->amount)
            largest = &i;
    return largest ? largest->expenseType : QStringLiteral("SR");
}

QByteArray ExpenseDocument::hash() const
{
    QStringList parts = {id.text(),
                         paid.toString(Qt::ISODate),
                         paidInAdvance ? QStringLiteral("1") : QStringLiteral("0"),
                         opposes ? QString() : taxCode,
                         traced ? QStringLiteral("SI") : QStringLiteral("NO"),
                         QString(kind),
                         opposes ? QStringLiteral("1") : QStringLiteral("0"),
                         refund ? refundOf.text() : QString()};
    for (const ExpenseItem &i : items)
        parts << i.expenseType + QLatin1Char(':') + QString::number(i.amount) + QLatin1Char(':') + i.vatRate
                     + QLatin1Char(':') + i.vatNature;
    return QCryptographicHash::hash(parts.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256).toHex();
}

QString refusalText(const RefusalReason &r)
{
    switch (r.reason) {
    case Refusal::NoHolder:
        return QStringLiteral("Documento senza intestatario");
    case Refusal::Company:
        return QStringLiteral("L'intestatario non è una persona fisica");
    case Refusal::NoTaxCode:
        return QStringLiteral("Codice fiscale mancante");
    case Refusal::InvalidTaxCode:
        return QStringLiteral("Codice fiscale non valido");
    case Refusal::AmountNotPositive:
        return QStringLiteral("Importo non positivo");
    case Refusal::AmountTooLarge:
        return QStringLiteral("Importo oltre 99.999,99");
    case Refusal::InvalidNumber:
        return QStringLiteral("Numero del documento con caratteri non ammessi");
    case Refusal::VatWithoutNature:
        return QStringLiteral("Aliquota IVA senza natura: ") + r.detail;
    case Refusal::NoOriginal:
        return QStringLiteral("Nota di credito senza il documento stornato");
    }
    return {};
}

} // namespace sistemats
