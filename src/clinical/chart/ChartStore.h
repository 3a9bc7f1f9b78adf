#pragma once

#include "clinical/chart/ChartEntries.h"
#include "core/ChildRows.h"

#include <QVector>

class Connection;

namespace clinical {

// The archive side of the clinical chart: its three child lists declared, read and written by
// difference, the cascade of its delete, the charts of a patient and the patient's contacts. Everything
// goes through the caller's connection; the writes run inside one transaction (the caller's when it has
// one open).
namespace ChartStore {

// The three lists as the store writes them (tblPrestazioni, tblLastre, tblDiario) and as their working
// copies read them; an invoiced treatment may not be rewritten.
forms::ChildTable treatmentTable();
forms::ChildTable xrayTable();
forms::ChildTable diaryTable();
forms::ChildColumns<TreatmentEntry> treatmentColumns();
forms::ChildColumns<XrayEntry> xrayColumns();
forms::ChildColumns<DiaryEntry> diaryColumns();

// Every treatment of the chart, invoiced ones too, in the archive's order of keys.
QList<TreatmentEntry> readTreatments(Connection &connection, qint32 chart);
// The chart's treatments that are invoiced (`invoiced`) or not yet, in the archive's order of keys.
QList<TreatmentEntry> readTreatments(Connection &connection, qint32 chart, bool invoiced);
// The chart's X-rays in key order, and its diary in date order (key order within a day).
QList<XrayEntry> readXrays(Connection &connection, qint32 chart);
QList<DiaryEntry> readDiary(Connection &connection, qint32 chart);

// What a chart's save writes of its lists: each list's changes since it was read.
struct ChartChanges
{
    QList<forms::ChildChange> treatments;
    QList<forms::ChildChange> xrays;
    QList<forms::ChildChange> diary;
};

// Writes the changes of the chart's lists: rows unchanged untouched, changed ones updated in place,
// removed ones deleted, new ones inserted with the smallest free keys. False at the first statement that
// fails, and nothing is written then.
bool writeChanges(Connection &connection, qint32 chart, const ChartChanges &changes);

// Makes the chart's stored children those of `children` (the treatments not yet invoiced, every X-ray
// and diary entry, each with `patient`): the stored ones read, the difference written as writeChanges
// does; an entry is the stored row with its key, a new one when its key is 0. Invoiced treatments are
// never touched.
bool writeChildren(Connection &connection, qint32 chart, qint32 patient, const ChartChildren &children);

// Deletes everything that hangs off the chart: all its treatments (invoiced ones too), its diary and its
// X-rays. Image files are left where they are.
bool deleteChildren(Connection &connection, qint32 chart);

// The people the chart's patient is chosen from (the patients, by name), as the patient list reads them.
QString patientsQuery();

// The charts of `patient` (every chart when 0), in key order.
QList<ChartSummary> findCharts(Connection &connection, qint32 patient);

// The patient's telephone, mobile and e-mail; false when they cannot be read (an unknown person reads
// as empty texts).
struct Contacts
{
    QString telephone, mobile, email;
};
bool readContacts(Connection &connection, qint32 patient, Contacts &contacts);

// The sum of the treatments' line totals.
double treatmentsTotal(const QList<TreatmentEntry> &treatments);

} // namespace ChartStore
} // namespace clinical
