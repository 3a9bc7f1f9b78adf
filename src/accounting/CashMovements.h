#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class Connection;

namespace accounting {

// One movement of the cash book (a row of tblMovimentiCassa). Either amount may be left out: a missing
// amount is stored empty and counts 0 in every sum. Amounts keep their sign.
struct CashMovement
{
    qint32 key = 0;            // IDMovimentoCassa; set by writeCashMovement
    QDate date;                // dtData; an invalid date is stored empty
    qint32 personKey = 0;      // IDAnagrafica; 0 when no person
    QString description;       // sDescrizione
    qint32 paymentTypeKey = 0; // IDTipoPagamento
    std::optional<double> debit;  // dDare
    std::optional<double> credit; // dAvere
    QString notes;             // sNote
    qint32 documentKey = 0;    // IDDocumentoFiscale: the fiscal document that wrote it
    qint32 userKey = 0;        // IDUtente: the collaborator the statistics filter by
};

// Adds `movement` under a new key (fnNextKey of tblMovimentiCassa), written into movement.key. Call it
// inside the caller's open transaction, which holds the archive's write lock, so the key stays free
// until the row is written. False when no key can be had or the engine refuses the row; `errorText`
// then receives the engine's text and movement.key is left 0.
bool writeCashMovement(Connection &connection, CashMovement &movement, QString *errorText = nullptr);

// The filter of the cash book: a period, both days included, and a payment type (0: every type).
struct CashBookFilter
{
    QDate from;
    QDate to;
    qint32 paymentTypeKey = 0;
};

// The condition of the filter on tblMovimentiCassa: " WHERE [dtData] >= #from# AND [dtData] <= #to#",
// and " AND [IDTipoPagamento] = " + key when a type is chosen. Dates are written with fnSqlDate; nothing
// typed reaches it. An invalid day of the period matches no movement.
QString cashBookCondition(const CashBookFilter &filter);

// The record source of the cash book: every field of the filtered movements, by date and description
// (the key last, so that equal rows keep one order).
QString cashBookListing(const CashBookFilter &filter);

// The sums of the filtered movements, computed by the archive. A side without any amount is empty
// (hasDebit / hasCredit false) and counts 0.
struct CashBookTotals
{
    double debit = 0;   // Totale Dare
    double credit = 0;  // Totale Avere
    bool hasDebit = false;
    bool hasCredit = false;

    // Situazione: Totale Avere - Totale Dare, rounded to the cent.
    double balance() const;
};

// One aggregate query over the filter (the covering index of date, payment type and amounts). `ok`
// tells whether the archive answered; the totals are zero when it did not.
CashBookTotals readCashBookTotals(Connection &connection, const CashBookFilter &filter, bool *ok = nullptr);

// The filtered movements in list order (date, description), for prints and tests.
QList<CashMovement> readCashMovements(Connection &connection, const CashBookFilter &filter, bool *ok = nullptr);

} // namespace accounting
