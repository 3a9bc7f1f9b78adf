#pragma once

#include "app/startup/ArchiveCheck.h"
#include "archive/ConnectionSettings.h"

#include <QFuture>
#include <QString>

#include <functional>

namespace app {

// The engine's quick integrity check of an archive, run in a worker thread on a connection of its own,
// opened read-only in that thread (a connection is used by one thread only). The start-up goes on to the
// login window while the engine reads the whole file, and waits for the verdict before anything writes.
class IntegrityCheck
{
public:
    IntegrityCheck() = default;
    // A check still running is left to end on its own: it holds nothing of this object, writes nothing,
    // and the application waits for its worker at exit.
    ~IntegrityCheck() = default;
    IntegrityCheck(const IntegrityCheck &) = delete;
    IntegrityCheck &operator=(const IntegrityCheck &) = delete;

    void start(const archive::ConnectionSettings &settings);
    bool isStarted() const { return m_future.isValid(); }
    bool isFinished() const { return !isStarted() || m_future.isFinished(); }

    // The verdict, waited for while the calling thread's events run (user input excluded): Ready;
    // Damaged naming the file; NotOpened with the open's message. Ready when no check was started.
    ArchiveCheck wait();

    // Tests: runs in the worker thread, before the check opens the archive.
    static void setBeforeCheck(std::function<void()> hook);

private:
    struct Result
    {
        bool opened = false;
        QString openError; // for the user, naming the file
        QString faults;    // empty: sound
    };
    static Result run(const archive::ConnectionSettings &settings, const std::function<void()> &before);

    QFuture<Result> m_future;
    QString m_location;
};

} // namespace app
