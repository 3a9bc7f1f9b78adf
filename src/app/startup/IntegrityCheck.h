#pragma once

#include "app/startup/ArchiveCheck.h"
#include "archive/ConnectionSettings.h"

#include <QDate>
#include <QFuture>
#include <QString>

#include <functional>

class QObject;

namespace app {

// An integrity check of an archive, run in a worker thread on a connection of its own, opened read-only
// in that thread (a connection is used by one thread only): the check of the start (the schema and the
// first pages of every table, what the writes of the start wait for) or the full one (the engine's quick
// check, which reads the whole file: after the login, in the background).
class IntegrityCheck
{
public:
    enum class Depth { Start, Full };

    IntegrityCheck() = default;
    // A check still running is left to end on its own: it holds nothing of this object, writes nothing,
    // and the application waits for its worker at exit.
    ~IntegrityCheck() = default;
    IntegrityCheck(const IntegrityCheck &) = delete;
    IntegrityCheck &operator=(const IntegrityCheck &) = delete;

    void start(const archive::ConnectionSettings &settings, Depth depth = Depth::Full);
    bool isStarted() const { return m_future.isValid(); }
    bool isFinished() const { return !isStarted() || m_future.isFinished(); }

    // The verdict, waited for while the calling thread's events run (user input excluded): Ready;
    // Damaged naming the file; NotOpened with the open's message. Ready when no check was started.
    ArchiveCheck wait();
    // The verdict when the check ends within `milliseconds` (events run as for wait()); Ready with
    // `finished` false when it is still running then.
    ArchiveCheck waitFor(int milliseconds, bool *finished);
    // Calls `done` with the verdict in the calling thread once the check ends (at once when it has), while
    // `context` lives.
    void whenFinished(QObject *context, std::function<void(const ArchiveCheck &)> done);

    // Tests: runs in the worker thread of a check of the start, before it opens the archive.
    static void setBeforeCheck(std::function<void()> hook);
    // Tests: the same for a full check.
    static void setBeforeFullCheck(std::function<void()> hook);

private:
    struct Result
    {
        bool opened = false;
        QString openError; // for the user, naming the file
        QString faults;    // empty: sound
    };
    static Result run(const archive::ConnectionSettings &settings, Depth depth, const std::function<void()> &before);
    ArchiveCheck verdict() const;

    QFuture<Result> m_future;
    QString m_location;
};

// The day's full check of an archive: done by the check after a login or by a verified backup (whose check
// of its copy counts as the archive's full check of that day). The login runs the full check only when
// none is recorded for the day; kept in the settings file (section ARCHIVIO).
void noteFullCheck(const QString &archiveLocation, const QDate &day);
bool fullCheckDone(const QString &archiveLocation, const QDate &day);

} // namespace app
