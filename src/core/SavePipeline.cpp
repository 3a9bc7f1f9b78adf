#include "core/SavePipeline.h"

#include "archive/ArchiveHelpers.h"
#include "archive/DataSource.h"
#include "archive/Transaction.h"
#include "base/AppSettings.h"
#include "base/Log.h"
#include "core/LanguageSection.h"

#include <QFileInfo>

namespace forms {

namespace {

SaveOutcome outcomeOf(DataSource::WriteError error)
{
    switch (error) {
    case DataSource::WriteError::Changed:
        return SaveOutcome::Changed;
    case DataSource::WriteError::Deleted:
        return SaveOutcome::Deleted;
    case DataSource::WriteError::Duplicate:
        return SaveOutcome::Duplicate;
    default:
        return SaveOutcome::Failed;
    }
}

// The refresh and then the notices, once the outer transaction has committed (never for a rolled-back save).
void announceAfterCommit(Connection &connection, const SaveHooks &hooks, qint32 key)
{
    connection.afterCommit([after = hooks, key] {
        if (after.refresh)
            after.refresh(key);
        if (after.notify)
            after.notify(key);
    });
}

} // namespace

SaveOutcome SavePipeline::fail(SaveOutcome outcome, const QString &step, const QString &error)
{
    m_error = error.isEmpty() ? m_source.lastErrorText() : error;
    if (m_error.isEmpty() && m_source.connection())
        m_error = m_source.connection()->lastErrorText();
    // Read before the rollback, which sets the connection's error again.
    m_cause = outcome == SaveOutcome::Failed || outcome == SaveOutcome::NoKey
                  ? (m_source.connection() ? m_source.connection()->lastError() : ArchiveError::None)
                  : ArchiveError::None;
    qCWarning(lcArchive).noquote() << "save of" << m_source.tableName() << "refused at" << step << ":" << error;
    return outcome;
}

SaveOutcome SavePipeline::save()
{
    m_error.clear();
    m_cause = ArchiveError::None;
    const ConnectionPtr connection = m_source.connection();
    const DataSource::EditMode mode = m_source.editMode();
    if (!connection || mode == DataSource::EditMode::None)
        return fail(SaveOutcome::Failed, QStringLiteral("start"), QStringLiteral("nothing to write"));
    const bool adding = mode == DataSource::EditMode::Adding;
    const int position = m_source.position();
    const QString keyField = m_source.keyField();

    SaveOutcome outcome = SaveOutcome::Saved;
    bool written = false; // the data source left its edit: it is put back after a failure
    {
        Transaction tx(*connection);
        if (!tx.isActive())
            return fail(SaveOutcome::Failed, QStringLiteral("begin"), connection->lastErrorText());
        // A new row takes its key under the archive's write lock, so two workstations never take the same.
        const qint32 key = adding ? fnNextKey(*connection, m_source.tableName()) : m_source.value(keyField).toInt();
        if (key <= 0) {
            outcome = fail(SaveOutcome::NoKey, QStringLiteral("key"), connection->lastErrorText());
        } else {
            if (adding)
                m_source.setValue(keyField, key);
            const SaveOutcome checked = hooks.checkBeforeWrite ? hooks.checkBeforeWrite(*connection, key) : SaveOutcome::Saved;
            if (checked != SaveOutcome::Saved) {
                outcome = fail(checked, QStringLiteral("checks"), connection->lastErrorText());
            } else if (!m_source.update()) {
                outcome = fail(outcomeOf(m_source.lastWriteError()), QStringLiteral("main row"), m_source.lastErrorText());
                m_cause = m_source.lastEngineError();
            } else {
                written = true;
                if (hooks.writeDetails && !hooks.writeDetails(*connection, key)) {
                    outcome = fail(SaveOutcome::Failed, QStringLiteral("details"), connection->lastErrorText());
                } else {
                    m_key = key;
                    announceAfterCommit(*connection, hooks, key);
                    if (!tx.commit()) {
                        outcome = fail(SaveOutcome::Failed, QStringLiteral("commit"), tx.errorText());
                        m_cause = tx.error();
                    }
                }
            }
        }
    } // an uncommitted transaction rolls back here, and the data source's rows with it
    if (outcome != SaveOutcome::Saved && written) {
        // Editing again, on the row that was being edited (the typed values stay in the window).
        if (adding) {
            m_source.addNew();
        } else {
            if (m_source.position() != position)
                m_source.moveTo(position);
            m_source.edit();
        }
    }
    return outcome;
}

SaveOutcome SavePipeline::remove()
{
    m_error.clear();
    m_cause = ArchiveError::None;
    const ConnectionPtr connection = m_source.connection();
    if (!connection || !m_source.hasCurrent())
        return fail(SaveOutcome::Failed, QStringLiteral("start"), QStringLiteral("no current row"));
    const qint32 key = m_source.value(m_source.keyField()).toInt();

    Transaction tx(*connection);
    if (!tx.isActive())
        return fail(SaveOutcome::Failed, QStringLiteral("begin"), connection->lastErrorText());
    if (hooks.deleteDetails && !hooks.deleteDetails(*connection, key))
        return fail(SaveOutcome::Failed, QStringLiteral("details"), connection->lastErrorText());
    if (!m_source.deleteCurrent()) {
        const SaveOutcome outcome = fail(outcomeOf(m_source.lastWriteError()), QStringLiteral("main row"), m_source.lastErrorText());
        m_cause = m_source.lastEngineError();
        return outcome;
    }
    m_key = key;
    announceAfterCommit(*connection, hooks, key);
    if (!tx.commit()) {
        fail(SaveOutcome::Failed, QStringLiteral("commit"), tx.errorText());
        m_cause = tx.error();
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

QString failureCauseText(ArchiveError cause, const QString &file)
{
    const core::LanguageSection lang(QStringLiteral("Archivio"), AppSettings.LanguageFile);
    switch (cause) {
    case ArchiveError::DiskFull:
        return lang.text("Disco Pieno", "Il disco dell'archivio è pieno: liberare spazio e salvare di nuovo. "
                                        "I dati sono ancora nella finestra.");
    case ArchiveError::ReadOnly:
        // SQLite writes its journal beside the file: a writable file in a folder that is not is refused too.
        if (!file.isEmpty() && QFileInfo(file).isWritable() && !QFileInfo(QFileInfo(file).absolutePath()).isWritable())
            return lang.text("Cartella Sola Lettura", "La cartella dell'archivio %1 è in sola lettura: non si può "
                                                      "salvare. I dati sono ancora nella finestra.")
                .arg(QFileInfo(file).absolutePath());
        return lang.text("Sola Lettura", "L'archivio %1 è in sola lettura: non si può salvare. I dati sono ancora "
                                         "nella finestra.")
            .arg(file.isEmpty() ? QStringLiteral("sul server") : file);
    case ArchiveError::Busy:
        return lang.text("In Uso", "L'archivio è occupato da un'altra postazione: riprovare tra poco. I dati sono "
                                   "ancora nella finestra.");
    default:
        return {};
    }
}

} // namespace forms
