#pragma once

#include <QList>
#include <QString>

class Connection;

// The foreign states kept in tblComuni beside the Italian municipalities, so that a birthplace abroad is
// found like a municipality: a row per state with region and province "EE" and, as cadastral code, the
// state's "Z" code that takes the place code's position in a tax code. The list (ISTAT's foreign
// territorial units, states that no longer exist included) is built into the archive library.
namespace foreignstates {

struct ForeignState
{
    QString name; // as the official list writes it, in capitals
    QString code; // "Z" and three digits
};

// The region (and province) code of a foreign state's row.
QString regionCode();

// The built-in list, in the list's order; empty if it cannot be read.
QList<ForeignState> list();

// Adds every state of the list to tblComuni under keys of fnNextKey. Call it inside the caller's
// transaction. Returns the number added, or -1 (the engine's text in `errorText`).
int importAll(Connection &connection, QString *errorText = nullptr);

// For an archive made before the states came with the municipalities: adds them once, when tblComuni
// holds municipalities and no row of region "EE" yet. An archive without municipalities is left alone,
// as is one that already holds a foreign state. In one transaction (a savepoint inside the caller's):
// on failure nothing is added. Returns the number added (0 when there was nothing to do) or -1.
int addIfMissing(Connection &connection, QString *errorText = nullptr);

} // namespace foreignstates
