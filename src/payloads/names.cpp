#include "payloads/names.h"

#include <cctype>
#include <string_view>

namespace qm03 {

namespace {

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

constexpr std::string_view jsonKeys[] = {
    "serial", "firmware", "protocol", "live",
    "input_voltage", "output1_voltage", "output1_current", "output2_voltage", "output2_current", "power",
    "box_temperature", "generator_speed", "panel_voltage",
    "alarms", "warnings", "states",
};

}  // namespace

std::string serialDigits(i64 serialNumber) {
    std::string digits;
    for (const char c : serialNumberText(serialNumber).substr(std::string_view("QM-03-").size())) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) digits += c;
    }
    return digits;
}

std::string mqttDeviceId(i64 serialNumber) { return "qm03_" + serialDigits(serialNumber); }

std::string signalKDeviceId(i64 serialNumber) { return "qm03" + serialDigits(serialNumber); }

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
