#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

#include "display/status_snapshot.h"
#include "link/requests.h"

namespace qm03 {
namespace {

using V = StatusValue;

struct ValueCase {
    const char* name;
    std::function<void(ConverterRecord&)> set;
    StatusValue label;
    const char* expected;
};

TEST(StatusSnapshot, ValueTexts) {
    const ValueCase cases[] = {
        {"2999 mV: below threshold", [](auto& r) { r.SOU_VBusUL = 2999; }, V::Uin, "0.00"},
        {"3000 mV: at threshold", [](auto& r) { r.SOU_VBusUL = 3000; }, V::Uin, "3.00"},
        {"12340 mV", [](auto& r) { r.SOU_VBusUL = 12340; }, V::Uin, "12.34"},
        {"bus voltage above 16 bits", [](auto& r) { r.SOU_VBusUL = 70536; }, V::Uin, "70.54"},
        {"speed 151.5 truncated", [](auto& r) { r.SOU_FHydroUS = 101; }, V::RPM, "151"},
        {"speed zero", [](auto& r) { r.SOU_FHydroUS = 0; }, V::RPM, "0"},
        {"one output 25 W, three digits", [](auto& r) { r.CHA_VChargeBatt1US = 12500; r.CHA_IChargeBatt1US = 2000; },
         V::Pout, "025"},
        {"both outputs 100 W",
         [](auto& r) {
             r.CHA_VChargeBatt1US = r.CHA_VChargeBatt2US = 12500;
             r.CHA_IChargeBatt1US = r.CHA_IChargeBatt2US = 4000;
         },
         V::Pout, "100"},
        {"box temperature 25.3", [](auto& r) { r.SYS_TBoitierUS = 253; }, V::T, "25.30"},
        {"output voltage 2", [](auto& r) { r.CHA_VChargeBatt2US = 27123; }, V::Uout_2, "27.12"},
        {"output current 1", [](auto& r) { r.CHA_IChargeBatt1US = 1505; }, V::Iout_1, "1.51"},
    };
    for (const auto& c : cases) {
        ConverterRecord r;
        c.set(r);
        EXPECT_EQ(computeStatusSnapshot(r).value(c.label), c.expected) << c.name;
    }
}

TEST(StatusSnapshot, DerivedFieldsWrittenBack) {
    ConverterRecord r;
    r.SOU_VBusUL = 2999;
    r.SOU_FHydroUS = 101;
    r.CHA_VChargeBatt1US = 12500;
    r.CHA_IChargeBatt1US = 2000;
    r.SYS_TBoitierUS = 253;
    r.RPM2 = 77;  // reset on every refresh
    const auto s = computeStatusSnapshot(r);
    EXPECT_EQ(r.U_in, 0.0);
    EXPECT_DOUBLE_EQ(r.U_out_1, 12.5);
    EXPECT_DOUBLE_EQ(r.I_out_1, 2.0);
    EXPECT_DOUBLE_EQ(r.P_out, 25.0);
    EXPECT_DOUBLE_EQ(r.TempQM, 25.3);
    EXPECT_EQ(r.RPM1, 151);
    EXPECT_EQ(r.RPM2, 0);
    // The raw table still shows the bus voltage the label hides.
    EXPECT_EQ(s.rawTable.converted[4], "2.999 [V]");
}

TEST(StatusSnapshot, SpeedOutOfIntegerRangeIsClamped) {
    ConverterRecord r;
    r.SOU_FHydroUS = std::numeric_limits<i64>::max();
    computeStatusSnapshot(r);
    EXPECT_EQ(r.RPM1, std::numeric_limits<i64>::max());
    r.SOU_FHydroUS = std::numeric_limits<i64>::min();
    computeStatusSnapshot(r);
    EXPECT_EQ(r.RPM1, std::numeric_limits<i64>::min());
}

struct FirmwareCase {
    const char* name;
    i64 version;
    const char* protocol;
    const char* expected;
};

TEST(StatusSnapshot, FirmwareText) {
    const FirmwareCase cases[] = {
        {"three digits", 123, "V1", "QM Firmware Version : 1.23 V1"},
        {"one digit taken whole", 5, "V1", "QM Firmware Version : 5.5 V1"},
        {"seven", 7, "V2", "QM Firmware Version : 7.7 V2"},
        {"not read yet", 0, "V2", "QM Firmware Version : 0.0 V2"},
        {"two digits", 42, "V2", "QM Firmware Version : 4.42 V2"},
        {"four digits drop the middle", 1234, "V2", "QM Firmware Version : 1.34 V2"},
        {"negative keeps the rule", -1, "V2", "QM Firmware Version : -.-1 V2"},
        {"most negative", std::numeric_limits<i64>::min(), "V2", "QM Firmware Version : -.08 V2"},
    };
    for (const auto& c : cases) EXPECT_EQ(firmwareText(c.version, c.protocol), c.expected) << c.name;
}

TEST(StatusSnapshot, SerialText) {
    EXPECT_EQ(serialText(42), "Serial number : QM-03-0042");
    EXPECT_EQ(serialText(65535), "Serial number : QM-03-65535");
    EXPECT_EQ(serialText(0), "Serial number : QM-03-0000");
}

TEST(StatusSnapshot, StartValues) {
    ConverterRecord r;
    const auto s = computeStatusSnapshot(r);
    const std::array<std::string, statusValueCount> expected{"0.00", "0.00", "0.00", "0.00",
                                                             "0.00", "000",  "0.00", "0"};
    EXPECT_EQ(s.values, expected);
    EXPECT_EQ(s.firmware, "QM Firmware Version : 0.0 V2");
    EXPECT_EQ(s.serial, "Serial number : QM-03-0000");
    for (const auto& indicator : s.indicators) {
        EXPECT_EQ(indicator.text, "");
        EXPECT_FALSE(indicator.lampShown);
    }
    // Nothing is kept between refreshes: an unchanged record gives the same snapshot.
    EXPECT_EQ(computeStatusSnapshot(r), s);
}

TEST(StatusSnapshot, NoDataMarker) {
    ConverterRecord r;
    r.SYS_Version = 123;
    r.SYS_NoEnsembleUS = 42;
    r.ProtocoleVersion = "V1";
    stopDataConverter(r);
    const auto s = computeStatusSnapshot(r);

    const std::array<std::string, statusValueCount> expected{"0.00",  "-0.00", "-0.00", "-0.00",
                                                             "-0.00", "000",   "-0.10", "0"};
    EXPECT_EQ(s.values, expected);
    EXPECT_EQ(r.RPM1, -1);
    EXPECT_EQ(s.firmware, "QM Firmware Version : 1.23 V1");
    EXPECT_EQ(s.serial, "Serial number : QM-03-0042");

    for (std::size_t row = 0; row < rawRowCount; ++row) EXPECT_EQ(s.rawTable.raw[row], "-1") << "row " << row;
    EXPECT_EQ(s.rawTable.converted[0], "-1.5 [RPM]");
    EXPECT_EQ(s.rawTable.converted[4], "-0.001 [V]");

    const std::array<Rgb, indicatorCount> colours{lampColour::red,   lampColour::amber, lampColour::amber,
                                                  lampColour::red,   lampColour::amber, lampColour::red,
                                                  lampColour::red};
    for (std::size_t i = 0; i < indicatorCount; ++i) {
        EXPECT_TRUE(s.indicators[i].lampShown) << i;
        EXPECT_EQ(s.indicators[i].colour, colours[i]) << i;
    }
    EXPECT_EQ(s.indicators[4].text, "VOLTAGE LIMITER DEFAULT ;OVER TEMPERATURE ;HYDROGENERATOR DEFAULT ;");
}

}  // namespace
}  // namespace qm03
