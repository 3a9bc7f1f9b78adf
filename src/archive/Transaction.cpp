#include "archive/Transaction.h"

#include "archive/Connection.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTransaction, "clinora.archive.transaction")

Transaction::Transaction(Connection &connection) : m_connection(connection)
{
    auto &levels = m_connection.m_levels;
    const int depth = int(levels.size());
    QString savepoint;
    if (depth == 0 && !m_connection.inTransaction()) {
        m_connection.m_doomed = false;
        if (!m_connection.beginTransaction()) {
            qCWarning(lcTransaction) << "cannot begin a transaction:" << m_connection.lastErrorText();
            return;
        }
    } else {
        // Inside a level of ours, or inside a transaction begun on the connection directly.
        savepoint = QStringLiteral("clinora_sp%1").arg(depth + 1);
        if (!m_connection.execute(QStringLiteral("SAVEPOINT ") + savepoint)) {
            qCWarning(lcTransaction) << "cannot open a savepoint:" << m_connection.lastErrorText();
            return;
        }
    }
    m_depth = depth;
    m_serial = ++m_connection.m_levelSerial;
    levels.push_back({savepoint, m_serial, {}, {}});
    m_active = true;
}

Transaction::~Transaction()
{
    if (m_active)
        rollback();
}

bool Transaction::isOpenLevel() const
{
    const auto &levels = m_connection.m_levels;
    return m_active && m_depth >= 0 && m_depth < int(levels.size()) && levels[m_depth].serial == m_serial;
}

bool Transaction::commit()
{
    if (!isOpenLevel()) {
        m_active = false;
        return false;
    }
    auto &levels = m_connection.m_levels;
    if (int(levels.size()) != m_depth + 1) {
        qCWarning(lcTransaction) << "commit of a level with a savepoint still open inside it";
        rollback();
        return false;
    }
    const QString savepoint = levels.back().savepoint;
    bool ok;
    if (savepoint.isEmpty()) {
        // A savepoint that could not be rolled back left work of a failed step behind: refuse.
        ok = !m_connection.m_doomed && m_connection.commit();
    } else {
        ok = m_connection.execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
    }
    if (!ok) {
        m_errorText = m_connection.m_doomed && savepoint.isEmpty() ? QStringLiteral("a step of the save could not be undone")
                                                                    : m_connection.lastErrorText();
        m_error = m_connection.m_doomed && savepoint.isEmpty() ? ArchiveError::None : m_connection.lastError();
        qCWarning(lcTransaction) << "commit refused:" << m_errorText;
        rollback();
        return false;
    }
    m_active = false;
    Connection::TransactionLevel level = std::move(levels.back());
    levels.pop_back();
    if (levels.empty()) {
        // Committed: what was kept for a rollback is dropped, and the notices go out.
        for (const auto &hook : level.afterCommit)
            hook();
    } else {
        // Released into the level around it: undone when that one is rolled back, announced when the
        // outer one commits.
        auto &parent = levels.back();
        for (auto &hook : level.afterCommit)
            parent.afterCommit.push_back(std::move(hook));
        for (auto &hook : level.onRollback)
            parent.onRollback.push_back(std::move(hook));
    }
    return true;
}

void Transaction::rollback()
{
    if (!isOpenLevel()) {
        m_active = false; // already ended with a level around it
        return;
    }
    m_active = false;
    auto &levels = m_connection.m_levels;
    // Levels still open inside this one go with it, innermost first.
    std::vector<Connection::TransactionLevel> undone;
    while (int(levels.size()) > m_depth) {
        undone.push_back(std::move(levels.back()));
        levels.pop_back();
    }
    const QString savepoint = undone.back().savepoint;
    if (savepoint.isEmpty()) {
        if (!m_connection.rollback())
            qCWarning(lcTransaction) << "rollback failed:" << m_connection.lastErrorText();
        m_connection.m_doomed = false;
    } else if (!m_connection.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint)
               || !m_connection.execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint)) {
        qCWarning(lcTransaction) << "rollback to a savepoint failed:" << m_connection.lastErrorText();
        m_connection.m_doomed = true;
    }
    // The memory of the undone work is restored newest first.
    for (auto &level : undone)
        for (auto it = level.onRollback.rbegin(); it != level.onRollback.rend(); ++it)
            (*it)();
}
