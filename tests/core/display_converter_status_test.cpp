/*
 * Checks converterStatus, which turns a raw ConverterRecord into scaled optional quantities,
 * active fault and state bits, and identity fields, and checks three ways a status is shown:
 * identity texts, a JSON line and a text line. Each case starts from a default record, changes a
 * few fields through a setter and compares the whole expected ConverterStatus. The no-data marker
 * set by stopDataConverter turns quantities into none and clears telemetryLive. runningWithFaults
 * and noData build the two statuses that the JSON and text tests print. The PrintTo overload makes
 * gtest show a failing status field by field.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "display/converter_status.h"
#include "link/requests.h"

namespace qm03 {

// Failures show the fields rather than the bytes.
static void PrintTo(const ConverterStatus& s, std::ostream* os) {
    // gtest finds PrintTo by argument-dependent lookup because it sits in the namespace of
    // ConverterStatus. The lambda prints an optional field as its value, or as none when empty, so
    // a missing quantity is told apart from zero.
    const auto value = [os](const char* name, const auto& v) {
        *os << name << '=';
        if (v) {
            *os << *v;
        } else {
            *os << "none";
        }
        *os << ' ';
    };
    // Seventeen significant digits print a double in full, so two powers that differ only in the
    // last bit still print differently.
    os->precision(17);
    value("in", s.inputVoltage);
    value("u1", s.output1Voltage);
    value("i1", s.output1Current);
    value("u2", s.output2Voltage);
    value("i2", s.output2Current);
    value("p", s.power);
    value("t", s.boxTemperature);
    value("rpm", s.generatorSpeed);
    value("panel", s.panelVoltage);
    *os << "live=" << s.telemetryLive << " bits=[";
    for (const ActiveBit& bit : s.bits) {
        *os << bit.name << '/' << static_cast<int>(bit.severity) << "/\"" << bit.text << "\" ";
    }
    *os << "] ";
    value("serial", s.serialNumber);
    value("firmware", s.firmwareVersion);
    *os << "protocol=" << s.protocolVersion;
}

namespace {

// Shorthands that keep the expected ActiveBit lists and optional fields short.
constexpr auto none = std::nullopt;
constexpr auto alarm = BitSeverity::Alarm;
constexpr auto warning = BitSeverity::Warning;
constexpr auto state = BitSeverity::State;

// A converter charging both batteries from the generator.
void running(ConverterRecord& r) {
    // In the expected status, millivolts and milliamps are divided by 1000, the box temperature by
    // 10 (253 is 25.3), and the speed field is multiplied by 1.5 and truncated (101 gives 151).
    // Power is the sum over both outputs: 12.5 × 2.0 + 27.123 × 1.505 = 65.820115.
    r.SOU_VBusUL = 24000;
    r.CHA_VChargeBatt1US = 12500;
    r.CHA_IChargeBatt1US = 2000;
    r.CHA_VChargeBatt2US = 27123;
    r.CHA_IChargeBatt2US = 1505;
    r.SYS_TBoitierUS = 253;
    r.SOU_FHydroUS = 101;
    r.SOU_VPanneauUL = 18200;
}

struct StatusCase {
    const char* name;
    // set changes the default record before the conversion; serialKnown and firmwareKnown decide
    // whether the identity numbers are reported at all.
    std::function<void(ConverterRecord&)> set;
    bool serialKnown;
    bool firmwareKnown;
    ConverterStatus expected;
};

TEST(ConverterStatus, FromRecord) {
    // A default record converts to zeros, with telemetry live and protocol V2. The bus voltage
    // reads 0 below 3000 mV and its real value from 3000 up, and a negative speed field gives 0.
    const StatusCase cases[] = {
        {"start values", [](auto&) {}, false, false,
         {.inputVoltage = 0.0, .output1Voltage = 0.0, .output1Current = 0.0, .output2Voltage = 0.0,
          .output2Current = 0.0, .power = 0.0, .boxTemperature = 0.0, .generatorSpeed = 0.0, .panelVoltage = 0.0,
          .telemetryLive = true, .bits = {}, .serialNumber = none, .firmwareVersion = none, .protocolVersion = "V2"}},
        {"running", running, false, false,
         {.inputVoltage = 24.0, .output1Voltage = 12.5, .output1Current = 2.0, .output2Voltage = 27.123,
          .output2Current = 1.505, .power = 65.820115, .boxTemperature = 25.3, .generatorSpeed = 151.0,
          .panelVoltage = 18.2, .telemetryLive = true, .bits = {}, .serialNumber = none, .firmwareVersion = none,
          .protocolVersion = "V2"}},
        {"bus 2999 mV counts as off, speed 1.5 truncated",
         [](auto& r) { r.SOU_VBusUL = 2999; r.SOU_FHydroUS = 1; }, false, false,
         {.inputVoltage = 0.0, .output1Voltage = 0.0, .output1Current = 0.0, .output2Voltage = 0.0,
          .output2Current = 0.0, .power = 0.0, .boxTemperature = 0.0, .generatorSpeed = 1.0, .panelVoltage = 0.0,
          .telemetryLive = true, .bits = {}, .serialNumber = none, .firmwareVersion = none, .protocolVersion = "V2"}},
        {"bus 3000 mV, a negative speed field gives 0",
         [](auto& r) { r.SOU_VBusUL = 3000; r.SOU_FHydroUS = -2; }, false, false,
         {.inputVoltage = 3.0, .output1Voltage = 0.0, .output1Current = 0.0, .output2Voltage = 0.0,
          .output2Current = 0.0, .power = 0.0, .boxTemperature = 0.0, .generatorSpeed = 0.0, .panelVoltage = 0.0,
          .telemetryLive = true, .bits = {}, .serialNumber = none, .firmwareVersion = none, .protocolVersion = "V2"}},
        {"12345 exact in every scaled field",
         [](auto& r) {
             // 12345 in each scaled field gives 12.345 per volt or amp, 1234.5 °C for the box, and
             // a power of 2 × 12.345 × 12.345 = 304.79805.
             r.SOU_VBusUL = r.SOU_VPanneauUL = 12345;
             r.CHA_VChargeBatt1US = r.CHA_IChargeBatt1US = r.CHA_VChargeBatt2US = r.CHA_IChargeBatt2US = 12345;
             r.SYS_TBoitierUS = 12345;
         },
         false, false,
         {.inputVoltage = 12.345, .output1Voltage = 12.345, .output1Current = 12.345, .output2Voltage = 12.345,
          .output2Current = 12.345, .power = 304.79805, .boxTemperature = 1234.5, .generatorSpeed = 0.0,
          .panelVoltage = 12.345, .telemetryLive = true, .bits = {}, .serialNumber = none, .firmwareVersion = none,
          .protocolVersion = "V2"}},
        {"no-data marker everywhere, identity known",
         [](auto& r) {
             r.SYS_NoEnsembleUS = 42;
             r.SYS_Version = 123;
             r.ProtocoleVersion = "V1";
             // The expected status still carries serial 42, firmware 123 and protocol V1 after the
             // marker, while every quantity is none. A marker in a single current makes that
             // current and the power none, and a marker in any field, even one that no quantity
             // reads, clears telemetryLive.
             stopDataConverter(r);
         },
         true, true,
         {.inputVoltage = none, .output1Voltage = none, .output1Current = none, .output2Voltage = none,
          .output2Current = none, .power = none, .boxTemperature = none, .generatorSpeed = none,
          .panelVoltage = none, .telemetryLive = false, .bits = {}, .serialNumber = 42, .firmwareVersion = 123,
          .protocolVersion = "V1"}},
        {"one current without data: that current and the power",
         [](auto& r) { running(r); r.CHA_IChargeBatt2US = -1; }, false, false,
         {.inputVoltage = 24.0, .output1Voltage = 12.5, .output1Current = 2.0, .output2Voltage = 27.123,
          .output2Current = none, .power = none, .boxTemperature = 25.3, .generatorSpeed = 151.0,
          .panelVoltage = 18.2, .telemetryLive = false, .bits = {}, .serialNumber = none, .firmwareVersion = none,
          .protocolVersion = "V2"}},
        {"a field no quantity reads still ends live",
         [](auto& r) { running(r); r.SYS_Calib14US = -1; }, false, false,
         {.inputVoltage = 24.0, .output1Voltage = 12.5, .output1Current = 2.0, .output2Voltage = 27.123,
          .output2Current = 1.505, .power = 65.820115, .boxTemperature = 25.3, .generatorSpeed = 151.0,
          .panelVoltage = 18.2, .telemetryLive = false, .bits = {}, .serialNumber = none, .firmwareVersion = none,
          .protocolVersion = "V2"}},
        {"faults in table order, unlisted bits ignored, serial known as 0",
         [](auto& r) {
             r.DEF_DefautUC[0] = 0xC8;  // bits 3, 6, 7: not listed
             // 0x30 in byte 3 gives bits 4 and 5, 0x06 in byte 4 gives bits 1 and 2, and 0x05 in
             // the alarm-LED byte gives bits 0 and 2. The expected bits follow the table order,
             // not severity. The serial is known as 0 because its field keeps its default.
             r.DEF_DefautUC[3] = 0x30;
             r.DEF_DefautUC[4] = 0x06;
             r.DEF_DefautAlarmeLedUC = 0x05;
         },
         true, false,
         {.inputVoltage = 0.0, .output1Voltage = 0.0, .output1Current = 0.0, .output2Voltage = 0.0,
          .output2Current = 0.0, .power = 0.0, .boxTemperature = 0.0, .generatorSpeed = 0.0, .panelVoltage = 0.0,
          .telemetryLive = true,
          .bits = {{"batt_shorted", alarm, "BATT SHORTED"},
                   {"batt_defective", alarm, "BATT DEFECTIVE"},
                   {"over_temperature", alarm, "OVER TEMPERATURE"},
                   {"hydrogenerator_fault", warning, "HYDROGENERATOR DEFAULT"},
                   {"abs_voltage_reached", state, "ABS volt. reached"},
                   {"brake_ok", state, "BRAKE ok"}},
          .serialNumber = 0, .firmwareVersion = none, .protocolVersion = "V2"}},
        {"texts lose trailing blanks and semicolons, firmware known",
         [](auto& r) {
             // The serial stays none despite this 42 because serialKnown is false, while firmware
             // 123 is reported.
             r.SYS_NoEnsembleUS = 42;
             r.SYS_Version = 123;
             // Texts drop trailing blanks and semicolons: "NO INPUT;" becomes NO INPUT, and
             // "OVERPOWER " and "default; " lose their endings, so two rows with different names
             // share the text OVERPOWER.
             r.DEF_DefautUC[0] = 0x20;
             r.DEF_DefautUC[5] = 0x14;
             r.DEF_DefautAlarmeLedUC = 0x60;
         },
         false, true,
         {.inputVoltage = 0.0, .output1Voltage = 0.0, .output1Current = 0.0, .output2Voltage = 0.0,
          .output2Current = 0.0, .power = 0.0, .boxTemperature = 0.0, .generatorSpeed = 0.0, .panelVoltage = 0.0,
          .telemetryLive = true,
          .bits = {{"overpower", alarm, "OVERPOWER"},
                   {"no_input", warning, "NO INPUT"},
                   {"source_overpower", alarm, "OVERPOWER"},
                   {"clamping_voltage", alarm, "clamping voltage (ecreteur)"},
                   {"general_fault", alarm, "default"}},
          .serialNumber = none, .firmwareVersion = 123, .protocolVersion = "V2"}},
        {"a byte holding the marker reports nothing, the others still do",
         [](auto& r) {
             // -1 in a fault byte reports none of its bits, while byte 1 still reports bit 1. A
             // marker in either byte also clears telemetryLive.
             r.DEF_DefautUC[0] = -1;
             r.DEF_DefautUC[1] = 0x02;
             r.DEF_DefautAlarmeLedUC = -1;
         },
         false, false,
         {.inputVoltage = 0.0, .output1Voltage = 0.0, .output1Current = 0.0, .output2Voltage = 0.0,
          .output2Current = 0.0, .power = 0.0, .boxTemperature = 0.0, .generatorSpeed = 0.0, .panelVoltage = 0.0,
          .telemetryLive = false, .bits = {{"settings_integrity", warning, "SETTINGS INTEGRITY"}},
          .serialNumber = none, .firmwareVersion = none, .protocolVersion = "V2"}},
    };
    for (const auto& c : cases) {
        ConverterRecord r;
        c.set(r);
        // Each case builds a fresh default record, so fields set by one case never reach the next.
        EXPECT_EQ(converterStatus(r, c.serialKnown, c.firmwareKnown), c.expected) << c.name;
    }
}

TEST(ConverterStatus, IdentityTexts) {
    // The serial is zero-padded to four digits and grows past them, as 65535 shows.
    const std::pair<i64, const char*> serials[] = {{42, "QM-03-0042"}, {0, "QM-03-0000"}, {65535, "QM-03-65535"}};
    for (const auto& [number, text] : serials) EXPECT_EQ(serialNumberText(number), text) << number;

    // The expected texts pair the leading decimal digit with the value modulo 100: 1234 gives 1
    // and 34, 42 gives 4 and 42, and 7 gives 7 and 7.
    const std::pair<i64, const char*> versions[] = {
        {123, "1.23"}, {7, "7.7"}, {0, "0.0"}, {42, "4.42"}, {1234, "1.34"}};
    for (const auto& [version, text] : versions) EXPECT_EQ(firmwareVersionText(version), text) << version;
}

ConverterStatus runningWithFaults() {
    ConverterRecord r;
    running(r);
    r.SYS_NoEnsembleUS = 42;
    r.SYS_Version = 123;
    // 0x10 in byte 3 is batt_shorted, 0x03 in byte 4 is voltage_limiter_fault and
    // over_temperature, and 0x05 in the alarm-LED byte is abs_voltage_reached and brake_ok: two
    // alarms, one warning and two states.
    r.DEF_DefautUC[3] = 0x10;
    r.DEF_DefautUC[4] = 0x03;
    r.DEF_DefautAlarmeLedUC = 0x05;
    return converterStatus(r, true, true);
}

ConverterStatus noData() {
    ConverterRecord r;
    stopDataConverter(r);
    return converterStatus(r, false, false);
}

TEST(ConverterStatus, Json) {
    // Keys come in a fixed order: identity, then quantities, then bit names split by severity into
    // alarms, warnings and states. Numbers carry at most three decimals with trailing zeros
    // dropped, so 65.820115 prints as 65.82 and 24.0 as 24.
    EXPECT_EQ(statusJson(runningWithFaults()),
              R"({"serial":"QM-03-0042","firmware":"1.23","protocol":"V2","live":true,)"
              R"("input_voltage":24,"output1_voltage":12.5,"output1_current":2,"output2_voltage":27.123,)"
              R"("output2_current":1.505,"power":65.82,"box_temperature":25.3,"generator_speed":151,)"
              R"("panel_voltage":18.2,"alarms":["batt_shorted","over_temperature"],)"
              R"("warnings":["voltage_limiter_fault"],"states":["abs_voltage_reached","brake_ok"]})");

    // Without data, each quantity and each unknown identity field is JSON null, and the three bit
    // lists are empty arrays.
    EXPECT_EQ(statusJson(noData()),
              R"({"serial":null,"firmware":null,"protocol":"V2","live":false,)"
              R"("input_voltage":null,"output1_voltage":null,"output1_current":null,"output2_voltage":null,)"
              R"("output2_current":null,"power":null,"box_temperature":null,"generator_speed":null,)"
              R"("panel_voltage":null,"alarms":[],"warnings":[],"states":[]})");
    // With several converters each line says its port first.
    EXPECT_EQ(statusJson(noData(), "/dev/serial/by-id/usb-\"x\""),
              R"({"port":"/dev/serial/by-id/usb-\"x\"","serial":null,"firmware":null,"protocol":"V2","live":false,)"
              R"("input_voltage":null,"output1_voltage":null,"output1_current":null,"output2_voltage":null,)"
              R"("output2_current":null,"power":null,"box_temperature":null,"generator_speed":null,)"
              R"("panel_voltage":null,"alarms":[],"warnings":[],"states":[]})");

    // Halfway values round away from zero, a tiny negative writes no "-0", strings are escaped.
    const ConverterStatus odd{.inputVoltage = 0.0005, .output1Voltage = -0.0001, .output1Current = 1234.5675,
                              .output2Voltage = 100000.0, .output2Current = 0.0, .power = 2.675,
                              .boxTemperature = 25.25, .generatorSpeed = 98302.0, .panelVoltage = 12.3449,
                              .telemetryLive = true, .bits = {{"a\"b\\c\x01\n", state, "x"}},
                              .serialNumber = 65535, .firmwareVersion = 7, .protocolVersion = "V\t2"};
    EXPECT_EQ(statusJson(odd),
              R"({"serial":"QM-03-65535","firmware":"7.7","protocol":"V\u00092","live":true,)"
              R"("input_voltage":0.001,"output1_voltage":0,"output1_current":1234.568,"output2_voltage":100000,)"
              R"("output2_current":0,"power":2.675,"box_temperature":25.3,"generator_speed":98302,)"
              R"("panel_voltage":12.345,"alarms":[],"warnings":[],"states":["a\"b\\c\u0001\u000a"]})");
}

TEST(ConverterStatus, Text) {
    // Voltages, currents and the box temperature show two decimals, power shows three zero-padded
    // whole digits (65.82 gives 066), and speed shows a whole number. Faults join alarm and
    // warning texts in table order with commas, and the states part appears only when a state bit
    // is set.
    EXPECT_EQ(statusText(runningWithFaults()),
              "input 24.00 V  out1 12.50 V 2.00 A  out2 27.12 V 1.51 A  power 066 W  box 25.30 °C  "
              "generator 151 rpm  panel 18.20 V  faults: BATT SHORTED, VOLTAGE LIMITER DEFAULT, OVER TEMPERATURE  "
              "states: ABS volt. reached, BRAKE ok");

    // Missing quantities show --, and with no bits the line ends at faults: none.
    EXPECT_EQ(statusText(noData()),
              "input -- V  out1 -- V -- A  out2 -- V -- A  power -- W  box -- °C  generator -- rpm  panel -- V  "
              "faults: none");

    ConverterRecord braking;
    braking.DEF_DefautAlarmeLedUC = 0x04;
    // 0x04 sets only brake_ok, a state bit, so faults read none and the states part still follows.
    EXPECT_EQ(statusText(converterStatus(braking, false, false)),
              "input 0.00 V  out1 0.00 V 0.00 A  out2 0.00 V 0.00 A  power 000 W  box 0.00 °C  generator 0 rpm  "
              "panel 0.00 V  faults: none  states: BRAKE ok");
}

}  // namespace
}  // namespace qm03
