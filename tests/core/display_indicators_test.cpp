/*
 * Pins the indicator table and computeIndicators, which turns six fault bytes plus the alarm-LED
 * byte into one lamp state per indicator. kEveryListedBit restates every row. The tests check the
 * rows, the names, each bit alone, single bytes with several bits, all zeros, and the no-data
 * marker -1 in every byte. A lit indicator joins the texts of its set listed bits in bit order and
 * takes the colour of the highest of them. Bits without a row leave it dark.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "display/indicators.h"

namespace qm03 {
namespace {

// Shorthands for the lamp colours that the expected states use.
constexpr Rgb amber = lampColour::amber;
constexpr Rgb red = lampColour::red;
constexpr Rgb blue = lampColour::blue;

// An unlit indicator has no text, is off and is red. Every indicator a case does not touch must
// equal this exactly, colour included.
const IndicatorState dark{"", false, red};

constexpr Rgb green = lampColour::green;

// Every listed bit of every indicator, in table order.
const IndicatorBit kEveryListedBit[] = {
    {0, 0, 0, "INTERNAL SHORT ;", amber, "internal_short", BitSeverity::Warning},
    {0, 0, 1, "OUTPUT DIODE DEFAULT ;", amber, "output_diode_fault", BitSeverity::Warning},
    {0, 0, 2, "BRAKE DEFAULT ;", amber, "brake_fault", BitSeverity::Warning},
    {0, 0, 4, "PP DEFAULT ;", red, "pp_fault", BitSeverity::Alarm},
    {0, 0, 5, "OVERPOWER", red, "overpower", BitSeverity::Alarm},
    {1, 1, 0, "SETTINGS CONSISTENCY ;", amber, "settings_consistency", BitSeverity::Warning},
    {1, 1, 1, "SETTINGS INTEGRITY", amber, "settings_integrity", BitSeverity::Warning},
    {2, 2, 0, "WARNING CALIB ;", amber, "calibration_warning", BitSeverity::Warning},
    {2, 2, 1, "CALIBRATION", amber, "calibration_fault", BitSeverity::Warning},
    {3, 3, 0, "CHARGE TO MIN ;", amber, "charge_to_min", BitSeverity::Warning},
    {3, 3, 2, "NO BATT#1 ;", amber, "no_batt1", BitSeverity::Warning},
    {3, 3, 3, "NO BATT#2 ;", amber, "no_batt2", BitSeverity::Warning},
    {3, 3, 4, "BATT SHORTED ;", red, "batt_shorted", BitSeverity::Alarm},
    {3, 3, 5, "BATT DEFECTIVE ;", red, "batt_defective", BitSeverity::Alarm},
    {3, 3, 6, "BATT VOLTAGE MISMATCH", red, "batt_voltage_mismatch", BitSeverity::Alarm},
    {4, 4, 0, "VOLTAGE LIMITER DEFAULT ;", amber, "voltage_limiter_fault", BitSeverity::Warning},
    {4, 4, 1, "OVER TEMPERATURE ;", red, "over_temperature", BitSeverity::Alarm},
    {4, 4, 2, "HYDROGENERATOR DEFAULT ;", amber, "hydrogenerator_fault", BitSeverity::Warning},
    {5, 5, 0, "HYDRO HIGH ;", amber, "hydro_high", BitSeverity::Warning},
    {5, 5, 1, "HYDRO LOW ;", amber, "hydro_low", BitSeverity::Warning},
    {5, 5, 2, "NO INPUT;", amber, "no_input", BitSeverity::Warning},
    {5, 5, 3, "NO SOURCE ;", amber, "no_source", BitSeverity::Warning},
    {5, 5, 4, "OVERPOWER ", red, "source_overpower", BitSeverity::Alarm},
    {infoIndicator, alarmLedByte, 0, "ABS volt. reached; ", green, "abs_voltage_reached", BitSeverity::State},
    {infoIndicator, alarmLedByte, 1, "FLOAT volt. reached; ", green, "float_voltage_reached", BitSeverity::State},
    {infoIndicator, alarmLedByte, 2, "BRAKE ok; ", blue, "brake_ok", BitSeverity::State},
    {infoIndicator, alarmLedByte, 3, "Overheat; ", red, "overheat", BitSeverity::Alarm},
    {infoIndicator, alarmLedByte, 4, "Generator pb; ", red, "generator_problem", BitSeverity::Alarm},
    {infoIndicator, alarmLedByte, 5, "clamping voltage (ecreteur) ", red, "clamping_voltage", BitSeverity::Alarm},
    {infoIndicator, alarmLedByte, 6, "default; ", red, "general_fault", BitSeverity::Alarm},
    {infoIndicator, alarmLedByte, 7, "BRAKE impossible; ", red, "brake_impossible", BitSeverity::Alarm},
};

// The names are public, so every row is pinned, severity included.
TEST(Indicators, BitTable) {
    // A size mismatch stops the test before the loop, which indexes both tables with the same i.
    const auto bits = indicatorBits();
    ASSERT_EQ(bits.size(), std::size(kEveryListedBit));
    for (std::size_t i = 0; i < bits.size(); ++i) {
        EXPECT_EQ(bits[i], kEveryListedBit[i]) << "row " << i << ": " << bits[i].name << " \"" << bits[i].text << '"';
    }
}

TEST(Indicators, NamesAreUniqueAndTopicSafe) {
    // Names may hold only lower-case letters, digits and underscores, must not be empty, and must
    // not repeat anywhere in the table.
    const auto topicSafe = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; };
    std::set<std::string_view> seen;
    for (const IndicatorBit& bit : indicatorBits()) {
        EXPECT_FALSE(bit.name.empty());
        EXPECT_TRUE(std::ranges::all_of(bit.name, topicSafe)) << bit.name;
        EXPECT_TRUE(seen.insert(bit.name).second) << "used twice: " << bit.name;
    }
}

// That bit alone lights its own indicator with its text and colour, and no other.
TEST(Indicators, EachListedBitAlone) {
    // 31 rows: the six fault groups list 23 bits between them and the alarm-LED byte lists all 8.
    ASSERT_EQ(std::size(kEveryListedBit), 31u);
    for (const IndicatorBit& c : kEveryListedBit) {
        // The conditional below picks the alarm-LED byte for the info indicator and the fault byte
        // otherwise, then sets only this row's bit. The lit state must carry the row's text
        // exactly, including its trailing " ;".
        std::array<std::int64_t, 6> faults{};
        std::int64_t alarm = 0;
        (c.indicator == infoIndicator ? alarm : faults[c.indicator]) = std::int64_t{1} << c.bit;
        const auto states = computeIndicators(faults, alarm);
        const IndicatorState lit{std::string(c.text), true, c.colour};
        for (std::size_t i = 0; i < indicatorCount; ++i) {
            EXPECT_EQ(states[i], i == c.indicator ? lit : dark)
                << "indicator " << c.indicator << " bit " << c.bit << ": state of indicator " << i;
        }
    }
}

struct OneByteCase {
    const char* name;
    std::size_t indicator;  // the info group reads the alarm-LED byte
    std::int64_t value;
    IndicatorState expected;
};

// Sets one byte, expects its indicator as given and every other one dark.
TEST(Indicators, OneByteAtATime) {
    // 5 is bits 0 and 2, 48 is bits 4 and 5, 0xC8 is bits 3, 6 and 7, and 0xFC is bits 2 to 7.
    // Texts are joined as stored with no separator added. The colour is that of the highest set
    // listed bit, so red bit 1 with amber bit 2 in group 4 ends amber.
    const OneByteCase cases[] = {
        {"group 3 bits 0 and 2: texts joined without separator", 3, 5,
         {"CHARGE TO MIN ;NO BATT#1 ;", true, amber}},
        {"group 3 bit 1 is not listed", 3, 2, dark},
        {"group 3 bits 4 and 5", 3, 48, {"BATT SHORTED ;BATT DEFECTIVE ;", true, red}},
        {"group 0 bit 5 has no ending", 0, 32, {"OVERPOWER", true, red}},
        {"group 0 unlisted bits 3, 6, 7", 0, 0xC8, dark},
        {"group 1 both bits", 1, 3, {"SETTINGS CONSISTENCY ;SETTINGS INTEGRITY", true, amber}},
        {"group 1 unlisted bits 2 to 7", 1, 0xFC, dark},
        {"group 2 both bits", 2, 3, {"WARNING CALIB ;CALIBRATION", true, amber}},
        {"group 4 bit 1 alone is red", 4, 2, {"OVER TEMPERATURE ;", true, red}},
        {"group 4 later amber row overrides red", 4, 6,
         {"OVER TEMPERATURE ;HYDROGENERATOR DEFAULT ;", true, amber}},
        {"group 5 bits 0 to 4", 5, 31,
         {"HYDRO HIGH ;HYDRO LOW ;NO INPUT;NO SOURCE ;OVERPOWER ", true, red}},
        {"info bits 0 and 3", infoIndicator, 9, {"ABS volt. reached; Overheat; ", true, red}},
        {"info bits 0 and 2: blue overrides green", infoIndicator, 5,
         {"ABS volt. reached; BRAKE ok; ", true, blue}},
        {"info all eight bits", infoIndicator, 255,
         {"ABS volt. reached; FLOAT volt. reached; BRAKE ok; Overheat; Generator pb; "
          "clamping voltage (ecreteur) default; BRAKE impossible; ",
          true, red}},
    };
    for (const auto& c : cases) {
        // Every byte starts at zero, so only the case's own indicator can light.
        std::array<std::int64_t, 6> faults{};
        std::int64_t alarm = 0;
        (c.indicator == infoIndicator ? alarm : faults[c.indicator]) = c.value;
        const auto states = computeIndicators(faults, alarm);
        for (std::size_t i = 0; i < indicatorCount; ++i) {
            EXPECT_EQ(states[i], i == c.indicator ? c.expected : dark) << c.name << ", indicator " << i;
        }
    }
}

TEST(Indicators, AllZeroIsDark) {
    // Zero in every byte lights nothing.
    for (const auto& state : computeIndicators({}, 0)) EXPECT_EQ(state, dark);
}

TEST(Indicators, NoDataMarkerLightsEveryRow) {
    // -1 sets every bit, so each indicator lights all its listed rows and takes the colour of its
    // last row: group 4 ends on the amber HYDROGENERATOR row and the info group on the red BRAKE
    // impossible row.
    const std::array<IndicatorState, indicatorCount> expected{{
        {"INTERNAL SHORT ;OUTPUT DIODE DEFAULT ;BRAKE DEFAULT ;PP DEFAULT ;OVERPOWER", true, red},
        {"SETTINGS CONSISTENCY ;SETTINGS INTEGRITY", true, amber},
        {"WARNING CALIB ;CALIBRATION", true, amber},
        {"CHARGE TO MIN ;NO BATT#1 ;NO BATT#2 ;BATT SHORTED ;BATT DEFECTIVE ;BATT VOLTAGE MISMATCH", true, red},
        {"VOLTAGE LIMITER DEFAULT ;OVER TEMPERATURE ;HYDROGENERATOR DEFAULT ;", true, amber},
        {"HYDRO HIGH ;HYDRO LOW ;NO INPUT;NO SOURCE ;OVERPOWER ", true, red},
        {"ABS volt. reached; FLOAT volt. reached; BRAKE ok; Overheat; Generator pb; "
         "clamping voltage (ecreteur) default; BRAKE impossible; ",
         true, red},
    }};
    std::array<std::int64_t, 6> faults;
    // fill is needed because a std::array of integers declared without braces is left
    // uninitialised.
    faults.fill(-1);
    EXPECT_EQ(computeIndicators(faults, -1), expected);
}

}  // namespace
}  // namespace qm03
