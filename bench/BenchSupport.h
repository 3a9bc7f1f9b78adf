#pragma once

// The timing every benchmark uses: the median of timed runs. (The floors' raw-handle pieces are in
// FloorHandle.h.)

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

// The median of the times (the upper one of the middle two for an even count).
inline double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Runs `work` `runs` times; the median in milliseconds, divided by `calls` (the calls one run makes).
inline double medianMs(int runs, const std::function<void()> &work, int calls = 1)
{
    std::vector<double> times;
    times.reserve(std::size_t(std::max(runs, 0)));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6 / calls);
    }
    return median(std::move(times));
}

} // namespace bench
