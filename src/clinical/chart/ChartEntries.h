#pragma once

#include "core/LineValues.h"

#include <QDate>
#include <QList>
#include <QString>

namespace clinical {

// One treatment of a chart as the chart window lists it: the stored key (0 for one not saved yet),
// whether a fiscal document has billed it, and its priced line (whose rowKey names the list item).
struct TreatmentEntry
{
    qint32 key = 0; // IDPrestazione
    bool invoiced = false;
    LineValues line;
    qint32 patient = 0; // IDPaziente: the chart's patient, written with the row
};

// One diary entry of a chart (tblDiario).
struct DiaryEntry
{
    qint32 key = 0; // IDDiario; 0 for one not saved yet
    QString description;
    QString notes;
    QDate date;
    QString rowKey; // the chart window's list item
    qint32 patient = 0; // IDPaziente: the chart's patient, written with the row
};

// One X-ray of a chart (tblLastre): only the path of the image file is kept.
struct XrayEntry
{
    qint32 key = 0; // IDLastra; 0 for one not saved yet
    QString number;
    QString description;
    QString notes;
    QString image;
    QDate date;
    QString rowKey;
};

// A chart's children: its treatments (invoiced ones among them, never rewritten), its X-rays and its
// diary, each in list order.
struct ChartChildren
{
    QList<TreatmentEntry> treatments;
    QList<XrayEntry> xrays;
    QList<DiaryEntry> diary;
};

// One chart as the chart search lists it.
struct ChartSummary
{
    qint32 key = 0;
    QString internalCode;
    QDate date;
    qint32 patient = 0;
};

} // namespace clinical
