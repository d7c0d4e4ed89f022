#include "trends/trend_history.h"

#include <algorithm>

namespace qm03 {

namespace {

// Expired points are dropped a minute's worth at a time, not one move of the whole
// day's buffer per second.
constexpr double trimBatchSeconds = 60.0;

constexpr double minimumStep = 1.0;

// The first point newer than `seconds`.
std::vector<TrendPoint>::const_iterator firstAfter(const std::vector<TrendPoint>& points, double seconds) {
    return std::upper_bound(points.begin(), points.end(), seconds,
                            [](double s, const TrendPoint& point) { return s < point.seconds; });
}

}  // namespace

bool TrendHistory::add(double seconds, const TrendValues& values) {
    if (!points_.empty() && seconds - points_.back().seconds < minimumStep) return false;
    // A day and one trim batch at one point per second: the buffer never grows past it.
    if (points_.capacity() == 0) points_.reserve(static_cast<std::size_t>(keptSeconds + trimBatchSeconds) + 2);
    points_.push_back({seconds, values, false});

    const double oldestKept = seconds - keptSeconds;
    if (points_.front().seconds < oldestKept - trimBatchSeconds) {
        points_.erase(points_.cbegin(), firstAfter(points_, oldestKept));
    }
    return true;
}

std::span<const TrendPoint> TrendHistory::points() const {
    if (points_.empty()) return {};
    const double oldestKept = points_.back().seconds - keptSeconds;
    return {firstAfter(points_, oldestKept), points_.cend()};
}

}  // namespace qm03
