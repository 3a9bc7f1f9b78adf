#pragma once

#include <QString>

class Connection;

namespace accounting {

// A person's account position: the treatments not yet invoiced against the down payments not yet
// invoiced.
struct AccountTotals
{
    double treatments = 0;   // tblPrestazioni.dTotale of the person's treatments not invoiced
    double downPayments = 0; // tblAcconti.dImporto of the person's down payments not invoiced

    double balance() const { return treatments - downPayments; }
    // True when the balance, to the cent, is zero or below: nothing is left to collect (shown in red).
    bool settled() const;

    // The three amounts as shown: two decimals in the locale's format.
    QString treatmentsText() const;
    QString downPaymentsText() const;
    QString balanceText() const;
};

// The totals of `person` read from the archive. A missing sum counts 0, and so does a sum that cannot be
// read.
AccountTotals readAccountTotals(Connection &connection, qint32 person);

} // namespace accounting
