/*
 * Gives the launcher its access to the desktop system: folders, one INI value, starting a program,
 * messages and web addresses. The launcher reads the program's path with readProfileString(),
 * passing a path under serviceFolder() as the default, and hands the result to startProgram().
 * Environment variables can redirect the folders and the web address. Messages and addresses go
 * through Qt only on the thread of a suitable Qt application and take a plain route otherwise.
 */
#include "Platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace varnexlu::platform {
namespace {

// Unset and empty variables both give an empty string, so callers need a single isEmpty() test
// before using their default.
QString envPath(const char *name)
{
    return qEnvironmentVariableIsEmpty(name) ? QString() : qEnvironmentVariable(name);
}

bool sameName(const QByteArray &a, const QByteArray &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QByteArray unquoted(QByteArray value)
{
    // Removes one pair of equal quotes at most. The size test keeps a lone quote character from
    // matching itself as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

struct ErrnoCode {
    int err;
    int32_t code;
};

// The system's error numbers that exec can report, with the Windows code of the same meaning.
constexpr ErrnoCode ErrnoCodes[] = {
    {ENOENT, 2},  {ENOTDIR, 3}, {ELOOP, 3},   {ENAMETOOLONG, 3}, {EACCES, 5}, {EPERM, 5},
    {EISDIR, 5},  {ENOMEM, 8},  {E2BIG, 8},   {EAGAIN, 8},       {ENOEXEC, 11},
    {ELIBBAD, 11}, {ETXTBSY, 32},
};

// QProcess reports a failed exec as "<call>: <system text>"; find the error number behind the text.
StartResult failureOf(const QString &errorString)
{
    // Only the end of the message is compared, because the name of the failed call stands in front
    // of the system's text.
    for (const ErrnoCode &e : ErrnoCodes) {
        const QString text = QString::fromLocal8Bit(std::strerror(e.err));
        if (errorString.endsWith(text))
            return {e.code, text};
    }
    // With no match, the whole message is kept as the reason.
    return {31, errorString};
}

} // namespace

QString iniFolder()
{
    const QString dir = envPath("VARNEX_INI_DIR");
    return dir.isEmpty() ? QStringLiteral("/etc/xdg/Varnex") : dir;
}

QString iniFilePath(const QString &bareFileName) { return QDir(iniFolder()).filePath(bareFileName); }

std::optional<QString> readProfileString(const QString &file, const QByteArray &section, const QByteArray &key,
                                         const QString &defaultValue)
{
    const QFileInfo info(file);
    if (!info.exists())
        return defaultValue;
    QFile f(file);
    // launch() turns std::nullopt into its result -4, while a default value lets it carry on.
    if (info.isDir() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;

    bool inSection = false;
    bool sectionSeen = false;
    for (QByteArray line : content.split('\n')) {
        // Also takes off the carriage return that splitting at '\n' leaves in files with Windows
        // line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            if (sectionSeen)
                break;  // only the first section of that name counts
            const qsizetype close = line.indexOf(']');
            // For "[ABC]" close is 4 and mid(1, 3) gives "ABC". Without a closing bracket the
            // length -1 takes the rest of the line.
            const QByteArray name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inSection = sameName(name, section);
            sectionSeen = inSection;
            continue;
        }
        if (!inSection)
            continue;
        // The first '=' divides key and value, so the value may contain more of them.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        // Trimming comes before unquoting, so blanks inside the quotes survive. A key with nothing
        // after '=' returns an empty string, not the default, and launch() treats that as not
        // installed.
        if (sameName(line.left(eq).trimmed(), key))
            return QFile::decodeName(unquoted(line.mid(eq + 1).trimmed()));
    }
    return defaultValue;
}

QString executableExtension() { return {}; }

QString serviceFolder()
{
    const QString dir = envPath("VARNEX_SERVICE_DIR");
    return dir.isEmpty() ? QStringLiteral("/opt/Varnex Live Update") : dir;
}

StartResult startProgram(const QString &program, const QList<QByteArray> &arguments)
{
    QStringList args;
    args.reserve(arguments.size());
    for (const QByteArray &a : arguments)
        args << QString::fromLocal8Bit(a);

    QProcess process;
    // An absolute path, so a bare name is never looked up along PATH.
    process.setProgram(QFileInfo(program).absoluteFilePath());
    process.setArguments(args);
    // The started program reads end of file at once instead of sharing the host's standard input.
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return failureOf(process.errorString());
    // Callers read 32 and below as a failure, so a process id of 7 is reported as 33, while 4321
    // stays 4321.
    return {static_cast<int32_t>(std::clamp<qint64>(pid, 33, INT32_MAX)), {}};
}

void showMessage(MessageIcon icon, const QString &title, const QString &text)
{
    // The cast gives null without an application and also for one without widgets. Widgets may
    // only be used on the application's thread, so other threads get the standard error output.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (app && QThread::currentThread() == app->thread()) {
        QMessageBox box(icon == MessageIcon::Information ? QMessageBox::Information : QMessageBox::Critical,
                        title, text, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("VarnexLUMessage"));
        // Blocks the caller until the user closes the box.
        box.exec();
        return;
    }
    std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void openWebSite(const QString &url)
{
    // Checked first: once the variable is set, no browser is opened.
    const QString log = envPath("VARNEX_LU_URL_LOG");
    if (!log.isEmpty()) {
        QFile f(log);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(url.toUtf8() + '\n');
        return;
    }
    // A QApplication passes this cast too, since it derives from QGuiApplication.
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (gui && QThread::currentThread() == gui->thread()) {
        QDesktopServices::openUrl(QUrl(url));
        return;
    }
    QProcess::startDetached(QStringLiteral("xdg-open"), {url});
}

} // namespace varnexlu::platform
