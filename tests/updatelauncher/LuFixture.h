#pragma once

// Shared fixtures of the update-launcher tests: the library loaded by name from the program folder, a
// sandbox that points the launcher's folders at a temporary directory, a stand-in service program that
// records its arguments, and a capture of standard error (where the launcher writes its messages when
// the host has no QApplication).

#include <QByteArray>
#include <QLibrary>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>

using LiveUpdateFn = int32_t (*)(char *, const char *, const char *);
using LiveUpdateExFn = int32_t (*)(int32_t, int32_t, char *, const char *, const char *);

struct LuLibrary {
    QLibrary library;
    LiveUpdateFn plain = nullptr;
    LiveUpdateExFn ex = nullptr;

    // Loads "VarnexLU" from the build's program folder and resolves both exports.
    bool load();
};

class LuSandbox {
public:
    LuSandbox();
    ~LuSandbox();

    QString path(const QString &relative = {}) const;
    QString iniDir() const { return path(QStringLiteral("ini")); }
    QString serviceDir() const { return path(QStringLiteral("opt")); }

    // Writes a settings file into the INI folder.
    void writeIni(const QString &fileName, const QByteArray &content) const;
    // A shell script at `file` that stores its arguments; recordedArguments() reads them back.
    QString makeRecorder(const QString &file) const;
    // Waits (up to 5 s) for the recorder to have run; returns its arguments, or {"<not run>"}.
    QStringList recordedArguments() const;
    bool recorderRan() const;
    // Addresses the launcher "opened", one per line.
    QStringList openedUrls() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldIni, m_oldService, m_oldUrl;
    bool m_hadIni, m_hadService, m_hadUrl;
};

class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    QString finish();  // restores standard error and returns what was written meanwhile

private:
    int m_saved = -1;
    QTemporaryDir m_dir;
    QString m_file;
};
