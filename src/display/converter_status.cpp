#include "display/converter_status.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "common/json_text.h"
#include "common/text.h"
#include "link/frame_layouts.h"

namespace qm03 {

namespace {

constexpr i64 noData = -1;

double asDouble(i64 value) { return static_cast<double>(value); }

// Dividing keeps whole units exact: 12345 mV gives 12.345, where x 0.001 would not.
std::optional<double> scaled(i64 raw, double divisor) {
    if (raw == noData) return std::nullopt;
    return asDouble(raw) / divisor;
}

std::optional<double> inputVoltage(i64 busMillivolts) {
    if (busMillivolts == noData) return std::nullopt;
    // Below 3 V the bus counts as off, as on the Status page.
    return busMillivolts < 3000 ? 0.0 : asDouble(busMillivolts) / 1000.0;
}

std::optional<double> power(const ConverterRecord& r) {
    const i64 fields[] = {r.CHA_VChargeBatt1US, r.CHA_IChargeBatt1US, r.CHA_VChargeBatt2US, r.CHA_IChargeBatt2US};
    if (std::ranges::find(fields, noData) != std::end(fields)) return std::nullopt;
    // mV x mA products of the frames' 16-bit values are exact in a double; one rounding at the end.
    return (asDouble(r.CHA_VChargeBatt1US) * asDouble(r.CHA_IChargeBatt1US) +
            asDouble(r.CHA_VChargeBatt2US) * asDouble(r.CHA_IChargeBatt2US)) /
           1e6;
}

std::optional<double> generatorSpeed(i64 hydro) {
    if (hydro == noData) return std::nullopt;
    return std::max(0.0, std::trunc(asDouble(hydro) * 1.5));
}

std::vector<ActiveBit> activeBits(const ConverterRecord& r) {
    std::vector<ActiveBit> bits;
    for (const IndicatorBit& b : indicatorBits()) {
        const i64 byte = b.byte == alarmLedByte ? r.DEF_DefautAlarmeLedUC : r.DEF_DefautUC[b.byte];
        // The marker sets every bit: it means no data, not every fault.
        if (byte == noData || ((static_cast<std::uint64_t>(byte) >> b.bit) & 1U) == 0) continue;
        const std::string_view text = b.text.substr(0, b.text.find_last_not_of(" ;") + 1);
        bits.push_back({std::string(b.name), b.severity, std::string(text)});
    }
    return bits;
}

void appendJsonString(std::string& out, std::string_view text) { out += json::quoted(text); }

void appendJsonNumber(std::string& out, const std::optional<double>& value, std::string_view resolution) {
    out += value ? json::number(*value, resolution) : "null";
}

struct JsonQuantity {
    std::string_view key;
    std::optional<double> ConverterStatus::*value;
    std::string_view resolution;  // a formatMask mask
};

constexpr JsonQuantity jsonQuantities[] = {
    {"input_voltage", &ConverterStatus::inputVoltage, "0.000"},
    {"output1_voltage", &ConverterStatus::output1Voltage, "0.000"},
    {"output1_current", &ConverterStatus::output1Current, "0.000"},
    {"output2_voltage", &ConverterStatus::output2Voltage, "0.000"},
    {"output2_current", &ConverterStatus::output2Current, "0.000"},
    {"power", &ConverterStatus::power, "0.000"},
    {"box_temperature", &ConverterStatus::boxTemperature, "0.0"},
    {"generator_speed", &ConverterStatus::generatorSpeed, "0"},
    {"panel_voltage", &ConverterStatus::panelVoltage, "0.000"},
};

// The lamp texts of the state bits, or of the fault bits, joined by ", ".
std::string joinedTexts(const std::vector<ActiveBit>& bits, bool states) {
    std::string text;
    for (const ActiveBit& bit : bits) {
        if ((bit.severity == BitSeverity::State) != states) continue;
        if (!text.empty()) text += ", ";
        text += bit.text;
    }
    return text;
}

}  // namespace

ConverterStatus converterStatus(const ConverterRecord& r, bool serialKnown, bool firmwareKnown) {
    ConverterStatus s;
    s.inputVoltage = inputVoltage(r.SOU_VBusUL);
    s.output1Voltage = scaled(r.CHA_VChargeBatt1US, 1000.0);
    s.output1Current = scaled(r.CHA_IChargeBatt1US, 1000.0);
    s.output2Voltage = scaled(r.CHA_VChargeBatt2US, 1000.0);
    s.output2Current = scaled(r.CHA_IChargeBatt2US, 1000.0);
    s.power = power(r);
    s.boxTemperature = scaled(r.SYS_TBoitierUS, 10.0);
    s.generatorSpeed = generatorSpeed(r.SOU_FHydroUS);
    s.panelVoltage = scaled(r.SOU_VPanneauUL, 1000.0);
    s.telemetryLive = std::ranges::none_of(telemetryFields(), [&r](const FieldRef& f) { return f.read(r) == noData; });
    s.bits = activeBits(r);
    if (serialKnown) s.serialNumber = r.SYS_NoEnsembleUS;
    if (firmwareKnown) s.firmwareVersion = r.SYS_Version;
    s.protocolVersion = r.ProtocoleVersion;
    return s;
}

std::string serialNumberText(i64 serialNumber) {
    return "QM-03-" + formatMask(asDouble(serialNumber), "0000");
}

std::string firmwareVersionText(i64 version) {
    const std::string digits = decimalText(version);
    // A one-character text stands for its own last two characters.
    const std::string lastTwo = digits.size() < 2 ? digits : digits.substr(digits.size() - 2);
    return digits.substr(0, 1) + "." + lastTwo;
}

std::string statusJson(const ConverterStatus& s, std::string_view port) {
    std::string out = "{";
    const auto key = [&out](std::string_view name) {
        if (out.size() > 1) out += ',';
        appendJsonString(out, name);
        out += ':';
    };
    const auto textOrNull = [&out](const std::optional<i64>& value, std::string (*text)(i64)) {
        if (value) {
            appendJsonString(out, text(*value));
        } else {
            out += "null";
        }
    };
    const auto names = [&out, &s](BitSeverity severity) {
        out += '[';
        bool first = true;
        for (const ActiveBit& bit : s.bits) {
            if (bit.severity != severity) continue;
            if (!first) out += ',';
            first = false;
            appendJsonString(out, bit.name);
        }
        out += ']';
    };

    if (!port.empty()) {
        key("port");
        appendJsonString(out, port);
    }
    key("serial");
    textOrNull(s.serialNumber, serialNumberText);
    key("firmware");
    textOrNull(s.firmwareVersion, firmwareVersionText);
    key("protocol");
    appendJsonString(out, s.protocolVersion);
    key("live");
    out += s.telemetryLive ? "true" : "false";
    for (const JsonQuantity& q : jsonQuantities) {
        key(q.key);
        appendJsonNumber(out, s.*q.value, q.resolution);
    }
    key("alarms");
    names(BitSeverity::Alarm);
    key("warnings");
    names(BitSeverity::Warning);
    key("states");
    names(BitSeverity::State);
    out += '}';
    return out;
}

std::string statusText(const ConverterStatus& s) {
    const auto shown = [](const std::optional<double>& value, std::string_view mask) {
        return value ? formatMask(*value, mask) : std::string("--");
    };
    std::string line = "input " + shown(s.inputVoltage, "0.00") + " V";
    line += "  out1 " + shown(s.output1Voltage, "0.00") + " V " + shown(s.output1Current, "0.00") + " A";
    line += "  out2 " + shown(s.output2Voltage, "0.00") + " V " + shown(s.output2Current, "0.00") + " A";
    line += "  power " + shown(s.power, "000") + " W";
    line += "  box " + shown(s.boxTemperature, "0.00") + " °C";
    line += "  generator " + shown(s.generatorSpeed, "0") + " rpm";
    line += "  panel " + shown(s.panelVoltage, "0.00") + " V";

    const std::string faults = joinedTexts(s.bits, false);
    line += "  faults: " + (faults.empty() ? std::string("none") : faults);
    const std::string states = joinedTexts(s.bits, true);
    if (!states.empty()) line += "  states: " + states;
    return line;
}

}  // namespace qm03
