#pragma once

#include <QLibrary>
#include <QString>

#include <cstdint>

// The update command (mnuHLLiveUpdate): binds the update-launcher library "VarnexLU" of the program
// folder by name the first time it is used and calls its VarnexLiveUpdate export with the product code,
// the program title and the program folder. The launcher's result is not the program's concern; a
// library that is missing or lacks the export leaves the program running and shows nothing.
class LiveUpdateCommand {
public:
    static constexpr char ProductCode[] = "QX4172";
    static constexpr char ProgramTitle[] = "Clinora 5";

    // `programFolder` holds the library and is passed on to the launcher; empty means the folder of the
    // running program (QCoreApplication::applicationDirPath()).
    explicit LiveUpdateCommand(const QString &programFolder = QString());

    // Runs the command. False when the library or its export could not be bound (binding is tried again
    // at the next use, so a launcher installed meanwhile is found).
    bool run();

    bool isBound() const { return m_entry != nullptr; }
    QString programFolder() const;

private:
    using Entry = int32_t (*)(char *productCode, const char *programTitle, const char *programFolder);

    bool bind();

    QString m_folder;
    QLibrary m_library;
    Entry m_entry = nullptr;
};

// The process-wide command behind the main window's mnuHLLiveUpdate.
bool fnLiveUpdate();
