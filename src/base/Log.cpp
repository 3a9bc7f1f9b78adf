/*
 * Appends Qt messages to one log file and then hands them on to the handler that was active
 * before. install() creates the folder, swaps in handler() and keeps the earlier handler in
 * g_previous. From then on a message that qualifies opens the file, adds one line under the mutex
 * and closes the file again.
 */
#include "base/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcArchive, "clinora.archive")
Q_LOGGING_CATEGORY(lcUi, "clinora.ui")
Q_LOGGING_CATEGORY(lcReports, "clinora.reports")
Q_LOGGING_CATEGORY(lcMail, "clinora.mail")
Q_LOGGING_CATEGORY(lcApp, "clinora.app")

namespace {

QtMessageHandler g_previous = nullptr;
bool g_installed = false;

// Built on first use, so it does not depend on the initialisation order of other statics.
QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "?";
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    const bool ours = category.startsWith("clinora.");
    // Debug messages of other categories are the only ones kept out of the file.
    if (ours || type != QtDebugMsg) {
        QMutexLocker lock(&logMutex());
        QFile file(logfile::path());
        // When the file cannot be opened the line is dropped, but the message still reaches the
        // previous handler below.
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            const QString line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ')
                                 + QLatin1String(levelName(type)) + QLatin1Char(' ')
                                 + QString::fromLatin1(category) + QLatin1String(": ") + message + QLatin1Char('\n');
            file.write(line.toUtf8());
        }
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

namespace logfile {

QString folder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QLatin1String("/.local/state");
    return base + QLatin1String("/Clinora5");
}

QString path()
{
    return folder() + QLatin1String("/Clinora5.log");
}

void install()
{
    // A second installation would return handler itself as the previous one, and handler would
    // then call itself without end.
    if (g_installed)
        return;
    QDir().mkpath(folder());
    g_previous = qInstallMessageHandler(handler);
    g_installed = true;
}

} // namespace logfile
