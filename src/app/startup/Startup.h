#pragma once

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
namespace app {
class IntegrityCheck;
}

// The start-up steps that need no window: single instance, settings, language texts, archive checks,
// schema update and cleaning. The windows' part (screen test, login, splash, main window) follows in the
// program, between begin() and finish(): the archive's integrity check runs in the background meanwhile,
// and nothing writes to the archive before it has passed.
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
    // integrity check is started in a worker thread. Nothing is written to the archive.
    Outcome begin();
    // Waits for the integrity check (wait cursor), refusing a damaged archive by name; then the schema
    // update and the cleaning. Without a Ready begin(), what begin() gave.
    Outcome finish();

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
    std::unique_ptr<app::IntegrityCheck> m_check; // from a Ready begin() to finish()
    Outcome m_begun = Outcome::ArchiveUnusable;
};
