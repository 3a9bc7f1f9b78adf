#pragma once

#include "archive/Connection.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantHash>

class DataSource;

namespace agenda {

// The agenda's reads of tblAppuntamenti that decide something: which rows make a collaborator's day,
// and whether a time is still free.
namespace AppointmentStore {

inline constexpr auto Table = "tblAppuntamenti";

// The record source of one collaborator's day, in time order.
QString daySource(qint32 collaborator, const QDate &date);

// The key of another appointment of `collaborator` on `date` at the time `time`, compared in the stored
// form (AppointmentTime::comparable), so "10:30" and "10.30" are the same time; `ownKey` (the
// appointment being edited, 0 for a new one) never collides with itself. 0 when the time is free, -1 when
// the archive could not be read (the caller must not write then). Run it inside the save's transaction,
// which holds the archive's write lock, so that no other workstation books the same time in between.
qint32 collision(Connection &connection, qint32 collaborator, const QDate &date, const QString &time, qint32 ownKey);

// Inside the save's transaction, before collision(): on engines whose write transaction does not
// already serialise the savers, takes the lock of tblAppuntamenti, so that two workstations moving
// appointments onto one time check one after the other. False when the engine refused it.
bool lockBookings(Connection &connection);

// The collaborator (IDUtente) of appointment `key`; null when there is no such appointment or it has none.
QVariant collaboratorOf(Connection &connection, qint32 key);

// The patient (surname and name) of appointment `key`; empty when there is none or it has no patient.
QString patientOf(Connection &connection, qint32 key);

// The days from `from` to `to` on which `collaborator` has at least one appointment (none on an error).
QList<QDate> bookedDays(Connection &connection, qint32 collaborator, const QDate &from, const QDate &to);

// The print rows of a day (print table tblAppuntamenti, prefix "AGE"), one per appointment of `day` (a
// record set over tblAppuntamenti) in its order: key, date and time as stored, the patient's name by key
// from `patientNames` (empty when not listed), the notes.
QList<QVariantHash> dayPrintRows(const DataSource &day, const QHash<qint32, QString> &patientNames);

} // namespace AppointmentStore
} // namespace agenda
