#include "app/startup/ui/StartupWindows.h"

#include "app/login/CurrentUser.h"
#include "app/login/ui/frmLogin.h"
#include "app/mainwindow/mdiMain.h"
#include "app/startup/Startup.h"
#include "app/startup/ui/frmSplashScreen.h"
#include "app/system/ScreenGeometry.h"
#include "core/Messages.h"
#include "ui/MessageService.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {
constexpr int MinimumScreenWidth = 800;
const QSize PreferredSize(1024, 740);
}

StartupWindows::StartupWindows() = default;

StartupWindows::~StartupWindows() = default;

bool StartupWindows::start(Startup &startup, StartupWindows &windows)
{
    if (startup.begin() != Startup::Outcome::Ready)
        return false;
    windows.setArchiveStep([&startup] { return startup.finish() == Startup::Outcome::Ready; });
    return windows.run() == Outcome::Running;
}

StartupWindows::Outcome StartupWindows::run()
{
    // The main window exists from here on, hidden, with the update command on.
    m_main = std::make_unique<mdiMain>();
    for (QAction *action : m_main->commandActions(QStringLiteral("mnuHLLiveUpdate"))) {
        action->setVisible(true);
        action->setEnabled(true);
    }

    const int screenWidth = app::fnScreenWidth();
    if (screenWidth < MinimumScreenWidth) {
        fnMessage(QLatin1String(msg::RisoluzioneVideo));
        m_main.reset();
        return Outcome::ScreenTooSmall;
    }

    const bool loggedIn = m_login ? m_login() : fnLogin();
    if (!loggedIn) {
        m_main.reset();
        return Outcome::LoginCancelled;
    }
    // Usually the check of the start ended while the user typed. The time the archive step takes counts
    // towards the splash's, down to a glimpse of it.
    QElapsedTimer archiveStep;
    archiveStep.start();
    if (m_archiveStep && !m_archiveStep()) {
        CurrentUser.clear();
        m_main.reset();
        return Outcome::ArchiveRefused;
    }

    {
        frmSplashScreen splash(app::versionMajor());
        splash.show();
        QCoreApplication::processEvents();
        constexpr qint64 GlimpseMs = 300;
        const int splashMs = int(qMax(m_splashMs - archiveStep.elapsed(), qMin<qint64>(m_splashMs, GlimpseMs)));
        if (splashMs > 0) {
            QEventLoop wait;
            QTimer::singleShot(splashMs, &wait, &QEventLoop::quit);
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        }
    }
    QCoreApplication::processEvents();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();

    const QSize screen = app::screenSize();
    m_main->resize(qMin(PreferredSize.width(), screen.width()), qMin(PreferredSize.height(), screen.height()));
    const bool maximised = m_main->fnRestoreWindowState(screen);
    if (screenWidth > MinimumScreenWidth) {
        app::fnCenterForm(m_main.get());
        m_main->setCentred(true);
        m_centred = true;
    }
    m_main->fnInit();
    if (maximised)
        m_main->showMaximized();
    else
        m_main->show();
    m_main->activateWindow();
    m_main->setFocus();
    return Outcome::Running;
}
