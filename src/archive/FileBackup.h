#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// Encrypted copies of an archive file made with the engine's online backup, and their check. The copy
// is written page by page from a connection of its own while other workstations keep working (a commit
// of theirs makes the copy start again), into a target connection keyed before its first page: the file
// is never written in the clear. Keys are never logged or put in a message.
namespace archive {

// Rows per table (every table of the file, the engine's own excluded).
using RowCounts = QMap<QString, qint64>;

struct FileCopyResult
{
    bool ok = false;
    bool targetFault = false; // the target could not be written (folder missing, read-only, full)
    QString errorText;        // names the file, never a key
    RowCounts counts;         // the source's rows in the very state the copy holds
    qint64 bytes = 0;         // size of the copy
};

// Copies `source` (opened with `sourceKey`) to `target`, a file that must not exist yet, encrypted with
// `targetKey`. `progress(copiedPages, totalPages)` is called between steps; returning false stops the
// copy. On failure the target is removed.
FileCopyResult copyEncrypted(const QString &source, const QString &sourceKey, const QString &target,
                             const QString &targetKey, const std::function<bool(int, int)> &progress = {});

struct FileCheckResult
{
    bool opened = false;    // opened with the key and answered as an encrypted database
    QString openError;      // why not, naming the file
    QStringList faults;     // the engine's integrity check; empty: sound
    RowCounts counts;

    bool sound() const { return opened && faults.isEmpty(); }
};

// Opens `file` afresh, read-only, with `key`: the engine's full integrity check and the rows of every table.
FileCheckResult checkFile(const QString &file, const QString &key);

// Whether `file` begins as a database written in the clear (the plain engine's header).
bool isPlainDatabase(const QString &file);

// Flushes a folder's entries (a rename into it) to the disk. False when the folder cannot be synced.
bool syncFolder(const QString &folder);

} // namespace archive
