/*
 * Builds Signal K delta entries for a converter: values under electrical, notifications for faults
 * and for silence, and metadata for the output powers. A static table maps each value path to a
 * reader of ConverterStatus. Path listing, value entries and null entries all walk the same rows,
 * so they cannot disagree. Entries come from the *Entry, *Entries and *Nulls functions, and
 * signalKDelta wraps them with the source and timestamp.
 */
#include "payloads/signalk.h"

#include <algorithm>
#include <cctype>

#include "common/json_text.h"
#include "payloads/names.h"

namespace qm03 {

namespace {

// Absent if either factor is absent, so an output's power is published only when both its voltage
// and its current are known.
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

// 25 °C becomes 298.15 K.
std::optional<double> boxKelvin(const ConverterStatus& s) {
    if (!s.boxTemperature) return std::nullopt;
    return *s.boxTemperature + 273.15;
}

// A value at electrical.<group>.<skid><instance>.<leaf>: a number in SI units as Signal K
// wants, or, without `number`, the charging mode.
struct SignalKValue {
    std::string_view group;
    std::string_view instance;
    std::string_view leaf;
    // Null marks the charging-mode rows, whose value comes from the lit bits instead of a number.
    std::optional<double> (*number)(const ConverterStatus&);
    std::string_view resolution;  // a formatMask mask
    bool battery;                 // only with SignalKOptions::batteries
};

// Each output's power is its own: the converter's total would read as output 1's alone.
// The info lamps are the converter's, so both outputs show the same charging mode.
constexpr SignalKValue values[] = {
    {"chargers", "out1", "voltage", out1Voltage, "0.000", false},
    {"chargers", "out1", "current", out1Current, "0.000", false},
    {"chargers", "out1", "power", out1Power, "0.000", false},
    {"chargers", "out1", "temperature", boxKelvin, "0.00", false},
    {"chargers", "out1", "chargingMode", nullptr, "", false},
    {"chargers", "out2", "voltage", out2Voltage, "0.000", false},
    {"chargers", "out2", "current", out2Current, "0.000", false},
    {"chargers", "out2", "power", out2Power, "0.000", false},
    {"chargers", "out2", "temperature", boxKelvin, "0.00", false},
    {"chargers", "out2", "chargingMode", nullptr, "", false},
    {"solar", "", "panelVoltage", panelVoltage, "0.000", false},
    // The output current is not the battery's: the boat's loads draw from it too.
    {"batteries", "out1", "voltage", out1Voltage, "0.000", true},
    {"batteries", "out2", "voltage", out2Voltage, "0.000", true},
};

// An empty instance leaves the id to end the level. The solar row gives
// electrical.solar.qm030042.panelVoltage, and a charger row gives
// electrical.chargers.qm030042out1.voltage.
std::string valuePath(const SignalKValue& v, std::string_view signalKId) {
    return "electrical." + std::string(v.group) + '.' + std::string(signalKId) + std::string(v.instance) + '.' +
           std::string(v.leaf);
}

bool wanted(const SignalKValue& v, const SignalKOptions& options) { return !v.battery || options.batteries; }

std::string pathValue(const std::string& path, const std::string& value) {
    return json::object({{"path", json::quoted(path)}, {"value", value}});
}

// Alarms ask for sound as well as a visual cue; warnings stay visual only.
std::string notification(std::string_view state, const std::string& message) {
    std::vector<std::string> method = {json::quoted("visual")};
    if (state == "alarm") method.push_back(json::quoted("sound"));
    return json::object(
        {{"state", json::quoted(state)}, {"method", json::array(method)}, {"message", json::quoted(message)}});
}

bool lit(const std::vector<ActiveBit>& bits, std::string_view name) {
    return std::ranges::any_of(bits, [name](const ActiveBit& bit) { return bit.name == name; });
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// Lists every path the options allow, whether or not the converter has a value for it now.
std::vector<std::string> signalKValuePaths(std::string_view signalKId, const SignalKOptions& options) {
    std::vector<std::string> paths;
    for (const SignalKValue& v : values) {
        if (wanted(v, options)) paths.push_back(valuePath(v, signalKId));
    }
    return paths;
}

std::string signalKNotificationPath(std::string_view signalKId, std::string_view key) {
    return "notifications.electrical.chargers." + std::string(signalKId) + '.' + std::string(key);
}

std::string_view signalKChargingMode(const std::vector<ActiveBit>& bits) {
    // Float follows absorption: with both lamps lit the charger has gone on to float.
    if (lit(bits, "float_voltage_reached")) return "float";
    if (lit(bits, "abs_voltage_reached")) return "acceptance";
    // No lamp tells bulk from not charging at all (no source, generator braked).
    return "unknown";
}

std::string signalKMessage(const PublishedDevice& device, std::string_view lampText) {
    std::string text(lampText);
    constexpr std::string_view word = "default";
    // Replaces each whole word "default", in any case, with "fault". A match inside a longer word
    // such as "defaults" is left alone.
    for (std::size_t at = 0; at + word.size() <= text.size();) {
        const bool matches = std::equal(word.begin(), word.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                                        [](char w, char t) { return std::tolower(static_cast<unsigned char>(t)) == w; });
        const bool whole = matches && (at == 0 || !isWordChar(text[at - 1])) &&
                           (at + word.size() == text.size() || !isWordChar(text[at + word.size()]));
        if (!whole) {
            ++at;
            continue;
        }
        // The second letter picks the case: "DEFAULT" becomes "FAULT", while "Default" or
        // "default" becomes "fault". The whole-word match guarantees that this letter exists.
        const std::string_view fault = std::isupper(static_cast<unsigned char>(text[at + 1])) != 0 ? "FAULT" : "fault";
        text.replace(at, word.size(), fault);
        // Resumes the scan after the replacement.
        at += fault.size();
    }
    return deviceName(device) + ": " + text;
}

std::vector<std::string> signalKValueEntries(const PublishedDevice& device, const ConverterStatus& status,
                                             const SignalKOptions& options) {
    const std::string id = signalKDeviceId(device);
    std::vector<std::string> entries;
    for (const SignalKValue& v : values) {
        if (!wanted(v, options)) continue;
        // An absent number is left out rather than sent as null. The charging mode is sent
        // whenever its row is wanted.
        if (!v.number) {
            entries.push_back(pathValue(valuePath(v, id), json::quoted(signalKChargingMode(status.bits))));
        } else if (const std::optional<double> value = v.number(status)) {
            entries.push_back(pathValue(valuePath(v, id), json::number(*value, v.resolution)));
        }
    }
    return entries;
}

// Sends null for each path the options allow, built from the same table as the value paths.
std::vector<std::string> signalKValueNulls(const PublishedDevice& device, const SignalKOptions& options) {
    std::vector<std::string> entries;
    for (const std::string& path : signalKValuePaths(signalKDeviceId(device), options)) {
        entries.push_back(pathValue(path, "null"));
    }
    return entries;
}

std::string signalKFaultEntry(const PublishedDevice& device, const ActiveBit& fault) {
    // Any severity other than Alarm is sent as a warning.
    const std::string_view state = fault.severity == BitSeverity::Alarm ? "alarm" : "warn";
    return pathValue(signalKNotificationPath(signalKDeviceId(device), signalKFaultKey(fault.name)),
                     notification(state, signalKMessage(device, fault.text)));
}

std::string signalKSilentEntry(const PublishedDevice& device, bool stopped) {
    // The silence notification is a warning either way; stopped only adds to its text.
    const std::string message = signalKMessage(device, stopped ? "NO DATA, publishing stopped" : "NO DATA");
    return pathValue(signalKNotificationPath(signalKDeviceId(device), signalKSilentKey),
                     notification("warn", message));
}

// Sets a notification path to null, for a fault key or for signalKSilentKey.
std::string signalKClearEntry(const PublishedDevice& device, std::string_view key) {
    return pathValue(signalKNotificationPath(signalKDeviceId(device), key), "null");
}

std::vector<std::string> signalKMetaEntries(const PublishedDevice& device) {
    const std::string id = signalKDeviceId(device);
    const std::string name = deviceName(device);
    std::vector<std::string> entries;
    // Only the two output powers get metadata. This path is built by hand and must match
    // valuePath's chargers power rows for out1 and out2.
    for (const std::string_view output : {"1", "2"}) {
        const std::string meta = json::object({{"units", json::quoted("W")},
                                               {"displayName", json::quoted(name + " output " + std::string(output) + " power")}});
        entries.push_back(pathValue("electrical.chargers." + id + "out" + std::string(output) + ".power", meta));
    }
    return entries;
}

// `member` names the update's array that holds the entries. The delta has context vessels.self and
// carries exactly one update.
std::string signalKDelta(const PublishedDevice& device, std::string_view timestamp, std::string_view member,
                         const std::vector<std::string>& entries) {
    const std::string source =
        json::object({{"label", json::quoted("qm03")}, {"src", json::quoted(signalKSourceId(device))}});
    const std::string update =
        json::object({{"source", source}, {"timestamp", json::quoted(timestamp)}, {std::string(member), json::array(entries)}});
    return json::object({{"context", json::quoted("vessels.self")}, {"updates", json::array({update})}});
}

}  // namespace qm03
