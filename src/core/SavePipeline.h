#pragma once

#include "archive/Connection.h"

#include <QString>

#include <functional>

class DataSource;

namespace forms {

enum class SaveOutcome;

// What a window adds to the save and the delete of its main row. Every hook runs inside the transaction
// of the step, on the same connection, and a hook that answers false undoes the whole step.
struct SaveHooks
{
    // Before the main row is written (its key `key` already taken): the window's checks under the write
    // lock, and the values of the row that only they can give (written into the data source's buffer).
    // Anything but Saved undoes the whole step and is its answer (Duplicate: the row is already there).
    std::function<SaveOutcome(Connection &, qint32 key)> checkBeforeWrite;
    // After the main row was written: the window's child rows of the row with key `key`.
    std::function<bool(Connection &, qint32 key)> writeDetails;
    // Before the main row is deleted: the rows that go with it.
    std::function<bool(Connection &, qint32 key)> deleteDetails;
    // After the commit, in this order: the window's refresh, then its notices (only for a committed step).
    std::function<void(qint32 key)> refresh;
    std::function<void(qint32 key)> notify;
};

// How a save or a delete ended.
enum class SaveOutcome {
    Saved,     // written and committed
    NoKey,     // no new key could be taken: nothing written
    Failed,    // the engine refused a statement: everything rolled back
    Changed,   // another workstation changed the row since it was read: nothing written
    Deleted,   // another workstation removed the row: nothing written
    Duplicate, // a key or unique value is already there: nothing written
};

// The one save step of the record forms, apart from their widgets. The window trims, validates, asks
// and writes its fields into the data source's edit buffer; save() then opens a transaction, takes the
// new key inside it (a new row), runs the check hook, writes the main row, runs the detail hook and commits; the refresh and
// the notices run after the commit. Any failure rolls everything back (the data source's rows follow
// the rollback), logs the engine's text and answers why; the data source is left editing the same row
// again, so the window keeps its state and can try once more.
class SavePipeline
{
public:
    explicit SavePipeline(DataSource &dataSource) : m_source(dataSource) {}

    SaveHooks hooks;

    // Writes the edit buffer (addNew or edit) of the data source, with the hooks.
    SaveOutcome save();
    // Deletes the current row with the cascade hook.
    SaveOutcome remove();

    // The key of the row saved or deleted last (0 before).
    qint32 key() const { return m_key; }
    // The engine's text of the last failure (empty after a success).
    const QString &errorText() const { return m_error; }
    // What the engine said of the last failure (None after a success, or when the refusal was not the
    // engine's): Busy, ReadOnly, DiskFull tell the user why.
    ArchiveError failureCause() const { return m_cause; }

private:
    SaveOutcome fail(SaveOutcome outcome, const QString &step, const QString &error);

    DataSource &m_source;
    qint32 m_key = 0;
    QString m_error;
    ArchiveError m_cause = ArchiveError::None;
};

// What the user is told of a save that `cause` refused (the disk full, the archive or its folder
// read-only, the archive busy), from section "Archivio" of the language file; empty for other causes.
// `file` is the archive file, or empty for an archive on a server.
QString failureCauseText(ArchiveError cause, const QString &file);

} // namespace forms
