#pragma once

#include "archive/Connection.h"

#include <QObject>
#include <QTimer>
#include <QVariant>

namespace archive {

// Tells a window that another workstation committed a change to the archive, so that what it shows can
// be read again without any action of the user. The base class is the notice; how it learns of changes is
// the engine's business: create() gives the watcher the connection's engine supports (a server engine can
// deliver its own notifications through a subclass). changed() comes after the commit of another
// connection, never for the connection's own writes, and at most once per poll.
class ChangeWatcher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ChangeWatcher() override = default;

    // The watcher for `connection`'s engine, checking every `intervalMs`; null when the engine can tell
    // of no changes (the window then only shows what it reads itself).
    static ChangeWatcher *create(ConnectionPtr connection, int intervalMs = 600, QObject *parent = nullptr);

    virtual void start() = 0;
    virtual void stop() = 0;
    // Looks now (as the timer does): emits changed() when another connection committed since last time.
    virtual void check() = 0;

signals:
    void changed();
};

// Polls the engine's change counter (SqlDialect::changeCounter) on the connection with a timer: a value
// that differs from the last one read means another connection committed. A failed read (the archive
// closed meanwhile) is not a change.
class CounterChangeWatcher final : public ChangeWatcher
{
    Q_OBJECT
public:
    CounterChangeWatcher(ConnectionPtr connection, int intervalMs, QObject *parent = nullptr);

    void start() override;
    void stop() override;
    void check() override;

private:
    QVariant read();

    ConnectionPtr m_connection;
    QString m_statement;
    QTimer m_timer;
    QVariant m_last;
};

} // namespace archive
