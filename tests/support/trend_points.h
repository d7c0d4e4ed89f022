// Comparing Trends points in tests: NaN (no data) equals NaN, and failures print
// whole points.
#pragma once

#include <cmath>
#include <ostream>

#include "trends/trend_plot.h"

namespace qm03 {

inline void PrintTo(const TrendPoint& point, std::ostream* out) {
    *out << "{" << point.seconds << (point.breakBefore ? " break" : "") << " :";
    for (double v : point.values) *out << " " << v;
    *out << "}";
}

namespace test {

inline bool sameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::abs(a - b) < 1e-9; }

inline bool sameValues(const TrendValues& a, const TrendValues& b) {
    for (std::size_t i = 0; i < trendCount; ++i) {
        if (!sameValue(a[i], b[i])) return false;
    }
    return true;
}

inline bool samePoint(const TrendPoint& a, const TrendPoint& b) {
    return a.seconds == b.seconds && a.breakBefore == b.breakBefore && sameValues(a.values, b.values);
}

}  // namespace test
}  // namespace qm03
