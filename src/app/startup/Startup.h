#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// The start-up steps that need no window: single instance, settings, language texts, schema update and
// archive check. The windows' part (screen test, login, splash, main window) follows in the program.
class Startup
{
public:
    enum class Outcome {
        Ready,           // the archive is ready: go on with the screen test and the login
        AnotherInstance, // another instance runs: end at once, silently
        ArchiveMissing,  // "File non Trovato" was shown, the settings file deleted: end
        ArchiveUnusable, // the archive could not be opened (password, damage): a message named it: end
    };

    // `programFolder` empty: the executable's folder.
    explicit Startup(const QString &programFolder = QString());
    ~Startup();

    // Step 1. False when another instance of the program in the same folder is running.
    bool acquireSingleInstance();

    // Steps 1 to 6, showing the messages the failure cases call for.
    Outcome run();

    // The lock file that marks the running instance.
    static QString lockFilePath(const QString &programFolder);

private:
    QString m_programFolder;
    std::unique_ptr<QLockFile> m_lock;
};
