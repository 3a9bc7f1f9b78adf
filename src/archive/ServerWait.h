#pragma once

#include <QtGlobal>

namespace archive {

// What the workstation does while a statement waits for the archive's server. Once a wait has lasted a
// moment (MomentMs), waiting() is called about every SliceMs until the answer comes, the wait is given
// up or its limit passes: it keeps the windows painted and may offer to give up; false gives the
// statement up, which then fails as one the server did not answer in time. finished() follows the last
// waiting() of a wait. While waiting() runs, the connection that waits refuses other statements (a timer
// that reads the archive is told the archive is busy), so nothing runs inside the statement that waits.
class ServerWait
{
public:
    static constexpr int MomentMs = 250;
    static constexpr int SliceMs = 50;

    virtual ~ServerWait() = default;
    virtual bool waiting(qint64 waitedMs, qint64 limitMs) = 0;
    virtual void finished() = 0;
};

// The workstation's way of waiting, on the application's thread; null (the default: tools, tests, and
// always on other threads) holds the thread for the wait.
void setServerWait(ServerWait *wait);
ServerWait *serverWait();

} // namespace archive
