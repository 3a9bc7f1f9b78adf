#include "app/startup/Startup.h"

#include "app/startup/ArchiveCheck.h"
#include "app/startup/ArchiveSettings.h"
#include "app/startup/IntegrityCheck.h"
#include "archive/Archive.h"
#include "archive/ArchiveCreator.h"
#include "archive/ArchiveHelpers.h"
#include "base/AppSettings.h"
#include "base/IniFile.h"
#include "base/Log.h"
#include "core/Clock.h"
#include "ui/MessageService.h"
#include "core/Messages.h"
#include "ui/WindowManager.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

const QByteArray ActivateRequest = QByteArrayLiteral("activate\n");

QByteArray folderId(const QString &programFolder)
{
    return QCryptographicHash::hash(QDir(programFolder).absolutePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
}

// A settings file made before it was kept private (it holds the archive password) is made private now.
void keepSettingsPrivate(const QString &iniFile)
{
    const QFileDevice::Permissions privateOnly = settings::privateFilePermissions(iniFile);
    QFile file(iniFile);
    if (file.exists() && (file.permissions() & ~(privateOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)))
        file.setPermissions(privateOnly);
}

} // namespace

Startup::Startup(const QString &programFolder)
    : m_programFolder(programFolder.isEmpty() ? settings::defaultProgramFolder() : programFolder)
{
}

// A check still running when the start ends early (login cancelled) finishes in its worker on its own.
Startup::~Startup() = default;

QString Startup::lockFilePath(const QString &programFolder)
{
    // One instance per program folder and user.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QLatin1String("/Odonix5-") + QString::fromLatin1(folderId(programFolder)) + QLatin1String(".lock");
}

QString Startup::serverName(const QString &programFolder)
{
    return QLatin1String("Odonix5-") + QString::fromLatin1(folderId(programFolder));
}

bool Startup::acquireSingleInstance()
{
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(lockFilePath(m_programFolder));
    m_lock->setStaleLockTime(0); // a lock left by a crashed instance is taken over (its process is gone)
    if (!m_lock->tryLock(0))
        return false;
    listen();
    return true;
}

void Startup::listen()
{
    const QString name = serverName(m_programFolder);
    // Holding the lock, this is the only instance: a socket left by a crashed one is stale.
    QLocalServer::removeServer(name);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        qCWarning(lcApp) << "single-instance server not started:" << m_server->errorString();
        return;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (socket->readAll().contains(ActivateRequest))
                    activate();
            });
            if (socket->bytesAvailable() > 0 && socket->readAll().contains(ActivateRequest))
                activate();
        }
    });
}

bool Startup::knockOnRunningInstance() const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(m_programFolder));
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(ActivateRequest);
    const bool sent = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return sent;
}

void Startup::activate()
{
    if (m_activate) {
        m_activate();
        return;
    }
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        window = WindowManager::instance().mainWindow();
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

Startup::Outcome Startup::run()
{
    const Outcome begun = begin();
    return begun == Outcome::Ready ? finish() : begun;
}

Startup::Outcome Startup::begin()
{
    m_check.reset();
    m_begun = Outcome::ArchiveUnusable;
    if (!acquireSingleInstance()) {
        if (!knockOnRunningInstance())
            qCWarning(lcApp) << "another instance holds the lock but did not answer";
        return m_begun = Outcome::AnotherInstance;
    }

    fnLoadPreferences(m_programFolder);
    fnLoadMessages(AppSettings.LanguageFile);
    // Its defaults would open the archive with the wrong password and number documents from 1 again.
    if (const QString unreadable = app::unreadableSettings(AppSettings.IniFile); !unreadable.isEmpty()) {
        ui::showMessageBox(QLatin1String(settings::AppTitle), unreadable, ui::MessageIcon::Critical);
        return m_begun = Outcome::SettingsUnreadable;
    }
    app::configureArchive();
    keepSettingsPrivate(AppSettings.IniFile);

    // An archive on a server: it must answer and hold the practice's tables; the settings are kept.
    if (!archive::practiceSettings().isFileEngine()) {
        const app::ArchiveCheck serverCheck = app::checkServerArchive(archive::practiceSettings());
        if (serverCheck.state != app::ArchiveState::Ready) {
            ui::showMessageBox(QLatin1String(settings::AppTitle), serverCheck.message, ui::MessageIcon::Critical);
            return m_begun = Outcome::ArchiveUnusable;
        }
        startChecks();
        return m_begun = Outcome::Ready;
    }

    // A creation of the archive that was interrupted (a kill, a power loss) left its build beside it.
    archive::clearInterruptedCreation(AppSettings.DatabaseFile);
    // The archive is checked before anything writes to it: a file that is not the practice's archive is
    // never filled with empty tables.
    const app::ArchiveCheck check = app::checkArchiveFile(AppSettings.DatabaseFile, AppSettings.archivePassword());
    switch (check.state) {
    case app::ArchiveState::Ready:
        break;
    case app::ArchiveState::Missing:
        fnMessage(QLatin1String(msg::FileNonTrovato), AppSettings.DatabaseFile);
        // The next start falls back to the default archive path; the rest of the settings (archive
        // password, document counters, paths, mail) stays.
        fnDeleteIniKey(QStringLiteral("PERCORSI"), QStringLiteral("Database"), AppSettings.IniFile);
        return m_begun = Outcome::ArchiveMissing;
    default:
        ui::showMessageBox(QLatin1String(settings::AppTitle), check.message, ui::MessageIcon::Critical);
        return m_begun = Outcome::ArchiveUnusable;
    }

    // A copy on a read-only medium, a folder without write permission: it can be browsed, and the user
    // knows before the first save why it will fail.
    if (const QString readOnly = app::readOnlyArchive(AppSettings.DatabaseFile); !readOnly.isEmpty())
        ui::showMessageBox(QLatin1String(settings::AppTitle), readOnly, ui::MessageIcon::Warning);

    // The checks in the background, each on a connection of its own, while the user logs in.
    startChecks();
    return m_begun = Outcome::Ready;
}

void Startup::startChecks()
{
    m_begunAt.start();
    m_check = std::make_unique<app::IntegrityCheck>();
    m_check->start(archive::practiceSettings(), app::IntegrityCheck::Depth::Start);
    m_fullCheck.reset();
    m_fullCheckWatch.reset();
    if (!app::fullCheckDone(archive::practiceSettings().location(), core::Clock::today())) {
        m_fullCheck = std::make_unique<app::IntegrityCheck>();
        m_fullCheck->start(archive::practiceSettings(), app::IntegrityCheck::Depth::Full);
    }
}

void Startup::reportFullCheck()
{
    // The check ends in its worker; its verdict is taken here, in the program's thread.
    const QString location = archive::practiceSettings().location();
    m_fullCheckWatch = std::make_unique<QObject>();
    m_fullCheck->whenFinished(m_fullCheckWatch.get(), [this, location](const app::ArchiveCheck &check) {
        if (check.state == app::ArchiveState::Ready)
            app::noteFullCheck(location, core::Clock::today());
        else if (check.state == app::ArchiveState::Damaged)
            ui::showMessageBox(QLatin1String(settings::AppTitle), app::damagedInUse(location), ui::MessageIcon::Critical);
        else
            qCWarning(lcApp) << "the full integrity check did not run:" << check.message;
        m_fullCheckWatch.release()->deleteLater();
        m_fullCheck.reset();
    });
}

Startup::Outcome Startup::finish()
{
    if (!m_check)
        return m_begun;
    const int holdMs = int(qMax<qint64>(0, FullCheckHoldMs - m_begunAt.elapsed()));
    const bool withWaitCursor = (!m_check->isFinished() || (m_fullCheck && !m_fullCheck->isFinished() && holdMs > 0))
                                && qobject_cast<QApplication *>(QCoreApplication::instance());
    if (withWaitCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    app::ArchiveCheck check = m_check->wait();
    bool fullEnded = !m_fullCheck;
    if (m_fullCheck && check.state == app::ArchiveState::Ready) {
        const app::ArchiveCheck full = m_fullCheck->waitFor(int(qMax<qint64>(0, FullCheckHoldMs - m_begunAt.elapsed())), &fullEnded);
        if (fullEnded) {
            check = full;
            if (full.state == app::ArchiveState::Ready)
                app::noteFullCheck(archive::practiceSettings().location(), core::Clock::today());
            m_fullCheck.reset();
        }
    }
    if (withWaitCursor)
        QApplication::restoreOverrideCursor();
    m_check.reset();
    m_begun = Outcome::ArchiveUnusable; // once: a second finish() does not write again
    if (check.state != app::ArchiveState::Ready) {
        m_fullCheck.reset();
        ui::showMessageBox(QLatin1String(settings::AppTitle), check.message, ui::MessageIcon::Critical);
        return Outcome::ArchiveUnusable;
    }
    if (!fullEnded)
        reportFullCheck();

    fnUpdateSchema();
    QString openError;
    switch (fnCleanArchive(&openError)) {
    case CleanResult::Cleaned:
        return Outcome::Ready;
    case CleanResult::ArchiveMissing:
        fnMessage(QLatin1String(msg::FileNonTrovato), AppSettings.DatabaseFile);
        return Outcome::ArchiveMissing;
    case CleanResult::OpenFailed:
        ui::showMessageBox(QLatin1String(settings::AppTitle), openError, ui::MessageIcon::Critical);
        return Outcome::ArchiveUnusable;
    }
    return Outcome::ArchiveUnusable;
}
