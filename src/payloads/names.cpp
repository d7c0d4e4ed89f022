/*
 * Turns a converter's serial number, and its port when needed, into the ids and names each
 * protocol publishes, and holds the tables of published quantities and state keys.
 * publishedDevices decides which converters get a port suffix. The id builders then read that
 * suffix from PublishedDevice.portName, so every protocol's names stay in step. Each converter's
 * MQTT and Signal K ids are both reserved, because the two strip different characters and can
 * collide separately.
 */
#include "payloads/names.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

namespace qm03 {

namespace {

// Order follows statusJson. publishedQuantities hands out this array as is, so reordering or
// renaming a row changes published names.
constexpr PublishedQuantity quantities[] = {
    {"input_voltage", "Input voltage", "voltage", "V"},
    {"output1_voltage", "Output 1 voltage", "voltage", "V"},
    {"output1_current", "Output 1 current", "current", "A"},
    {"output2_voltage", "Output 2 voltage", "voltage", "V"},
    {"output2_current", "Output 2 current", "current", "A"},
    {"power", "Output power", "power", "W"},
    {"box_temperature", "Box temperature", "temperature", "°C"},
    // Home Assistant has no device class for a rotation speed.
    {"generator_speed", "Generator speed", "", "rpm"},
    {"panel_voltage", "Panel voltage", "voltage", "V"},
};

// The nine quantity keys sit between the four header fields and the three bit lists.
constexpr std::string_view jsonKeys[] = {
    "serial", "firmware", "protocol", "live",
    "input_voltage", "output1_voltage", "output1_current", "output2_voltage", "output2_current", "power",
    "box_temperature", "generator_speed", "panel_voltage",
    "alarms", "warnings", "states",
};

}  // namespace

std::string serialDigits(i64 serialNumber) {
    std::string digits;
    // Drops as many leading characters as "QM-03-" has, then keeps only letters and digits of what
    // follows.
    for (const char c : serialNumberText(serialNumber).substr(std::string_view("QM-03-").size())) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) digits += c;
    }
    return digits;
}

std::string mqttDeviceId(const PublishedDevice& device) {
    std::string id = "qm03_" + serialDigits(device.serialNumber);
    if (!device.portName.empty()) id += '_' + device.portName;
    return id;
}

std::string signalKDeviceId(const PublishedDevice& device) {
    std::string id = "qm03" + serialDigits(device.serialNumber);
    for (const char c : device.portName) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) id += c;
    }
    return id;
}

std::string signalKSourceId(const PublishedDevice& device) {
    std::string id = serialDigits(device.serialNumber);
    if (!device.portName.empty()) id += '_' + device.portName;
    return id;
}

std::string deviceName(const PublishedDevice& device) {
    std::string name = serialNumberText(device.serialNumber);
    if (!device.portName.empty()) name += ' ' + device.portName;
    return name;
}

std::string portName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // Takes the text after the last '/', or the whole path when there is none. An empty path, or
    // one ending in '/', gives an empty name.
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-' && c != '_') c = '_';
    }
    return name;
}

std::vector<std::optional<PublishedDevice>> publishedDevices(const std::vector<std::optional<i64>>& serials,
                                                             const std::vector<std::string>& portPaths) {
    std::vector<std::optional<PublishedDevice>> devices;
    std::set<std::string> taken;  // MQTT and Signal K ids alike
    const auto free = [&taken](const PublishedDevice& d) {
        return !taken.contains(mqttDeviceId(d)) && !taken.contains(signalKDeviceId(d));
    };
    for (std::size_t i = 0; i < serials.size(); ++i) {
        // An unknown serial keeps an empty slot, so the result lines up with the ports.
        if (!serials[i]) {
            devices.emplace_back();
            continue;
        }
        PublishedDevice device(*serials[i]);
        // A clash means an earlier slot holds the same number, so only later converters take a
        // port suffix. Example: serials {42, 42} on /dev/ttyUSB0 and /dev/ttyUSB1 give qm03_0042
        // and qm03_0042_ttyUSB1.
        const bool clash = std::find(serials.begin(), serials.begin() + static_cast<std::ptrdiff_t>(i), serials[i]) !=
                           serials.begin() + static_cast<std::ptrdiff_t>(i);
        if (clash) {
            std::string name = portName(i < portPaths.size() ? portPaths[i] : std::string());
            if (name.empty()) name = "port";
            device.portName = name;
            // Counts up from 2 until neither id is taken. With three converters numbered 42 on
            // ports x, a-b and a_b, the last two share Signal K id qm030042ab, so the third
            // becomes a_b_2 and qm030042ab2.
            for (int count = 2; !free(device); ++count) device.portName = name + '_' + std::to_string(count);
        }
        taken.insert(mqttDeviceId(device));
        taken.insert(signalKDeviceId(device));
        devices.emplace_back(std::move(device));
    }
    return devices;
}

std::span<const PublishedQuantity> publishedQuantities() { return quantities; }

std::span<const std::string_view> stateJsonKeys() { return jsonKeys; }

std::string bitDisplayName(std::string_view bitName) {
    std::string name(bitName);
    for (char& c : name) {
        if (c == '_') c = ' ';
    }
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

std::string signalKFaultKey(std::string_view bitName) {
    std::string key;
    bool upper = false;
    // Each underscore is dropped and raises the next letter. "a__b" gives "aB", and a trailing
    // underscore vanishes.
    for (const char c : bitName) {
        if (c == '_') {
            upper = true;
            continue;
        }
        key += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return key;
}

}  // namespace qm03
