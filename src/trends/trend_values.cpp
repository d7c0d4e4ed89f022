#include "trends/trend_values.h"

#include <cmath>
#include <limits>

#include "common/text.h"
#include "common/translatable.h"
#include "display/raw_table.h"

namespace qm03 {

namespace {

constexpr double noData = std::numeric_limits<double>::quiet_NaN();

// Rows of the raw values table; the CSV log has the same columns after the time.
const std::array<TrendInfo, trendCount> kInfos{{
    {Trend::InputVoltage, QT_TRANSLATE_NOOP("qm03", "Input"), "V", TrendChart::Voltages, false, 2, 4},
    {Trend::SolarVoltage, QT_TRANSLATE_NOOP("qm03", "Solar"), "V", TrendChart::Voltages, false, 2, 8},
    {Trend::Battery1Voltage, QT_TRANSLATE_NOOP("qm03", "Batt 1"), "V", TrendChart::Voltages, false, 2, 20},
    {Trend::Battery2Voltage, QT_TRANSLATE_NOOP("qm03", "Batt 2"), "V", TrendChart::Voltages, false, 2, 21},
    {Trend::Battery1Current, QT_TRANSLATE_NOOP("qm03", "Batt 1"), "A", TrendChart::Currents, false, 2, 22},
    {Trend::Battery2Current, QT_TRANSLATE_NOOP("qm03", "Batt 2"), "A", TrendChart::Currents, false, 2, 23},
    {Trend::Power, QT_TRANSLATE_NOOP("qm03", "Power"), "W", TrendChart::Currents, true, 0, std::nullopt},
    {Trend::BoxTemperature, QT_TRANSLATE_NOOP("qm03", "Box"), "°C", TrendChart::TemperatureAndSpeed, false, 1, 26},
    {Trend::GeneratorSpeed, QT_TRANSLATE_NOOP("qm03", "Generator"), "RPM", TrendChart::TemperatureAndSpeed, true, 1, 0},
}};

}  // namespace

const std::array<TrendInfo, trendCount>& trendInfos() { return kInfos; }

const TrendInfo& trendInfo(Trend trend) { return kInfos.at(static_cast<std::size_t>(trend)); }

void computePower(TrendValues& values) {
    at(values, Trend::Power) = at(values, Trend::Battery1Voltage) * at(values, Trend::Battery1Current) +
                               at(values, Trend::Battery2Voltage) * at(values, Trend::Battery2Current);
}

TrendValues trendValues(const ConverterRecord& record) {
    TrendValues values{};
    for (const TrendInfo& info : kInfos) {
        if (!info.rawRow) continue;
        const i64 raw = rawRowField(*info.rawRow).read(record);
        at(values, info.trend) = raw == -1 ? noData : static_cast<double>(raw) * rawRowScale(*info.rawRow);
    }
    computePower(values);
    return values;
}

std::string trendValueText(Trend trend, double value) {
    if (std::isnan(value)) return QT_TRANSLATE_NOOP("qm03", "no data");
    const TrendInfo& info = trendInfo(trend);
    const std::string mask = info.decimals > 0 ? "0." + std::string(static_cast<std::size_t>(info.decimals), '0') : "0";
    return formatMask(value, mask) + " " + std::string(info.unit);
}

}  // namespace qm03
