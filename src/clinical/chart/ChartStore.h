#pragma once

#include "clinical/chart/ChartEntries.h"

#include <QVector>

#include <functional>

class Connection;

namespace clinical {

// The archive side of the clinical chart: its three child lists read and rewritten, the cascade of its
// delete, and the charts of a patient. Everything goes through the caller's connection; the writes run
// inside one transaction (the caller's when it has one open).
namespace ChartStore {

// The chart's treatments that are invoiced (`invoiced`) or not yet, in the archive's order of keys.
QList<TreatmentEntry> readTreatments(Connection &connection, qint32 chart, bool invoiced);
// The chart's X-rays in key order, and its diary in date order (key order within a day).
QList<XrayEntry> readXrays(Connection &connection, qint32 chart);
QList<DiaryEntry> readDiary(Connection &connection, qint32 chart);

// Rewrites the chart's children from `children`: the treatments not yet invoiced, every X-ray and every
// diary entry of the chart are deleted and each listed one written again, in list order, with the
// smallest free keys, the chart's key and (treatments and diary) `patient`. Invoiced treatments are
// never touched. False at the first statement that fails, and nothing is written then.
// `keys`, when given, hands the `count` keys a table's rows take, asked once per table after its delete
// (the record forms' fnFreeKeys: the keys fnNextKey would give one by one); without it each row asks
// fnNextKey.
using KeySource = std::function<QVector<qint32>(Connection &, const QString &table, int count)>;
bool writeChildren(Connection &connection, qint32 chart, qint32 patient, const ChartChildren &children,
                   const KeySource &keys = {});

// Deletes everything that hangs off the chart: all its treatments (invoiced ones too), its diary and its
// X-rays. Image files are left where they are.
bool deleteChildren(Connection &connection, qint32 chart);

// The charts of `patient` (every chart when 0), in key order.
QList<ChartSummary> findCharts(Connection &connection, qint32 patient);

// The sum of the treatments' line totals.
double treatmentsTotal(const QList<TreatmentEntry> &treatments);

} // namespace ChartStore
} // namespace clinical
