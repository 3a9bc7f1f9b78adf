/*
 * Checks an archive for damage on a worker thread and gives the verdict to the thread that asks
 * for it. start() copies the settings and the hook into the task, run() opens, checks and closes
 * its own connection there, and wait() turns the Result into an ArchiveCheck. The two threads
 * share only the future, so no lock is needed.
 */
#include "app/startup/IntegrityCheck.h"

#include "archive/Archive.h"
#include "base/Log.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace app {
namespace {
// The hook lives in a function-local static, so it exists from its first use whatever the order of
// initialisation. start() copies it: a hook set later does not affect a check already started.
std::function<void()> &beforeCheck()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void IntegrityCheck::setBeforeCheck(std::function<void()> hook)
{
    beforeCheck() = std::move(hook);
}

void IntegrityCheck::start(const archive::ConnectionSettings &settings)
{
    // Kept for wait(), which names the archive in the damage message; Result carries only the
    // faults.
    m_location = settings.location();
    // Everything the worker uses is copied into it here.
    m_future = QtConcurrent::run(&IntegrityCheck::run, settings, beforeCheck());
}

IntegrityCheck::Result IntegrityCheck::run(const archive::ConnectionSettings &settings, const std::function<void()> &before)
{
    if (before)
        before();
    Result result;
    const ConnectionPtr connection = archive::createConnection(settings);
    if (!connection || !connection->open(settings, OpenMode::ReadOnly)) {
        archive::OpenResult failed;
        // With no connection, or a failed open that left no error code, Statement is used, so a
        // failure is not described as None.
        failed.error = connection && connection->lastError() != ArchiveError::None ? connection->lastError()
                                                                                 : ArchiveError::Statement;
        result.openError = archive::describeOpenError(failed, settings.location());
        return result;
    }
    result.opened = true;
    result.faults = integrityFaults(*connection);
    connection->close();
    return result;
}

ArchiveCheck IntegrityCheck::wait()
{
    if (!isStarted())
        return {};
    if (!m_future.isFinished()) {
        QFutureWatcher<Result> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(m_future);
        // The worker may end while the watcher is being set up, so the state is tested again
        // before the loop is entered. The finished signal comes through this thread's events and
        // ends the loop.
        if (!m_future.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const Result result = m_future.result();
    if (!result.opened) {
        qCWarning(lcApp) << "archive not opened for the integrity check:" << result.openError;
        return {ArchiveState::NotOpened, result.openError};
    }
    return result.faults.isEmpty() ? ArchiveCheck{} : damagedArchive(m_location, result.faults);
}

} // namespace app
