#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

class Connection;

// The VAT rates of tblAliquoteIVA as the program names them. Two rates of the same percentage (the
// 0 % of exempt treatments and the 0 % of expenses excluded from the taxable amount) must be told
// apart wherever a rate is chosen or printed, so a rate's name is its percentage and, when another
// rate has the same percentage or the rate is 0 %, its description: "22 %", "0 % Esente art. 10",
// "0 % Escluso art. 15".
namespace vatrates {

struct VatRate
{
    qint32 key = 0;
    double percent = 0;
    QString description; // sDescrizione
    QString notes;       // sNote; for a 0 % rate the law's reference for the exemption
};

// Every rate, by percentage (highest first) and key; empty (and `ok` false) when they cannot be read.
QList<VatRate> readAll(Connection &connection, bool *ok = nullptr);

// The name of `rate` among `all` (see above).
QString label(const VatRate &rate, const QList<VatRate> &all);
// Key -> name of every rate.
QHash<qint32, QString> labels(const QList<VatRate> &all);

} // namespace vatrates
