#include "archive/ServerWait.h"

#include <QCoreApplication>
#include <QThread>

namespace archive {

namespace {
ServerWait *g_wait = nullptr;
}

void setServerWait(ServerWait *wait)
{
    g_wait = wait;
}

ServerWait *serverWait()
{
    // The windows are the application thread's: a connection of a worker (the integrity check at start)
    // just waits.
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread() ? g_wait : nullptr;
}

} // namespace archive
