#pragma once

#include <QtGlobal>

class Connection;

namespace registry {

// Inside the caller's transaction, the rows that go with a person deleted from the registry: a
// collaborator's appointments (`collaborator`), every down payment of the person (invoiced ones too), the
// person's clinical charts with their X-ray rows, diary, prescriptions and treatments. The appointments
// booked for the person as a patient and the fiscal documents made out to the person stay. False at the
// first failing statement (the caller's transaction then undoes the rest).
bool deletePersonRows(Connection &connection, qint32 person, bool collaborator);

} // namespace registry
