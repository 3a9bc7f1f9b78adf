#pragma once

#include "backup/BackupRun.h"
#include "backup/ServerDump.h"

#include <QFutureWatcher>
#include <QObject>

// The one backup of this program that runs at a time, in a worker thread, so that the windows stay usable
// meanwhile: the automatic one of the day's first start, and "Esegui ora" of the backups window, which
// shows the progress of whichever is running.
namespace backup {

struct TaskResult
{
    bool ok = false;
    QString file;
    QString message;       // why it failed
    QString secondMessage; // why the second folder has no copy
};

class BackupTask : public QObject
{
    Q_OBJECT
public:
    static BackupTask &instance();

    bool isRunning() const { return m_running; }
    int percent() const { return m_percent; }
    // False when a backup is already running.
    bool start(const BackupJob &job);
    bool startServerDump(const archive::ConnectionSettings &server, const QString &folder, const QDateTime &now,
                         const RotationCounts &rotation);
    // Waits for the running backup (the program's close).
    void wait();

signals:
    void progress(int percent);
    void finished(const backup::TaskResult &result);

private:
    BackupTask() = default;
    void setPercent(int percent);
    void done(const TaskResult &result);

    QFutureWatcher<TaskResult> m_watcher;
    bool m_running = false;
    int m_percent = 0;
};

} // namespace backup
