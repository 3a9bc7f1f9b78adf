#pragma once

#include <QHash>
#include <QList>
#include <QString>

class Connection;

namespace accounting {

// A payment type of tblTipiPagamento.
struct PaymentType
{
    qint32 key = 0;      // IDTipoPagamento
    QString description; // sDescrizione
};

// The record source (archive SQL) of the payment types' combos: key and description, by description.
QString paymentTypesSource();

// Every payment type by key; none when the archive cannot be read.
QList<PaymentType> readPaymentTypes(Connection &connection);

// The descriptions by key (none when the archive cannot be read).
QHash<qint32, QString> paymentTypeNames(Connection &connection);

} // namespace accounting
