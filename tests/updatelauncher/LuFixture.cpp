/*
 * Runs the update launcher in isolation and reports what it did. The sandbox saves three
 * environment variables, points them into its temporary directory and puts them back at the end;
 * in between, the recorder script leaves its arguments in recorded.args, opened addresses go to
 * urls.txt, and the query methods read both files. The stderr capture works the same way on
 * descriptor 2. Both change process-wide state, so nested instances must end in reverse order.
 */
#include "LuFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

bool LuLibrary::load()
{
    // QLibrary adds the platform's prefix and suffix, so on Linux the bare name also finds
    // libVarnexLU.so.
    library.setFileName(QDir(QStringLiteral(CLINORA_PROGRAM_DIR)).filePath(QStringLiteral("VarnexLU")));
    if (!library.load())
        return false;
    plain = reinterpret_cast<LiveUpdateFn>(library.resolve("VarnexLiveUpdate"));
    ex = reinterpret_cast<LiveUpdateExFn>(library.resolve("VarnexLiveUpdateEx"));
    return plain && ex;
}

LuSandbox::LuSandbox()
    : m_oldIni(qgetenv("VARNEX_INI_DIR")), m_oldService(qgetenv("VARNEX_SERVICE_DIR")),
      m_oldUrl(qgetenv("VARNEX_LU_URL_LOG")), m_hadIni(qEnvironmentVariableIsSet("VARNEX_INI_DIR")),
      m_hadService(qEnvironmentVariableIsSet("VARNEX_SERVICE_DIR")),
      m_hadUrl(qEnvironmentVariableIsSet("VARNEX_LU_URL_LOG"))
{
    // The old values were taken in the initialiser list, before these lines replace them. Separate
    // flags are kept because an unset variable and an empty one both read as empty text.
    QDir(m_dir.path()).mkpath(QStringLiteral("ini"));
    QDir(m_dir.path()).mkpath(QStringLiteral("opt"));
    qputenv("VARNEX_INI_DIR", QFile::encodeName(iniDir()));
    qputenv("VARNEX_SERVICE_DIR", QFile::encodeName(serviceDir()));
    qputenv("VARNEX_LU_URL_LOG", QFile::encodeName(path(QStringLiteral("urls.txt"))));
}

LuSandbox::~LuSandbox()
{
    const auto restore = [](const char *name, bool had, const QByteArray &value) {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    };
    restore("VARNEX_INI_DIR", m_hadIni, m_oldIni);
    restore("VARNEX_SERVICE_DIR", m_hadService, m_oldService);
    restore("VARNEX_LU_URL_LOG", m_hadUrl, m_oldUrl);
}

QString LuSandbox::path(const QString &relative) const
{
    return relative.isEmpty() ? m_dir.path() : QDir(m_dir.path()).filePath(relative);
}

void LuSandbox::writeIni(const QString &fileName, const QByteArray &content) const
{
    QFile f(QDir(iniDir()).filePath(fileName));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

QString LuSandbox::makeRecorder(const QString &file) const
{
    const QString out = path(QStringLiteral("recorded.args"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // The arguments go to a .tmp file that is then renamed, so a reader polling for recorded.args
    // finds it complete.
    f.write("#!/bin/sh\n"
            "printf '%s\\0' \"$@\" > '" + QFile::encodeName(out) + ".tmp' && mv '" + QFile::encodeName(out)
            + ".tmp' '" + QFile::encodeName(out) + "'\n");
    // Closing flushes the script and releases it; Linux refuses to execute a file still open for
    // writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                     | QFile::ExeGroup);
    return file;
}

bool LuSandbox::recorderRan() const { return QFile::exists(path(QStringLiteral("recorded.args"))); }

QStringList LuSandbox::recordedArguments() const
{
    const QDeadlineTimer deadline(5000);
    while (!recorderRan() && !deadline.hasExpired())
        QThread::msleep(10);
    QFile f(path(QStringLiteral("recorded.args")));
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<not run>")};
    QStringList args;
    // Two arguments stored as "QX4172\0Clinora 5\0" split into three parts, the last one empty.
    const QList<QByteArray> parts = f.readAll().split('\0');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)  // every argument ends with a zero
        args << QString::fromLocal8Bit(parts[i]);
    return args;
}

QStringList LuSandbox::openedUrls() const
{
    QFile f(path(QStringLiteral("urls.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

StderrCapture::StderrCapture() : m_file(QDir(m_dir.path()).filePath(QStringLiteral("stderr.txt")))
{
    // Text still buffered belongs to the old target, so it goes out before the descriptor changes.
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    const int fd = ::open(QFile::encodeName(m_file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
}

StderrCapture::~StderrCapture() { finish(); }

QString StderrCapture::finish()
{
    if (m_saved < 0)
        return {};
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
    // Marks the capture as ended, so the destructor's call after an explicit finish() does
    // nothing.
    m_saved = -1;
    QFile f(m_file);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}
