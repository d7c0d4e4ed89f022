#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "link/requests.h"
#include "trend_fixtures.h"
#include "trends/trend_history.h"
#include "trends/trend_plot.h"
#include "trends/trend_values.h"

namespace qm03 {
namespace {

using test::sameValues;
using test::steadyRecord;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(TrendValues, FromTheRecord) {
    struct Case {
        const char* name;
        ConverterRecord record;
        TrendValues values;  // input, solar, batt 1, batt 2, current 1, current 2, power, temperature, speed
    };
    ConverterRecord silent = steadyRecord();
    stopDataConverter(silent);
    ConverterRecord batteriesBack = silent;
    batteriesBack.CHA_VChargeBatt1US = 13000;
    batteriesBack.CHA_VChargeBatt2US = 0;
    batteriesBack.CHA_IChargeBatt1US = 500;
    batteriesBack.CHA_IChargeBatt2US = 0;
    ConverterRecord oneCurrentMissing = steadyRecord();
    oneCurrentMissing.CHA_IChargeBatt2US = -1;
    ConverterRecord lowInput = steadyRecord();
    lowInput.SOU_VBusUL = 2999;

    const Case cases[] = {
        {"every field", steadyRecord(), {70.536, 18.0, 12.5, 12.0, 2.0, 0.1, 26.2, 25.3, 151.5}},
        {"a record at its start values is data, not gaps", ConverterRecord{}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"no-data marker everywhere", silent, {nan, nan, nan, nan, nan, nan, nan, nan, nan}},
        {"one frame type back after the marker", batteriesBack, {nan, nan, 13.0, 0.0, 0.5, 0.0, 6.5, nan, nan}},
        {"the power needs all four battery values", oneCurrentMissing,
         {70.536, 18.0, 12.5, 12.0, 2.0, nan, nan, 25.3, 151.5}},
        {"the input voltage as measured, below the status page's 3 V threshold too", lowInput,
         {2.999, 18.0, 12.5, 12.0, 2.0, 0.1, 26.2, 25.3, 151.5}},
    };
    for (const Case& c : cases) EXPECT_PRED2(sameValues, trendValues(c.record), c.values) << c.name;
}

TEST(TrendValues, CursorText) {
    struct Case {
        Trend trend;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {Trend::InputVoltage, 70.536, "70.54 V"},   {Trend::SolarVoltage, 0.0, "0.00 V"},
        {Trend::Battery1Voltage, 12.5, "12.50 V"},  {Trend::Battery2Voltage, 12.0, "12.00 V"},
        {Trend::Battery1Current, 2.0, "2.00 A"},    {Trend::Battery2Current, 0.1, "0.10 A"},
        {Trend::Power, 26.2, "26 W"},               {Trend::BoxTemperature, 25.3, "25.3 °C"},
        {Trend::GeneratorSpeed, 151.5, "151.5 RPM"}, {Trend::Battery1Voltage, nan, "no data"},
    };
    for (const Case& c : cases) EXPECT_EQ(trendValueText(c.trend, c.value), c.text);
}

TrendPoint point(double seconds, double batt1, bool breakBefore = false) {
    TrendPoint p{seconds, {}, breakBefore};
    p.values.fill(1.0);
    at(p.values, Trend::Battery1Voltage) = batt1;
    return p;
}

TEST(TrendPlot, GapRule) {
    struct Case {
        const char* name;
        TrendPoint before;
        TrendPoint after;
        bool joined;
    };
    const Case cases[] = {
        {"one second apart", point(10, 12.5), point(11, 12.6), true},
        {"a skipped second", point(10, 12.5), point(12, 12.6), true},
        {"the longest joined step", point(10, 12.5), point(13, 12.6), true},
        {"recording stopped", point(10, 12.5), point(13.001, 12.6), false},
        {"no data before", point(10, nan), point(11, 12.6), false},
        {"no data after", point(10, 12.5), point(11, nan), false},
        {"a new day", point(86399, 12.5), point(86400, 12.6, true), false},
        {"the same second twice", point(10, 12.5), point(10, 12.6), true},
    };
    for (const Case& c : cases) EXPECT_EQ(joined(c.before, c.after, Trend::Battery1Voltage), c.joined) << c.name;
    // Another series of the same points is not broken by this one's gap.
    EXPECT_TRUE(joined(point(10, nan), point(11, 12.6), Trend::Battery2Voltage));
}

TEST(TrendPlot, SegmentsBreakAtGaps) {
    const std::vector<TrendPoint> points = {
        point(0, 12.0), point(1, 12.1), point(2, 12.2), point(3, nan),   point(4, 12.4),
        point(5, 12.5), point(9, 12.9), point(10, 13.0), point(11, 13.1, true), point(12, 13.2),
    };
    struct Case {
        const char* name;
        double from;
        double to;
        std::vector<PlotSegment> segments;
    };
    const Case cases[] = {
        {"the whole run",
         0,
         12,
         {{{0, 12.0}, {1, 12.1}, {2, 12.2}}, {{4, 12.4}, {5, 12.5}}, {{9, 12.9}, {10, 13.0}}, {{11, 13.1}, {12, 13.2}}}},
        {"the neighbours outside the range carry the line to its edges",
         1.5,
         9.5,
         {{{1, 12.1}, {2, 12.2}}, {{4, 12.4}, {5, 12.5}}, {{9, 12.9}, {10, 13.0}}}},
        {"a neighbour across a gap is left out", 4, 5, {{{4, 12.4}, {5, 12.5}}}},
        {"between two joined points", 0.2, 0.8, {{{0, 12.0}, {1, 12.1}}}},
        {"within a gap: nothing", 6, 8, {}},
        {"before the first point", -100, -50, {}},
        {"after the last point", 20, 30, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plotSegments(points, Trend::Battery1Voltage, c.from, c.to, 1000), c.segments) << c.name;
    }
    EXPECT_TRUE(plotSegments({}, Trend::Battery1Voltage, 0, 10, 100).empty());
}

TEST(TrendPlot, ThinningKeepsTheLowestAndHighestOfEachColumn) {
    // 40 points, one per second, over 4 columns of 10 seconds.
    std::vector<TrendPoint> points;
    for (int i = 0; i < 40; ++i) points.push_back(point(i, 12.0 + (i % 10) * 0.01));
    at(points[13].values, Trend::Battery1Voltage) = 15.0;  // a spike in the second column
    at(points[27].values, Trend::Battery1Voltage) = 9.0;   // a dip in the third
    at(points[25].values, Trend::Battery1Voltage) = 14.0;  // before the dip, higher than the rest
    for (int i = 30; i < 40; ++i) at(points[static_cast<std::size_t>(i)].values, Trend::Battery1Voltage) = 12.5;

    const std::vector<PlotSegment> expected = {{
        {0, 12.00}, {9, 12.09},   // rising: lowest first
        {10, 12.00}, {13, 15.0},  // the spike
        {25, 14.0}, {27, 9.0},    // highest before lowest: kept in time order
        {30, 12.5},               // flat: one point
    }};
    EXPECT_EQ(plotSegments(points, Trend::Battery1Voltage, 0, 40, 4), expected);
    // With a column per point nothing is thinned.
    EXPECT_EQ(plotSegments(points, Trend::Battery1Voltage, 0, 40, 40).front().size(), 40u);
}

TEST(TrendPlot, NearestPoint) {
    const std::vector<TrendPoint> points = {point(10, 1), point(11, 1), point(15, 1)};
    struct Case {
        double seconds;
        double tolerance;
        std::optional<std::size_t> index;
    };
    const Case cases[] = {
        {10.0, 1.0, 0}, {10.4, 1.0, 0}, {10.6, 1.0, 1}, {12.8, 2.0, 1}, {13.2, 2.0, 2}, {13.2, 1.0, std::nullopt},
        {14.0, 1.0, 2}, {9.5, 1.0, 0},  {8.0, 1.0, std::nullopt},        {30.0, 100.0, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(nearestPoint(points, c.seconds, c.tolerance), c.index) << c.seconds;
    EXPECT_EQ(nearestPoint({}, 10.0, 100.0), std::nullopt);
}

TEST(TrendPlot, RoundTimeAxis) {
    struct Case {
        const char* name;
        double first;
        double last;
        TimeAxis axis;
    };
    const Case cases[] = {
        {"seconds around midnight", 86397, 86401, {86390, 86410, 3}},
        {"a whole day: every three hours", 0, 86399, {0, 86400, 9}},
        {"one point", 28800, 28800, {28800, 28810, 2}},
        {"an afternoon: every quarter of an hour", 12600, 18720, {12600, 18900, 8}},
        {"two days", 0, 172799, {0, 172800, 9}},
        {"ten days: a tick a day, more than eight", 0, 863999, {0, 864000, 11}},
    };
    for (const Case& c : cases) EXPECT_EQ(roundTimeAxis(c.first, c.last), c.axis) << c.name;
}

TEST(TrendHistory, AtMostOnePointPerSecond) {
    // Refresh ticks every 250 ms, a late one, a clock that went back, and a tick
    // less than a second after a point though in the next whole second.
    const double ticks[] = {100.0, 100.25, 100.5, 100.999, 101.0, 101.25, 103.6, 103.7, 103.5, 104.0, 104.6};
    const bool taken[] = {true, false, false, false, true, false, true, false, false, false, true};
    TrendHistory history;
    TrendValues values{};
    for (std::size_t i = 0; i < std::size(ticks); ++i) {
        values.fill(static_cast<double>(i));
        EXPECT_EQ(history.add(ticks[i], values), taken[i]) << ticks[i];
    }
    std::vector<std::pair<double, double>> kept;
    for (const TrendPoint& p : history.points()) kept.emplace_back(p.seconds, p.values[0]);
    EXPECT_EQ(kept, (std::vector<std::pair<double, double>>{{100.0, 0}, {101.0, 4}, {103.6, 6}, {104.6, 10}}));
}

TEST(TrendHistory, KeepsTheLastDay) {
    TrendHistory history;
    const TrendValues values{};
    const int seconds = 86400 + 5000;
    for (int s = 0; s < seconds; ++s) history.add(s, values);
    const auto points = history.points();
    ASSERT_EQ(points.size(), 86400u);
    EXPECT_EQ(points.front().seconds, seconds - 86400);
    EXPECT_EQ(points.back().seconds, seconds - 1);
    // A recording that stopped for a day and a half shows only what came after.
    history.add(seconds + 129600.0, values);
    ASSERT_EQ(history.points().size(), 1u);
    EXPECT_EQ(history.points().front().seconds, seconds + 129600.0);
}

}  // namespace
}  // namespace qm03
