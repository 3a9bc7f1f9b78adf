#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

class Connection;

namespace recalls {

// A kind of recall of tblTipiRichiamo.
struct RecallKind
{
    qint32 key = 0;
    QString name;
    int months = 0;       // between two visits; 0: no date is proposed
    qint32 itemClass = 0; // the price-list class whose treatments are visits of the kind; 0: none
};

// A patient's recall of one kind (tblRichiami).
struct RecallPlan
{
    qint32 key = 0;
    qint32 patient = 0;
    qint32 kind = 0;
    qint32 collaborator = 0;
    QString kindName;
    QDate entered;   // the date last done as the practice entered it
    QDate last;      // the date last done: the latest of `entered` and the visits of the kind
    QDate next;      // due; invalid for a kind without interval
    QDate contacted; // the patient was contacted about it
    QString contactNote;
};

// One line of the recalls due.
struct DueRecall
{
    qint32 plan = 0;
    qint32 patient = 0;
    qint32 kind = 0;
    qint32 collaborator = 0;
    QString patientName; // surname and name
    QString kindName;
    QString collaboratorName;
    QDate last;
    QDate next;
    QDate lastVisit;       // the latest appointment before today, of any kind
    QDate nextAppointment; // the first appointment from today on, of any kind
    QString phone, mobile, email, address, town, postCode, province;
    QDate contacted;
    QString contactNote;
};

struct DueFilter
{
    QDate today;
    QDate from;            // due from this day (ignored with `overdue`)...
    QDate to;              // ... to this day, both included
    bool overdue = true;   // also those due before `from`
    qint32 kind = 0;       // 0: every kind
    qint32 collaborator = 0; // 0: every collaborator
};

// The archive side of recalls: the kinds, a patient's plans and how they follow his visits, the list of
// the recalls due. Writes run on the caller's connection, inside the caller's transaction when it has
// one (the agenda's and the chart's saves call the refresh inside theirs).
namespace RecallStore {

QList<RecallKind> kinds(Connection &connection);
// The record source of a list of the kinds (key and name, by name).
QString kindsSource();

// The plans of `patient` by kind name; none on an error.
QList<RecallPlan> plansOf(Connection &connection, qint32 patient);

// Brings the plans of `patient` up to his visits: for each kind, the date last done becomes the latest of
// the date entered, the appointments of the kind and the charts' dates holding a treatment of the kind's
// price-list class, and the next date that date plus the kind's months (none for a kind without months);
// the collaborator is the one of the latest appointment of the kind. A kind with a visit and no plan
// gets one. `excludedAppointment` is left out (an appointment being deleted). False when a statement
// failed (the caller rolls back).
bool refreshPatient(Connection &connection, qint32 patient, qint32 excludedAppointment = 0);

// The patient of appointment `key`: 0 when it has none or is not there, -1 when it could not be read.
qint32 patientOfAppointment(Connection &connection, qint32 key);

// After appointment `key` was written (its previous patient, when it was moved to another, is refreshed too).
bool appointmentSaved(Connection &connection, qint32 key, qint32 previousPatient);
// Before appointment `key` is deleted: the plans of its patient as without it.
bool appointmentRemoved(Connection &connection, qint32 key);

// The practice enters (or changes) the date a kind was last done for a patient: the plan is made when
// missing and refreshed. False on an error.
bool enterLastDone(Connection &connection, qint32 patient, qint32 kind, const QDate &date);

// The patient was contacted about plan `plan` on `day`, with a note.
bool markContacted(Connection &connection, qint32 plan, const QDate &day, const QString &note);

// The statement of the recalls due and its parameters (dueList runs it).
QString dueListSql(const DueFilter &filter, QVariantList &params);
// The recalls due as `filter` says, by date due, then patient. False when the archive could not be read.
bool dueList(Connection &connection, const DueFilter &filter, QList<DueRecall> &out);

} // namespace RecallStore
} // namespace recalls
