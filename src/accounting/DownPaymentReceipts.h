#pragma once

#include "accounting/DownPaymentValues.h"

#include <QString>

class Connection;

// The cash-book movement of a down payment: money received when the down payment is recorded, on the
// credit side, with the down payment's date and payment type and the description "Acconto n. " + its
// key. The down payment keeps the movement's key (tblAcconti.IDMovimentoCassa), so a change of the down
// payment corrects its movement and its removal from the person takes the movement with it. A down
// payment recorded before the program wrote these movements has none, and none is made for it later.
//
// Every call runs inside the caller's transaction (the save of the person or of the document).
namespace accounting {

struct DownPaymentReceipt
{
    qint32 downPayment = 0;  // IDAcconto
    qint32 person = 0;       // IDAnagrafica of the movement
    qint32 collaborator = 0; // IDUtente of the movement
};

// The movement's description.
QString downPaymentReceiptText(qint32 downPayment);

// Writes the movement of a down payment just stored and links the down payment to it. The movement's key,
// 0 on failure (`errorText` then says why).
qint32 writeDownPaymentReceipt(Connection &connection, const DownPaymentValues &values, const DownPaymentReceipt &receipt,
                               QString *errorText = nullptr);
// Brings the movement `movement` in line with the down payment's date, payment type, amount and person;
// nothing happens for movement 0. False on failure.
bool updateDownPaymentReceipt(Connection &connection, qint32 movement, const DownPaymentValues &values, qint32 person);
// Removes the movement of a down payment that is deleted; nothing happens for movement 0.
bool deleteDownPaymentReceipt(Connection &connection, qint32 movement);

} // namespace accounting
