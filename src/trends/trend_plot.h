// Points of the Trends charts, the rule that breaks a line into gaps, and the
// thinning of a long run of points to what a chart of a given width can show.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "trends/trend_values.h"

namespace qm03 {

struct TrendPoint {
    double seconds = 0.0;  // on the chart's time axis
    TrendValues values{};
    // Never joined to the point before: a log's time of day went back (a new day),
    // so what lies between the two is unknown.
    bool breakBefore = false;
};

// Lines are joined across at most this step: the log writes a line, and the live
// charts take a point, every second; a longer step means the recording stopped.
inline constexpr double longestJoinedStep = 3.0;

// Whether the line of `trend` runs from `before` to the point that follows it.
// No: either value is missing, the step is longer than `longestJoinedStep`, or
// `after` starts a new day.
bool joined(const TrendPoint& before, const TrendPoint& after, Trend trend);

struct PlotPoint {
    double seconds = 0.0;
    double value = 0.0;
    friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};
using PlotSegment = std::vector<PlotPoint>;

// The lines of one series between `from` and `to`, one segment per joined run. The
// nearest point on either side of the range is kept when joined, so a line reaches
// the chart's edges. Where more than two points of a segment fall within one of
// `columns` equal slices of the range, only the lowest and the highest are kept, in
// time order: a day of points draws as fast as a minute, and a spike still shows.
// `points` are in time order.
std::vector<PlotSegment> plotSegments(std::span<const TrendPoint> points, Trend trend, double from, double to,
                                      std::size_t columns);

// A time axis over a whole recording: its ends rounded out to a round step of the
// clock (10 s to a day), and the number of ticks that puts one on every step, at
// most nine. Times are seconds since a midnight.
struct TimeAxis {
    double from = 0.0;
    double to = 0.0;
    int ticks = 2;
    friend bool operator==(const TimeAxis&, const TimeAxis&) = default;
};
TimeAxis roundTimeAxis(double first, double last);

// The index of the point nearest to `seconds`, if one lies within `tolerance`.
std::optional<std::size_t> nearestPoint(std::span<const TrendPoint> points, double seconds, double tolerance);

}  // namespace qm03
