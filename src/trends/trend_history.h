// The live history of the Trends charts: points at least a second apart, for the
// last 24 hours (86,400 points per series, about 7 MB in all).
#pragma once

#include <span>
#include <vector>

#include "trends/trend_plot.h"

namespace qm03 {

class TrendHistory {
public:
    static constexpr double keptSeconds = 24.0 * 3600.0;

    // Takes the values seen at `seconds` (a monotonic clock) unless the last point
    // taken is less than a second older; returns whether it was taken. Points 24 hours
    // older than it are let go.
    bool add(double seconds, const TrendValues& values);

    // In time order, all less than 24 hours older than the latest.
    std::span<const TrendPoint> points() const;

private:
    std::vector<TrendPoint> points_;
};

}  // namespace qm03
