#include "app/startup/IntegrityCheck.h"

#include "archive/Archive.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "base/Log.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace app {
namespace {
std::function<void()> &beforeCheck()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()> &beforeFullCheck()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void IntegrityCheck::setBeforeCheck(std::function<void()> hook)
{
    beforeCheck() = std::move(hook);
}

void IntegrityCheck::setBeforeFullCheck(std::function<void()> hook)
{
    beforeFullCheck() = std::move(hook);
}

void IntegrityCheck::start(const archive::ConnectionSettings &settings, Depth depth)
{
    m_location = settings.location();
    // Everything the worker uses is copied into it here.
    m_future = QtConcurrent::run(&IntegrityCheck::run, settings, depth,
                                 depth == Depth::Start ? beforeCheck() : beforeFullCheck());
}

IntegrityCheck::Result IntegrityCheck::run(const archive::ConnectionSettings &settings, Depth depth,
                                           const std::function<void()> &before)
{
    if (before)
        before();
    Result result;
    const ConnectionPtr connection = archive::createConnection(settings);
    if (!connection || !connection->open(settings, OpenMode::ReadOnly)) {
        archive::OpenResult failed;
        failed.error = connection && connection->lastError() != ArchiveError::None ? connection->lastError()
                                                                                 : ArchiveError::Statement;
        result.openError = archive::describeOpenError(failed, settings.location());
        return result;
    }
    result.opened = true;
    result.faults = integrityFaults(*connection, depth == Depth::Start);
    connection->close();
    return result;
}

ArchiveCheck IntegrityCheck::wait()
{
    bool finished = false;
    ArchiveCheck check;
    while (!finished)
        check = waitFor(-1, &finished);
    return check;
}

ArchiveCheck IntegrityCheck::waitFor(int milliseconds, bool *finished)
{
    *finished = true;
    if (!isStarted())
        return {};
    if (!m_future.isFinished()) {
        QFutureWatcher<Result> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        watcher.setFuture(m_future);
        if (milliseconds >= 0)
            timer.start(milliseconds);
        if (!m_future.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!m_future.isFinished()) {
        *finished = false;
        return {};
    }
    return verdict();
}

void IntegrityCheck::whenFinished(QObject *context, std::function<void(const ArchiveCheck &)> done)
{
    if (isFinished()) {
        done(verdict());
        return;
    }
    auto *watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [this, watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(verdict());
    });
    watcher->setFuture(m_future);
}

ArchiveCheck IntegrityCheck::verdict() const
{
    if (!isStarted())
        return {};
    const Result result = m_future.result();
    if (!result.opened) {
        qCWarning(lcApp) << "archive not opened for the integrity check:" << result.openError;
        return {ArchiveState::NotOpened, result.openError};
    }
    return result.faults.isEmpty() ? ArchiveCheck{} : damagedArchive(m_location, result.faults);
}

namespace {
const QString CheckSection = QStringLiteral("ARCHIVIO");
const QString CheckKey = QStringLiteral("ControlloCompleto");
}

void noteFullCheck(const QString &archiveLocation, const QDate &day)
{
    fnWriteIni(CheckSection, CheckKey, day.toString(Qt::ISODate) + QLatin1Char(' ') + archiveLocation, AppSettings.IniFile);
}

bool fullCheckDone(const QString &archiveLocation, const QDate &day)
{
    return fnReadIni(CheckSection, CheckKey, QString(), AppSettings.IniFile)
           == day.toString(Qt::ISODate) + QLatin1Char(' ') + archiveLocation;
}

} // namespace app
