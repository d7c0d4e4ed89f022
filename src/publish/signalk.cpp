/*
 * Builds one Signal K delta per call from the converter's status and two alert states, keeping no
 * state of its own. A table of entries, each with a getter, a path and a rounding mask, gives both
 * the list of paths and the live values. Notifications come from comparing the previous and
 * current fault lists by name, and the silent notification comes only when the link enters or
 * leaves Silent. The caller keeps the previous state, so what it passes decides what is sent
 * again.
 */
#include "publish/signalk.h"

#include <algorithm>

#include "display/indicators.h"
#include "common/json_text.h"
#include "publish/names.h"

namespace qm03 {

namespace {

std::optional<double> product(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b) return std::nullopt;
    return *a * *b;
}

std::optional<double> out1Voltage(const ConverterStatus& s) { return s.output1Voltage; }
std::optional<double> out1Current(const ConverterStatus& s) { return s.output1Current; }
std::optional<double> out1Power(const ConverterStatus& s) { return product(s.output1Voltage, s.output1Current); }
std::optional<double> out2Voltage(const ConverterStatus& s) { return s.output2Voltage; }
std::optional<double> out2Current(const ConverterStatus& s) { return s.output2Current; }
std::optional<double> out2Power(const ConverterStatus& s) { return product(s.output2Voltage, s.output2Current); }
std::optional<double> panelVoltage(const ConverterStatus& s) { return s.panelVoltage; }

// Adds 273.15 for kelvin, so 25 becomes 298.15.
std::optional<double> boxKelvin(const ConverterStatus& s) {
    if (!s.boxTemperature) return std::nullopt;
    return *s.boxTemperature + 273.15;
}

// A value at electrical.<group>.<skid><instance>.<leaf>, in SI units as Signal K wants.
struct SignalKValue {
    std::string_view group;
    // Appended to the id with no separator; empty for the solar entry, which sits at the id
    // itself.
    std::string_view instance;
    std::string_view leaf;
    // Returns nothing when the reading is unknown, and the entry is then left out of the live
    // delta.
    std::optional<double> (*value)(const ConverterStatus&);
    std::string_view resolution;  // a formatMask mask
    bool battery;                 // only with SignalKOptions::batteries
};

// Each output's power is its own: the converter's total would read as output 1's alone.
constexpr SignalKValue values[] = {
    {"chargers", "out1", "voltage", out1Voltage, "0.000", false},
    {"chargers", "out1", "current", out1Current, "0.000", false},
    {"chargers", "out1", "power", out1Power, "0.000", false},
    {"chargers", "out1", "temperature", boxKelvin, "0.00", false},
    {"chargers", "out2", "voltage", out2Voltage, "0.000", false},
    {"chargers", "out2", "current", out2Current, "0.000", false},
    {"chargers", "out2", "power", out2Power, "0.000", false},
    {"chargers", "out2", "temperature", boxKelvin, "0.00", false},
    {"solar", "", "panelVoltage", panelVoltage, "0.000", false},
    // The output current is not the battery's: the boat's loads draw from it too.
    {"batteries", "out1", "voltage", out1Voltage, "0.000", true},
    {"batteries", "out2", "voltage", out2Voltage, "0.000", true},
};

std::string valuePath(const SignalKValue& v, std::string_view signalKId) {
    return "electrical." + std::string(v.group) + '.' + std::string(signalKId) + std::string(v.instance) + '.' +
           std::string(v.leaf);
}

// `value` goes in as JSON text, so "null" here is Signal K's null, not a string.
std::string pathValue(const std::string& path, const std::string& value) {
    return json::object({{"path", json::quoted(path)}, {"value", value}});
}

std::string notification(std::string_view state, std::string_view message) {
    std::vector<std::string> method = {json::quoted("visual")};
    // Any other state, such as warn, gets visual only.
    if (state == "alarm") method.push_back(json::quoted("sound"));
    return json::object(
        {{"state", json::quoted(state)}, {"method", json::array(method)}, {"message", json::quoted(message)}});
}

bool holds(const AlertState& state, std::string_view name) {
    return std::ranges::any_of(state.faults, [name](const ActiveBit& bit) { return bit.name == name; });
}

}  // namespace

std::vector<std::string> signalKValuePaths(std::string_view signalKId, const SignalKOptions& options) {
    std::vector<std::string> paths;
    for (const SignalKValue& v : values) {
        // Battery entries are skipped unless asked for, the same test signalKDelta makes, so paths
        // and values keep one order.
        if (!v.battery || options.batteries) paths.push_back(valuePath(v, signalKId));
    }
    return paths;
}

std::string signalKNotificationPath(std::string_view signalKId, std::string_view key) {
    return "notifications.electrical.chargers." + std::string(signalKId) + '.' + std::string(key);
}

std::optional<std::string> signalKDelta(i64 serialNumber, const ConverterStatus& status, const AlertState& previous,
                                        const AlertState& current, const SignalKOptions& options) {
    const std::string id = signalKDeviceId(serialNumber);
    std::vector<std::string> entries;
    // Only Live sends values; Waiting and Silent send neither values nor nulls.
    if (current.link == LinkState::Live) {
        for (const SignalKValue& v : values) {
            const std::optional<double> value = v.value(status);
            if (value && (!v.battery || options.batteries)) {
                entries.push_back(pathValue(valuePath(v, id), json::number(*value, v.resolution)));
            }
        }
    }

    const bool wasSilent = previous.link == LinkState::Silent;
    const bool isSilent = current.link == LinkState::Silent;
    // Sent only on a change: entering Silent adds the NO DATA warning, and leaving it for Live or
    // Waiting adds null.
    if (wasSilent != isSilent) {
        entries.push_back(pathValue(signalKNotificationPath(id, signalKSilentKey),
                                    isSilent ? notification("warn", "NO DATA") : "null"));
    }
    const auto faultPath = [&id](const ActiveBit& bit) {
        return signalKNotificationPath(id, signalKFaultKey(bit.name));
    };
    // A fault already in `previous` is skipped, so an empty `previous` announces every current
    // fault again.
    for (const ActiveBit& bit : current.faults) {
        if (holds(previous, bit.name)) continue;
        // Every severity other than Alarm becomes a warn.
        const std::string_view state = bit.severity == BitSeverity::Alarm ? "alarm" : "warn";
        entries.push_back(pathValue(faultPath(bit), notification(state, bit.text)));
    }
    for (const ActiveBit& bit : previous.faults) {
        // Matched by name: a fault in both lists sends nothing, even if its text changed.
        if (!holds(current, bit.name)) entries.push_back(pathValue(faultPath(bit), "null"));
    }
    // No values and no changes: nothing goes this tick.
    if (entries.empty()) return std::nullopt;

    // Every converter sends the same source label and type.
    const std::string source = json::object({{"label", json::quoted("qm03")}, {"type", json::quoted("QM-03")}});
    const std::string update = json::object({{"source", source}, {"values", json::array(entries)}});
    return json::object({{"context", json::quoted("vessels.self")}, {"updates", json::array({update})}});
}

}  // namespace qm03
