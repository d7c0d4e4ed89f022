// The quantities the Trends charts follow, and their values taken from the record.
// A value is NaN where the converter gave no data (the -1 marker), so a chart shows
// a gap there and never a dip to -1.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "link/record.h"

namespace qm03 {

enum class Trend : std::size_t {
    InputVoltage,
    SolarVoltage,
    Battery1Voltage,
    Battery2Voltage,
    Battery1Current,
    Battery2Current,
    Power,
    BoxTemperature,
    GeneratorSpeed,
};
inline constexpr std::size_t trendCount = 9;

// The three stacked charts.
enum class TrendChart : std::size_t { Voltages, Currents, TemperatureAndSpeed };
inline constexpr std::size_t trendChartCount = 3;

struct TrendInfo {
    Trend trend;
    std::string_view label;  // "Batt 1"
    std::string_view unit;   // "V"
    TrendChart chart;
    bool secondAxis;         // on the chart's right-hand axis
    int decimals;            // in the cursor's text
    // Row of the raw values table (and column of the CSV log after the time) it comes
    // from; none for the power, which is computed from the battery outputs.
    std::optional<std::size_t> rawRow;
};

const std::array<TrendInfo, trendCount>& trendInfos();
const TrendInfo& trendInfo(Trend trend);

using TrendValues = std::array<double, trendCount>;

inline double& at(TrendValues& values, Trend trend) { return values[static_cast<std::size_t>(trend)]; }
inline double at(const TrendValues& values, Trend trend) { return values[static_cast<std::size_t>(trend)]; }

// The record's telemetry in the charts' units: each field x its raw table scale, NaN
// for the no-data marker. The power is U1 x I1 + U2 x I2, NaN when one of them is.
TrendValues trendValues(const ConverterRecord& record);

// Fills in the power from the battery voltages and currents.
void computePower(TrendValues& values);

// "12.50 V", "151.5 RPM"; "no data" for NaN.
std::string trendValueText(Trend trend, double value);

}  // namespace qm03
