#pragma once

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

// The start-up steps that need no window: single instance, settings, language texts, archive checks,
// schema update and cleaning. The windows' part (screen test, login, splash, main window) follows in the
// program.
class Startup
{
public:
    enum class Outcome {
        Ready,           // the archive is ready: go on with the screen test and the login
        AnotherInstance, // another instance runs: it was asked to come to the front; end at once
        ArchiveMissing,  // "File non Trovato" was shown, the archive path forgotten: end
        ArchiveUnusable, // the archive was refused (unreadable, empty, not an archive, damaged, wrong
                         // password): a message named it, the file is untouched: end
    };

    // `programFolder` empty: the executable's folder.
    explicit Startup(const QString &programFolder = QString());
    ~Startup();

    // Step 1. False when another instance of the program in the same folder is running. The instance
    // that holds the lock listens for later starts and brings its window to the front when one knocks.
    bool acquireSingleInstance();

    // Steps 1 to 6, showing the messages the failure cases call for.
    Outcome run();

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
};
