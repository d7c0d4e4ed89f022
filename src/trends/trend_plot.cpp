#include "trends/trend_plot.h"

#include <algorithm>
#include <cmath>

namespace qm03 {

namespace {

bool earlier(const TrendPoint& point, double seconds) { return point.seconds < seconds; }

// Collects one segment's points slice by slice, keeping the lowest and highest of each.
class SliceThinner {
public:
    SliceThinner(double from, double sliceWidth, PlotSegment& out) : from_(from), width_(sliceWidth), out_(out) {}

    void add(const PlotPoint& point) {
        const double slice = width_ > 0.0 ? std::floor((point.seconds - from_) / width_) : point.seconds;
        if (count_ > 0 && slice != slice_) flush();
        if (count_ == 0) {
            slice_ = slice;
            low_ = high_ = point;
        } else {
            if (point.value < low_.value) low_ = point;
            if (point.value > high_.value) high_ = point;
        }
        ++count_;
    }

    void flush() {
        if (count_ == 0) return;
        if (low_ == high_) {
            out_.push_back(low_);
        } else if (low_.seconds <= high_.seconds) {
            out_.push_back(low_);
            out_.push_back(high_);
        } else {
            out_.push_back(high_);
            out_.push_back(low_);
        }
        count_ = 0;
    }

private:
    double from_;
    double width_;
    PlotSegment& out_;
    double slice_ = 0.0;
    std::size_t count_ = 0;
    PlotPoint low_;
    PlotPoint high_;
};

}  // namespace

bool joined(const TrendPoint& before, const TrendPoint& after, Trend trend) {
    return !after.breakBefore && !std::isnan(at(before.values, trend)) && !std::isnan(at(after.values, trend)) &&
           after.seconds - before.seconds <= longestJoinedStep;
}

std::vector<PlotSegment> plotSegments(std::span<const TrendPoint> points, Trend trend, double from, double to,
                                      std::size_t columns) {
    std::vector<PlotSegment> segments;
    if (points.empty() || to < from) return segments;
    auto first = std::lower_bound(points.begin(), points.end(), from, earlier);
    auto last = std::upper_bound(points.begin(), points.end(), to,
                                 [](double seconds, const TrendPoint& point) { return seconds < point.seconds; });
    // The neighbours outside the range carry the line to the edges, where joined.
    if (first != points.begin() && first != points.end() && joined(*std::prev(first), *first, trend)) --first;
    if (last != points.begin() && last != points.end() && joined(*std::prev(last), *last, trend)) ++last;

    const double sliceWidth = columns > 0 ? (to - from) / static_cast<double>(columns) : 0.0;
    std::optional<SliceThinner> thinner;
    for (auto it = first; it != last; ++it) {
        const double value = at(it->values, trend);
        if (std::isnan(value)) continue;
        if (!thinner || !joined(*std::prev(it), *it, trend)) {
            if (thinner) thinner->flush();
            segments.emplace_back();
            thinner.emplace(from, sliceWidth, segments.back());
        }
        thinner->add({it->seconds, value});
    }
    if (thinner) thinner->flush();
    return segments;
}

TimeAxis roundTimeAxis(double first, double last) {
    constexpr double steps[] = {10,   15,   30,    60,    120,   300,   600,   900,
                                1800, 3600, 7200,  10800, 14400, 21600, 43200, 86400};
    constexpr double mostSteps = 8;
    if (last < first) last = first;
    for (double step : steps) {
        const double from = std::floor(first / step) * step;
        double to = std::ceil(last / step) * step;
        if (to == from) to += step;
        if ((to - from) / step <= mostSteps || step == steps[std::size(steps) - 1]) {
            return {from, to, static_cast<int>(std::lround((to - from) / step)) + 1};
        }
    }
    return {first, last, 2};
}

std::optional<std::size_t> nearestPoint(std::span<const TrendPoint> points, double seconds, double tolerance) {
    const auto after = std::lower_bound(points.begin(), points.end(), seconds, earlier);
    std::optional<std::size_t> best;
    double bestDistance = tolerance;
    for (auto it : {after, after == points.begin() ? points.end() : std::prev(after)}) {
        if (it == points.end()) continue;
        const double distance = std::abs(it->seconds - seconds);
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = static_cast<std::size_t>(it - points.begin());
        }
    }
    return best;
}

}  // namespace qm03
