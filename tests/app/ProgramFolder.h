#pragma once

// A program folder of a test's own for running the built program as a practice runs it: the program
// reads its settings from the folder of its executable, so the executable is hard-linked in (a symbolic
// link would resolve to the build's folder).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

namespace apptest {

inline const QString Program = QStringLiteral(CLINORA_PROGRAM_DIR "/Odonix5");
inline const QString Municipalities = QStringLiteral(CLINORA_SOURCE_DIR "/assets/ProgramFolder/Data/comuni.json");

class ProgramFolder
{
public:
    // `name` names the folder made beside the build's program folder.
    explicit ProgramFolder(const QString &name)
        : m_dir(QStringLiteral(CLINORA_PROGRAM_DIR "/../") + name + QStringLiteral("-XXXXXX"))
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("Data"));
        if (::link(QFile::encodeName(Program).constData(), QFile::encodeName(program()).constData()) != 0)
            QFile::copy(Program, program()); // a file system without hard links
    }
    QString path() const { return m_dir.path(); }
    QString program() const { return m_dir.filePath(QStringLiteral("Odonix5")); }
    QString archive() const { return m_dir.filePath(QStringLiteral("Data/dbOdonix5.mdb")); }
    QString printArchive() const { return m_dir.filePath(QStringLiteral("Data/dbPrint.mdb")); }
    QString backups() const { return m_dir.filePath(QStringLiteral("Backup")); }
    QString ini() const { return m_dir.filePath(QStringLiteral("Odonix5.ini")); }
    // The program's environment: its log in the folder, the archive password only from the settings.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.remove(QStringLiteral("CLINORA_ARCHIVE_PASSWORD"));
        return env;
    }

    // Runs the program with `arguments` and `input` on standard input; the exit code, or -1.
    int run(const QStringList &arguments, const QByteArray &input, QByteArray *errors = nullptr) const
    {
        return runProcess(program(), arguments, input, errors);
    }
    // Runs the program as a user whom file permissions bind: the test's own user, or "nobody" (owning the
    // folder and what it holds) when the test runs as root.
    int runBoundByPermissions(const QStringList &arguments, const QByteArray &input, QByteArray *errors) const
    {
        if (::geteuid() != 0)
            return run(arguments, input, errors);
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            return -1;
        QStringList owned = {path(), m_dir.filePath(QStringLiteral("Data"))};
        for (const QString &name : QDir(path()).entryList(QDir::Files | QDir::Hidden))
            if (name != QLatin1String("Odonix5")) // a hard link of the build's program
                owned << m_dir.filePath(name);
        for (const QString &name : QDir(m_dir.filePath(QStringLiteral("Data"))).entryList(QDir::Files))
            owned << m_dir.filePath(QStringLiteral("Data/") + name);
        for (const QString &file : owned)
            if (::chown(QFile::encodeName(file).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
                return -1;
        return runProcess(QStringLiteral("runuser"),
                          QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), program()} + arguments,
                          input, errors);
    }
    // A new archive for `user`, the login password given on standard input.
    int create(const QString &user, const QByteArray &password, QByteArray *errors = nullptr) const
    {
        return run({QStringLiteral("--create-archive"), archive(), QStringLiteral("--user"), user,
                    QStringLiteral("--municipalities"), Municipalities},
                   password + '\n', errors);
    }

private:
    int runProcess(const QString &executable, const QStringList &arguments, const QByteArray &input,
                   QByteArray *errors) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setProgram(executable);
        p.setArguments(arguments);
        p.start();
        if (!p.waitForStarted(10000))
            return -1;
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000))
            return -1;
        if (errors)
            *errors = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QTemporaryDir m_dir;
};

} // namespace apptest
