#include "display/indicators.h"

#include <string_view>

namespace qm03 {

namespace {

struct IndicatorRow {
    std::size_t indicator;
    std::size_t byte;  // 0 to 5: fault byte; alarmLedByte: the alarm-LED byte
    int bit;
    std::string_view text;
    Rgb colour;
};

constexpr std::size_t alarmLedByte = 6;

using lampColour::amber;
using lampColour::blue;
using lampColour::green;
using lampColour::red;

// Within an indicator the rows stay in test order: the last applying row sets the colour.
constexpr IndicatorRow indicatorRows[] = {
    {0, 0, 0, "INTERNAL SHORT ;", amber},
    {0, 0, 1, "OUTPUT DIODE DEFAULT ;", amber},
    {0, 0, 2, "BRAKE DEFAULT ;", amber},
    {0, 0, 4, "PP DEFAULT ;", red},
    {0, 0, 5, "OVERPOWER", red},
    {1, 1, 0, "SETTINGS CONSISTENCY ;", amber},
    {1, 1, 1, "SETTINGS INTEGRITY", amber},
    {2, 2, 0, "WARNING CALIB ;", amber},
    {2, 2, 1, "CALIBRATION", amber},
    {3, 3, 0, "CHARGE TO MIN ;", amber},
    {3, 3, 2, "NO BATT#1 ;", amber},
    {3, 3, 3, "NO BATT#2 ;", amber},
    {3, 3, 4, "BATT SHORTED ;", red},
    {3, 3, 5, "BATT DEFECTIVE ;", red},
    {3, 3, 6, "BATT VOLTAGE MISMATCH", red},
    {4, 4, 0, "VOLTAGE LIMITER DEFAULT ;", amber},
    {4, 4, 1, "OVER TEMPERATURE ;", red},
    {4, 4, 2, "HYDROGENERATOR DEFAULT ;", amber},
    {5, 5, 0, "HYDRO HIGH ;", amber},
    {5, 5, 1, "HYDRO LOW ;", amber},
    {5, 5, 2, "NO INPUT;", amber},
    {5, 5, 3, "NO SOURCE ;", amber},
    {5, 5, 4, "OVERPOWER ", red},
    {infoIndicator, alarmLedByte, 0, "ABS volt. reached; ", green},
    {infoIndicator, alarmLedByte, 1, "FLOAT volt. reached; ", green},
    {infoIndicator, alarmLedByte, 2, "BRAKE ok; ", blue},
    {infoIndicator, alarmLedByte, 3, "Overheat; ", red},
    {infoIndicator, alarmLedByte, 4, "Generator pb; ", red},
    {infoIndicator, alarmLedByte, 5, "clamping voltage (ecreteur) ", red},
    {infoIndicator, alarmLedByte, 6, "default; ", red},
    {infoIndicator, alarmLedByte, 7, "BRAKE impossible; ", red},
};

}  // namespace

std::array<IndicatorState, indicatorCount> computeIndicators(const std::array<std::int64_t, 6>& faultBytes,
                                                             std::int64_t alarmLed) {
    std::array<IndicatorState, indicatorCount> states{};
    for (const IndicatorRow& row : indicatorRows) {
        const std::int64_t byte = row.byte == alarmLedByte ? alarmLed : faultBytes[row.byte];
        // Unsigned so that the marker -1 reads as all bits set.
        if (((static_cast<std::uint64_t>(byte) >> row.bit) & 1U) == 0) continue;
        IndicatorState& state = states[row.indicator];
        state.text += row.text;
        state.lampShown = true;
        state.colour = row.colour;
    }
    return states;
}

}  // namespace qm03
