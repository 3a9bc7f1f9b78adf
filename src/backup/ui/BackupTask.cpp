#include "backup/ui/BackupTask.h"

#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent>

namespace backup {

BackupTask &BackupTask::instance()
{
    static BackupTask *task = [] {
        auto *t = new BackupTask;
        connect(&t->m_watcher, &QFutureWatcher<TaskResult>::finished, t, [t] { t->done(t->m_watcher.result()); });
        return t;
    }();
    return *task;
}

void BackupTask::setPercent(int percent)
{
    m_percent = percent;
    emit progress(percent);
}

void BackupTask::done(const TaskResult &result)
{
    m_running = false;
    emit finished(result);
}

bool BackupTask::start(const BackupJob &job)
{
    if (m_running)
        return false;
    m_running = true;
    setPercent(0);
    m_watcher.setFuture(QtConcurrent::run([this, job] {
        const BackupOutcome outcome = runBackup(job, [this](int percent) {
            QMetaObject::invokeMethod(this, [this, percent] { setPercent(percent); }, Qt::QueuedConnection);
            return true;
        });
        return TaskResult{outcome.ok, outcome.file, outcome.message, outcome.secondMessage};
    }));
    return true;
}

bool BackupTask::startServerDump(const archive::ConnectionSettings &server, const QString &folder, const QDateTime &now,
                                 const RotationCounts &rotation)
{
    if (m_running)
        return false;
    m_running = true;
    setPercent(0);
    m_watcher.setFuture(QtConcurrent::run([server, folder, now, rotation] {
        const DumpOutcome outcome = dumpServerArchive(server, folder, now, rotation);
        return TaskResult{outcome.ok, outcome.file, outcome.message, QString()};
    }));
    return true;
}

void BackupTask::wait()
{
    if (m_running) {
        m_watcher.waitForFinished();
        done(m_watcher.result());
    }
}

} // namespace backup
