#pragma once

#include "archive/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

// The archive's activity register (tblRegistroAttivita): who added, changed, deleted or opened which row,
// when, from which workstation and window, and for a change which fields went from what to what. Events
// of a write are recorded on the connection of the write, inside its transaction, so that a write rolled
// back leaves no event and an event never tells of a write that did not happen. The engine refuses to
// change or delete the rows (TableDef::appendOnly).
//
// The record sets (DataSource) record their own writes; code that writes rows by other statements
// records them with recordRow().
namespace audit {

enum class Action { New, Change, Delete, Read };

// The stored name of an action ("Nuovo", "Modifica", "Eliminazione", "Lettura") and back (New for an
// unknown name is never answered: false then).
QString actionName(Action action);
bool actionFromName(const QString &name, Action &action);

// Who works at this workstation: set by the login, kept for the run; every event carries it.
struct Session
{
    qint32 userKey = 0; // tblAzienda.IDAzienda of the account
    QString userName;
    QString workstation; // the workstation's name (empty: defaultWorkstationName())
};
void setSession(const Session &session);
const Session &session();
// This workstation's name: the host's name, or the name the settings give it.
QString defaultWorkstationName();

// One field an event touched: its stored name, and its value before and after (null where it had none:
// before for a new row, after for a deleted one).
struct FieldChange
{
    QString field;
    QVariant before;
    QVariant after;
};

// The fields as stored in sCampi (a JSON array of {"campo", "prima", "dopo"}, values as text, dates ISO)
// and back.
QString encodeChanges(const QList<FieldChange> &changes);
QList<FieldChange> decodeChanges(const QString &stored);

// The fields that differ between two versions of a row (`before` empty for a new row: its non-empty
// values; `after` empty for a deleted row: what it held). `fields` names the values of both, in order.
QList<FieldChange> changesBetween(const QStringList &fields, const QVector<QVariant> &before, const QVector<QVariant> &after);

// True when writes to `table` on `connection` are recorded: a table of the practice archive other than the
// register itself.
bool isRecorded(const Connection &connection, const QString &table);

// Records one event of a row of `table` with key `key`, by the session's user, on `connection`, inside a
// transaction level of its own (a savepoint inside the caller's). `person` is the person the row belongs to
// (see personOfRow()); `window` the window the change was made in (may be empty). False (nothing recorded,
// the connection's error set) when the engine refused.
bool recordRow(Connection &connection, const QString &window, const QString &table, qint64 key, Action action,
               qint32 person, const QList<FieldChange> &changes);

// The person the row `key` of `table` belongs to: the row's own key for a person, else its patient, holder or
// person field, else the patient of the chart or the holder of the document it refers to. Taken from the
// values given (`fields` and `values` in the same order), a field not among them read from the stored row.
// 0 when none; -1 when a value could not be read (the connection's error is set).
qint32 personOfRow(Connection &connection, const QString &table, qint64 key, const QStringList &fields,
                   const QVector<QVariant> &values);

// The tables whose rows are recorded when opened (charts, prescriptions, X-rays).
bool isReadRecorded(const QString &table);

// Notes that the session's user opened the row `key` of `table` in `window`. At most one event per row and
// user an hour is recorded (also across runs: the register is asked); events are written together, in one
// transaction, a moment after the first one is noted, or at flushReads(). The connection is kept until
// then.
void noteRead(const ConnectionPtr &connection, const QString &window, const QString &table, qint64 key, qint32 person);
// Writes the noted reads now; false when the engine refused (they stay noted for the next try).
bool flushReads();
// The reads noted and not yet written.
int pendingReads();
// Forgets which rows were read within the hour (tests; a new session).
void forgetReads();

} // namespace audit
