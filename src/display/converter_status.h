// The converter's state as values rather than texts, for users other than the window
// (command line, MQTT, logs): each quantity in SI units or no value, the lit fault and
// info bits by name, and the unit's identity.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/indicators.h"
#include "link/record.h"

namespace qm03 {

struct ActiveBit {
    std::string name;  // IndicatorBit::name
    BitSeverity severity;
    std::string text;  // the lamp text without its trailing blanks and ";"
    friend bool operator==(const ActiveBit&, const ActiveBit&) = default;
};

// A quantity has no value when a field it is computed from holds the no-data marker.
struct ConverterStatus {
    std::optional<double> inputVoltage;    // V
    std::optional<double> output1Voltage;  // V
    std::optional<double> output1Current;  // A
    std::optional<double> output2Voltage;  // V
    std::optional<double> output2Current;  // A
    std::optional<double> power;           // W, both outputs
    std::optional<double> boxTemperature;  // °C
    std::optional<double> generatorSpeed;  // rpm
    std::optional<double> panelVoltage;    // V
    bool telemetryLive = false;            // no telemetry field holds the marker
    std::vector<ActiveBit> bits;           // in indicatorBits() order
    std::optional<i64> serialNumber;       // raw, once read from the unit
    std::optional<i64> firmwareVersion;    // raw, once read from the unit
    std::string protocolVersion;
    friend bool operator==(const ConverterStatus&, const ConverterStatus&) = default;
};

// The record's settings mirror starts at 0, so only the caller knows whether the
// serial number and firmware version were read.
ConverterStatus converterStatus(const ConverterRecord& record, bool serialKnown, bool firmwareKnown);

// "QM-03-0042" for 42; wider numbers in full.
std::string serialNumberText(i64 serialNumber);

// "1.23" for 123: the first digit, then the last two ("7.7" for 7, "1.34" for 1234).
std::string firmwareVersionText(i64 version);

// One line of JSON without a newline; keys in a fixed order, numbers rounded to each
// quantity's resolution, null for no value. A `port` comes first, to tell the lines of
// several converters apart.
std::string statusJson(const ConverterStatus& status, std::string_view port = {});

// One line for a terminal, numbers as the Status page shows them, "--" for no value.
std::string statusText(const ConverterStatus& status);

}  // namespace qm03
