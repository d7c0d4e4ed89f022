// The names the converter is published under on the boat's network (MQTT, Home Assistant,
// Signal K). Users build dashboards and automations on them: once released they stay.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "display/converter_status.h"

namespace qm03 {

// Serial numbers are 16-bit (0 to 65535), as the window shows them: "QM-03-0042".
// "qm03_0042": an MQTT topic level and the Home Assistant device id.
std::string mqttDeviceId(i64 serialNumber);
// "qm030042": Signal K keys take letters and digits only.
std::string signalKDeviceId(i64 serialNumber);
// "0042": the digits of the serial number as the window shows them.
std::string serialDigits(i64 serialNumber);

// The nine quantities of ConverterStatus as published, in the order of statusJson.
struct PublishedQuantity {
    std::string_view key;          // statusJson's key
    std::string_view name;         // the Home Assistant entity's name
    std::string_view deviceClass;  // Home Assistant's; empty for none
    std::string_view unit;
};
std::span<const PublishedQuantity> publishedQuantities();

// statusJson's keys in its order: the state topic's payload.
std::span<const std::string_view> stateJsonKeys();

// "Batt shorted" for "batt_shorted": the Home Assistant entity's name of a bit.
std::string bitDisplayName(std::string_view bitName);

// "battShorted" for "batt_shorted": Signal K notification keys take no underscore.
std::string signalKFaultKey(std::string_view bitName);

}  // namespace qm03
