#pragma once

#include <QElapsedTimer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
namespace app {
class IntegrityCheck;
}

// The start-up steps that need no window: single instance, settings, language texts, archive checks,
// schema update and cleaning. The windows' part (screen test, login, splash, main window) follows in the
// program, between begin() and finish(): the archive's integrity checks run in the background meanwhile.
// Nothing writes to the archive before the check of the start (the schema and the first pages) has
// passed; the full check, which reads the whole file, holds the writes only during its first second (a
// small archive's ends by then and is refused before anything is written), then goes on in the background
// and its verdict is reported when it ends.
class Startup
{
public:
    enum class Outcome {
        Ready,           // begin(): the archive may be read (screen test, login); finish(): it is ready
        AnotherInstance, // another instance runs: it was asked to come to the front; end at once
        ArchiveMissing,  // "File non Trovato" was shown, the archive path forgotten: end
        ArchiveUnusable, // the archive was refused (unreadable, empty, not an archive, damaged, wrong
                         // password): a message named it, the file is untouched: end
        SettingsUnreadable, // the settings file exists but cannot be read: a message named it: end
    };

    // `programFolder` empty: the executable's folder.
    explicit Startup(const QString &programFolder = QString());
    ~Startup();

    // Step 1. False when another instance of the program in the same folder is running. The instance
    // that holds the lock listens for later starts and brings its window to the front when one knocks.
    bool acquireSingleInstance();

    // Steps 1 to 6, showing the messages the failure cases call for: begin(), then finish().
    Outcome run();

    // Single instance, settings, language texts and the checks that cost no more than the open (the file
    // is there, readable, not empty, opens with the password, holds the practice's tables); then the
    // integrity checks are started in worker threads (the full one unless the day's is recorded, see
    // app::noteFullCheck). Nothing is written to the archive.
    Outcome begin();
    // Waits for the check of the start, and for the full check until a second after begin() (wait
    // cursor), refusing a damaged archive by name; then the schema update and the cleaning. A full check
    // still running then reports a damage it finds when it ends, and records the day's check when it finds
    // none. Without a Ready begin(), what begin() gave.
    Outcome finish();

    // How long after begin() the writes of finish() wait for the full check.
    static constexpr int FullCheckHoldMs = 1000;

    // What the running instance does when a later start knocks; by default its active modal window or
    // its main window is raised and activated.
    void setActivationHandler(std::function<void()> handler) { m_activate = std::move(handler); }

    // The lock file that marks the running instance, and the name it listens under.
    static QString lockFilePath(const QString &programFolder);
    static QString serverName(const QString &programFolder);

private:
    void listen();
    bool knockOnRunningInstance() const;
    void activate();

    QString m_programFolder;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_activate;
    void startChecks();
    void reportFullCheck();

    std::unique_ptr<app::IntegrityCheck> m_check;     // the check of the start, from a Ready begin() to finish()
    std::unique_ptr<app::IntegrityCheck> m_fullCheck; // the full check, until it ends
    std::unique_ptr<QObject> m_fullCheckWatch;       // receives the full check's end after finish()
    QElapsedTimer m_begunAt;
    Outcome m_begun = Outcome::ArchiveUnusable;
};
