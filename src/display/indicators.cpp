#include "display/indicators.h"

#include "common/translatable.h"

namespace qm03 {

namespace {

using lampColour::amber;
using lampColour::blue;
using lampColour::green;
using lampColour::red;

// The severity follows the lamp colour, so the two cannot disagree.
constexpr IndicatorBit bitRow(std::size_t indicator, std::size_t byte, int bit, std::string_view text, Rgb colour,
                              std::string_view name) {
    const BitSeverity severity = colour == red     ? BitSeverity::Alarm
                                 : colour == amber ? BitSeverity::Warning
                                                   : BitSeverity::State;
    return {indicator, byte, bit, text, colour, name, severity};
}

constexpr std::size_t info = infoIndicator;
constexpr std::size_t led = alarmLedByte;

// Within an indicator the rows stay in test order: the last applying row sets the colour.
constexpr IndicatorBit indicatorRows[] = {
    bitRow(0, 0, 0, QT_TRANSLATE_NOOP("qm03", "INTERNAL SHORT ;"), amber, "internal_short"),
    bitRow(0, 0, 1, QT_TRANSLATE_NOOP("qm03", "OUTPUT DIODE DEFAULT ;"), amber, "output_diode_fault"),
    bitRow(0, 0, 2, QT_TRANSLATE_NOOP("qm03", "BRAKE DEFAULT ;"), amber, "brake_fault"),
    bitRow(0, 0, 4, QT_TRANSLATE_NOOP("qm03", "PP DEFAULT ;"), red, "pp_fault"),
    bitRow(0, 0, 5, QT_TRANSLATE_NOOP("qm03", "OVERPOWER"), red, "overpower"),
    bitRow(1, 1, 0, QT_TRANSLATE_NOOP("qm03", "SETTINGS CONSISTENCY ;"), amber, "settings_consistency"),
    bitRow(1, 1, 1, QT_TRANSLATE_NOOP("qm03", "SETTINGS INTEGRITY"), amber, "settings_integrity"),
    bitRow(2, 2, 0, QT_TRANSLATE_NOOP("qm03", "WARNING CALIB ;"), amber, "calibration_warning"),
    bitRow(2, 2, 1, QT_TRANSLATE_NOOP("qm03", "CALIBRATION"), amber, "calibration_fault"),
    bitRow(3, 3, 0, QT_TRANSLATE_NOOP("qm03", "CHARGE TO MIN ;"), amber, "charge_to_min"),
    bitRow(3, 3, 2, QT_TRANSLATE_NOOP("qm03", "NO BATT#1 ;"), amber, "no_batt1"),
    bitRow(3, 3, 3, QT_TRANSLATE_NOOP("qm03", "NO BATT#2 ;"), amber, "no_batt2"),
    bitRow(3, 3, 4, QT_TRANSLATE_NOOP("qm03", "BATT SHORTED ;"), red, "batt_shorted"),
    bitRow(3, 3, 5, QT_TRANSLATE_NOOP("qm03", "BATT DEFECTIVE ;"), red, "batt_defective"),
    bitRow(3, 3, 6, QT_TRANSLATE_NOOP("qm03", "BATT VOLTAGE MISMATCH"), red, "batt_voltage_mismatch"),
    bitRow(4, 4, 0, QT_TRANSLATE_NOOP("qm03", "VOLTAGE LIMITER DEFAULT ;"), amber, "voltage_limiter_fault"),
    bitRow(4, 4, 1, QT_TRANSLATE_NOOP("qm03", "OVER TEMPERATURE ;"), red, "over_temperature"),
    bitRow(4, 4, 2, QT_TRANSLATE_NOOP("qm03", "HYDROGENERATOR DEFAULT ;"), amber, "hydrogenerator_fault"),
    bitRow(5, 5, 0, QT_TRANSLATE_NOOP("qm03", "HYDRO HIGH ;"), amber, "hydro_high"),
    bitRow(5, 5, 1, QT_TRANSLATE_NOOP("qm03", "HYDRO LOW ;"), amber, "hydro_low"),
    bitRow(5, 5, 2, QT_TRANSLATE_NOOP("qm03", "NO INPUT;"), amber, "no_input"),
    bitRow(5, 5, 3, QT_TRANSLATE_NOOP("qm03", "NO SOURCE ;"), amber, "no_source"),
    bitRow(5, 5, 4, QT_TRANSLATE_NOOP("qm03", "OVERPOWER "), red, "source_overpower"),
    bitRow(info, led, 0, QT_TRANSLATE_NOOP("qm03", "ABS volt. reached; "), green, "abs_voltage_reached"),
    bitRow(info, led, 1, QT_TRANSLATE_NOOP("qm03", "FLOAT volt. reached; "), green, "float_voltage_reached"),
    bitRow(info, led, 2, QT_TRANSLATE_NOOP("qm03", "BRAKE ok; "), blue, "brake_ok"),
    bitRow(info, led, 3, QT_TRANSLATE_NOOP("qm03", "Overheat; "), red, "overheat"),
    bitRow(info, led, 4, QT_TRANSLATE_NOOP("qm03", "Generator pb; "), red, "generator_problem"),
    bitRow(info, led, 5, QT_TRANSLATE_NOOP("qm03", "clamping voltage (ecreteur) "), red, "clamping_voltage"),
    bitRow(info, led, 6, QT_TRANSLATE_NOOP("qm03", "default; "), red, "general_fault"),
    bitRow(info, led, 7, QT_TRANSLATE_NOOP("qm03", "BRAKE impossible; "), red, "brake_impossible"),
};

}  // namespace

std::span<const IndicatorBit> indicatorBits() { return indicatorRows; }

std::array<IndicatorState, indicatorCount> computeIndicators(const std::array<std::int64_t, 6>& faultBytes,
                                                             std::int64_t alarmLed) {
    std::array<IndicatorState, indicatorCount> states{};
    for (const IndicatorBit& row : indicatorRows) {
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
