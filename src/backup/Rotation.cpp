#include "backup/Rotation.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace backup {

QSet<int> backupsToKeep(const QList<QDateTime> &taken, const RotationCounts &counts)
{
    QList<int> newestFirst(taken.size());
    std::iota(newestFirst.begin(), newestFirst.end(), 0);
    std::stable_sort(newestFirst.begin(), newestFirst.end(), [&](int a, int b) { return taken[a] > taken[b]; });

    QSet<int> keep;
    if (!newestFirst.isEmpty())
        keep.insert(newestFirst.first());
    // For each kind of period, the first (newest) backup of each of the `limit` newest periods.
    auto keepPeriods = [&](int limit, const std::function<qint64(const QDate &)> &period) {
        QSet<qint64> seen;
        for (int i : std::as_const(newestFirst)) {
            if (seen.size() >= limit)
                break;
            const qint64 p = period(taken[i].date());
            if (!seen.contains(p)) {
                seen.insert(p);
                keep.insert(i);
            }
        }
    };
    keepPeriods(counts.daily, [](const QDate &d) { return d.toJulianDay(); });
    keepPeriods(counts.weekly, [](const QDate &d) {
        int year = 0;
        const int week = d.weekNumber(&year);
        return qint64(year) * 100 + week;
    });
    keepPeriods(counts.monthly, [](const QDate &d) { return qint64(d.year()) * 100 + d.month(); });
    return keep;
}

} // namespace backup
