#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/text.h"

namespace qm03 {
namespace {

struct MaskCase {
    const char* name;
    double value;
    const char* mask;
    const char* expected;
};

TEST(FormatMask, Cases) {
    const MaskCase cases[] = {
        {"integer padded", 12.6, "000", "013"},
        {"two decimals", 3.14159, "0.00", "3.14"},
        {"leading zeros", 42, "0000", "0042"},
        {"wider than mask written in full", 12345, "0000", "12345"},
        {"halfway 2.675 rounds up as written", 2.675, "0.00", "2.68"},
        {"halfway 0.125 rounds up as written", 0.125, "0.00", "0.13"},
        {"halfway negative rounds away from zero", -2.675, "0.00", "-2.68"},
        {"carry into integer part", 9.995, "0.00", "10.00"},
        {"carry adds a digit", 999.6, "000", "1000"},
        {"tiny negative keeps sign", -0.001, "0.00", "-0.00"},
        {"no-data temperature", -0.1, "0.00", "-0.10"},
        {"no-data voltage raw table", -0.001, "0.000", "-0.001"},
        {"negative zero has no sign", -0.0, "0.00", "0.00"},
        {"tiny positive power", 0.000002, "000", "000"},
        {"one digit mask", 0, "0", "0"},
        {"rpm", 151, "0", "151"},
        {"one decimal", 150, "0.0", "150.0"},
        {"three decimals", 14.3, "0.000", "14.300"},
        {"scaled value", 12345 * 0.001, "0.000", "12.345"},
        {"scaled halfway", 12345 * 0.001, "0.00", "12.35"},
        {"negative padded", -1, "000", "-001"},
        {"below one, mask 0", 0.4, "0", "0"},
        {"half rounds up, mask 0", 0.5, "0", "1"},
        {"large value", 1e20, "0", "100000000000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatMask(c.value, c.mask), c.expected) << c.name;
}

TEST(FormatMask, NonFiniteValuesDoNotCrash) {
    EXPECT_EQ(formatMask(std::numeric_limits<double>::quiet_NaN(), "0.00"), "NaN");
    EXPECT_EQ(formatMask(std::numeric_limits<double>::infinity(), "0"), "Inf");
    EXPECT_EQ(formatMask(-std::numeric_limits<double>::infinity(), "0"), "-Inf");
}

TEST(DecimalText, Cases) {
    EXPECT_EQ(decimalText(0), "0");
    EXPECT_EQ(decimalText(-1), "-1");
    EXPECT_EQ(decimalText(70536), "70536");
}

TEST(NumericValue, LeadingNumber) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"14400.9", 14400.9}, {"abc", 0}, {"-1", -1}, {"12abc", 12}, {"", 0},
        {"  41", 41}, {"+7", 7}, {"1e3", 1000}, {"1e", 1}, {"2E-1x", 0.2},
        {".5", 0.5}, {"5.", 5}, {"-", 0}, {".", 0}, {"41.5", 41.5}, {"0x10", 0},
        {"\t29", 29}, {"1e999", std::numeric_limits<double>::infinity()}, {"1e-999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(numericValue(c.text), c.expected) << '"' << c.text << '"';
}

TEST(IntegerValue, DropsFractionAndClamps) {
    EXPECT_EQ(integerValue("14400.9"), 14400);
    EXPECT_EQ(integerValue("-1.9"), -1);
    EXPECT_EQ(integerValue("abc"), 0);
    EXPECT_EQ(integerValue("1e300"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(integerValue("-1e300"), std::numeric_limits<std::int64_t>::min());
}

}  // namespace
}  // namespace qm03
