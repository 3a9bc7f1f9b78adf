/*
 * Compares a counter read from the engine at intervals with the last value kept, and emits
 * changed() when they differ. create() makes a watcher only if the dialect has a counter
 * statement. start() must run first, as it takes the starting value and sets the timer going.
 */
#include "archive/ChangeWatcher.h"

#include "archive/SqlDialect.h"

namespace archive {

ChangeWatcher *ChangeWatcher::create(ConnectionPtr connection, int intervalMs, QObject *parent)
{
    if (!connection || connection->dialect().changeCounter().isEmpty())
        return nullptr;
    return new CounterChangeWatcher(std::move(connection), intervalMs, parent);
}

CounterChangeWatcher::CounterChangeWatcher(ConnectionPtr connection, int intervalMs, QObject *parent)
    : ChangeWatcher(parent)
    , m_connection(std::move(connection))
    , m_statement(m_connection->dialect().changeCounter())
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &CounterChangeWatcher::check);
}

QVariant CounterChangeWatcher::read()
{
    if (!m_connection->isOpen())
        return {};
    return m_connection->scalar(m_statement);
}

void CounterChangeWatcher::start()
{
    m_last = read();
    m_timer.start();
}

void CounterChangeWatcher::stop()
{
    m_timer.stop();
}

void CounterChangeWatcher::check()
{
    const QVariant now = read();
    if (now.isNull())
        return;
    // The read in start() failed, so this value becomes the starting point and no change is
    // announced.
    if (m_last.isNull()) {
        m_last = now;
        return;
    }
    if (now == m_last)
        return;
    m_last = now;
    emit changed();
}

} // namespace archive
