/*
 * Holds the fixed table that ties each chart-type name to its numeric code and its kind, and finds
 * an entry by code. The table is built on the first call and kept, so the references and pointers
 * handed out stay valid while the program runs.
 */
#include "statistics/ChartKinds.h"

namespace statistics {

const QList<ChartKindEntry> &chartKinds()
{
    static const QList<ChartKindEntry> entries{
        {QStringLiteral("Barre 3D"), 0, ChartKind::Bars3D, true},
        {QStringLiteral("Barre 2D"), 1, ChartKind::Bars2D, false},
        {QStringLiteral("Linee Nastro 3D"), 2, ChartKind::Ribbon3D, true},
        {QStringLiteral("Linee Nastro 2D"), 3, ChartKind::Lines2D, false},
        {QStringLiteral("Area 3D"), 4, ChartKind::Area3D, true},
        {QStringLiteral("Area 2D"), 5, ChartKind::Area2D, false},
        {QStringLiteral("Incremento Scala 3D"), 6, ChartKind::Step3D, true},
        {QStringLiteral("Incremento Scala 2D"), 7, ChartKind::Step2D, false},
        {QStringLiteral("Combinazione 3D"), 8, ChartKind::Combination3D, true},
        {QStringLiteral("Combinazione 2D"), 9, ChartKind::Combination2D, false},
        {QStringLiteral("Torte 2D"), 14, ChartKind::Pie2D, false},
        {QStringLiteral("Dispersione 2D XY"), 16, ChartKind::ScatterXY2D, false},
    };
    return entries;
}

const ChartKindEntry *chartKindOfCode(int code)
{
    // The codes have gaps (9, then 14 and 16), so a code is searched for and is no index into the
    // list: 14 finds the eleventh entry.
    for (const ChartKindEntry &e : chartKinds())
        if (e.code == code)
            return &e;
    return nullptr;
}

} // namespace statistics
