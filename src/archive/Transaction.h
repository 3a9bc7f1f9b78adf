#pragma once

#include "archive/ArchiveError.h"

#include <QString>

class Connection;

// One level of a save on a connection. The first Transaction on a connection opens the transaction
// (Connection::beginTransaction(), which takes the archive's write lock on engines that have one), and
// each Transaction made while another is open is a savepoint inside it. commit() ends the level: the
// outer one commits, a savepoint is released into the level around it. A level destroyed uncommitted is
// rolled back (the outer one with ROLLBACK, a savepoint with ROLLBACK TO and RELEASE), so a save that
// fails half-way leaves the archive as it was, and a nested step that gives up undoes only its own work.
//
// Hooks: Connection::afterCommit() runs when the outer transaction commits, Connection::onRollback()
// when the level it was registered on is rolled back (directly, or with a level around it). A savepoint
// that cannot be rolled back (the engine refused) makes the outer commit refuse: never half a save.
// Inside a transaction begun on the connection directly (not through a Transaction), the first
// Transaction is a savepoint, and its afterCommit hooks run when it is released.
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // False when the level could not be opened (the engine refused BEGIN or SAVEPOINT): write nothing.
    bool isActive() const { return m_active; }
    // Ends the level. False when it was not active, is not the innermost open level, or the engine
    // refused the COMMIT / RELEASE; the level is then rolled back.
    bool commit();
    // Rolls the level back now (as the destructor would).
    void rollback();
    // The engine's text of the refused BEGIN, SAVEPOINT, COMMIT or RELEASE (kept before the rollback that
    // follows a refused commit could replace it on the connection).
    QString errorText() const { return m_errorText; }
    // What the engine said of a refused commit (None when it was not the engine's refusal).
    ArchiveError error() const { return m_error; }

private:
    bool isOpenLevel() const;

    Connection &m_connection;
    int m_depth = -1; // index of this level on the connection: 0 = outermost
    unsigned long long m_serial = 0;
    bool m_active = false;
    QString m_errorText;
    ArchiveError m_error = ArchiveError::None;
};
