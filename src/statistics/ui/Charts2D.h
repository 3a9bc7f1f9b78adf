#pragma once

#include "statistics/ChartKinds.h"
#include "statistics/ui/ChartData.h"

class QChart;

namespace statistics {

// A new Qt Charts chart of a 2D kind over `data`: the title, a legend naming both series (the months
// for the pies), the months on the category axis and the amounts on a value axis, both titled.
// Null for a 3D kind.
QChart *build2DChart(ChartKind kind, const ChartData &data);

} // namespace statistics
