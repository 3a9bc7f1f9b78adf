#pragma once

#include <QSize>

#include <functional>
#include <memory>

class Startup;
class mdiMain;
class QWidget;

// The start-up steps that use windows, once the archive may be read: the main window made (hidden) with
// its update command enabled, the screen-width test, the login, the archive step (the integrity check's
// verdict, then the writes of the start), the splash and the main window shown.
class StartupWindows
{
public:
    enum class Outcome {
        Running,        // the main window is shown: the program lives as long as it
        ScreenTooSmall, // "Risoluzione Video" was shown: end
        LoginCancelled, // no user logged in: end silently
        ArchiveRefused, // the archive step refused the archive (a message named it): end with a failure
    };

    StartupWindows();
    ~StartupWindows();

    Outcome run();

    // The whole start-up: Startup::begin, then run() with Startup::finish as the archive step. True when
    // the program goes on (the event loop must run).
    static bool start(Startup &startup, StartupWindows &windows);

    mdiMain *mainWindow() const { return m_main.get(); }
    // Whether the main window was centred (screens wider than 800 pixels).
    bool centred() const { return m_centred; }

    // How long the splash stays up (1500 ms), the archive step's time included (but never less than 300 ms).
    void setSplashDuration(int milliseconds) { m_splashMs = milliseconds; }

    // What the login step runs (fnLogin); tests replace it.
    using LoginStep = std::function<bool()>;
    void setLoginStep(LoginStep step) { m_login = std::move(step); }

    // What runs once the user is logged in, before the splash (Startup::finish: waits for the archive's
    // integrity check, then updates and cleans it); false ends the start. None: nothing runs.
    using ArchiveStep = std::function<bool()>;
    void setArchiveStep(ArchiveStep step) { m_archiveStep = std::move(step); }

private:
    std::unique_ptr<mdiMain> m_main;
    bool m_centred = false;
    int m_splashMs = 1500;
    LoginStep m_login;
    ArchiveStep m_archiveStep;
};
