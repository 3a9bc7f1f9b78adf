#pragma once

#include <QList>
#include <QString>

namespace statistics {

// The kinds of chart the statistics draw, in the order of the chart-type list.
enum class ChartKind {
    Bars3D,
    Bars2D,
    Ribbon3D, // lines drawn as ribbons
    Lines2D,
    Area3D,
    Area2D,
    Step3D,
    Step2D,
    Combination3D, // credit as bars, debit as a ribbon
    Combination2D, // credit as bars, debit as a line
    Pie2D,
    ScatterXY2D,
};

// One entry of the chart-type list: its language key (which is also its default text), the chart
// type code it stands for, and its kind.
struct ChartKindEntry
{
    QString key;
    int code = 0;
    ChartKind kind = ChartKind::Bars2D;
    bool is3D = false;
};

// The twelve entries in list order ("Barre 3D", "Barre 2D", ... "Dispersione 2D XY").
const QList<ChartKindEntry> &chartKinds();
// The entry of a chart type code; null for a code that is not listed.
const ChartKindEntry *chartKindOfCode(int code);

} // namespace statistics
