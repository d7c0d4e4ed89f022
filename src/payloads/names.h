// The names the converter is published under on the boat's network (MQTT, Home Assistant,
// Signal K). Users build dashboards and automations on them: once released they stay.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/converter_status.h"

namespace qm03 {

// Serial numbers are 16-bit (0 to 65535), as the window shows them: "QM-03-0042".
// A converter as it is published: its serial number, and for a converter that answers
// with the number another of the same run has (both cloned from one image), its port's
// name as well ("ttyUSB1"), so that the two never mix.
struct PublishedDevice {
    // Converters are named by their serial number alone unless they clash.
    PublishedDevice(i64 serial, std::string port = {}) : serialNumber(serial), portName(std::move(port)) {}
    i64 serialNumber;
    std::string portName;
    friend bool operator==(const PublishedDevice&, const PublishedDevice&) = default;
};

// "qm03_0042", "qm03_0042_ttyUSB1": an MQTT topic level and the Home Assistant device id.
std::string mqttDeviceId(const PublishedDevice& device);
// "qm030042", "qm030042ttyUSB1": Signal K keys take letters and digits only.
std::string signalKDeviceId(const PublishedDevice& device);
// "0042": the digits of the serial number as the window shows them.
std::string serialDigits(i64 serialNumber);
// "0042", "0042_ttyUSB1": the Signal K source's src.
std::string signalKSourceId(const PublishedDevice& device);
// "QM-03-0042", "QM-03-0042 ttyUSB1": the name people read.
std::string deviceName(const PublishedDevice& device);

// "ttyUSB1" for "/dev/ttyUSB1": a port's file name as it goes into ids and topics, with
// letters, digits, '-' and '_' kept and anything else as '_'.
std::string portName(std::string_view path);

// The names of one run's converters, in the order of their ports (`serials` the last
// known numbers, nothing while unknown): each by its serial number; one whose number an
// earlier port's converter has too also by its port's name, with a count after it
// should that not tell it apart.
std::vector<std::optional<PublishedDevice>> publishedDevices(const std::vector<std::optional<i64>>& serials,
                                                             const std::vector<std::string>& portPaths);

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
