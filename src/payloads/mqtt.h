// MQTT topics and payloads for the converter, with Home Assistant's discovery. Read-only:
// nothing is subscribed to. Every message here is published retained, so a dashboard that
// starts later still gets the device, its last state and whether it is online.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/converter_status.h"
#include "payloads/alerts.h"
#include "payloads/names.h"

namespace qm03 {

inline constexpr std::string_view defaultMqttBase = "qm03";
inline constexpr std::string_view defaultDiscoveryPrefix = "homeassistant";

// Why a base topic the user gave cannot be used, in one line; nothing when it can.
std::optional<std::string> mqttBaseRefusal(std::string_view base);
// The same for Home Assistant's discovery prefix.
std::optional<std::string> discoveryPrefixRefusal(std::string_view prefix);

// A password sent where anyone on the way can read it: over plain MQTT to another
// machine. A warning for the user, in one line; nothing otherwise.
std::optional<std::string> clearPasswordWarning(std::string_view host, bool tls, bool hasPassword);

// <base>/<id>/state: statusJson once a second.
std::string mqttStateTopic(std::string_view base, std::string_view deviceId);
// <base>/<id>/availability: "online" or "offline"; "offline" is also the last will.
std::string mqttAvailabilityTopic(std::string_view base, std::string_view deviceId);

// Online only while the telemetry is live.
std::string_view mqttAvailabilityPayload(LinkState link);

struct MqttMessage {
    std::string topic;
    std::string payload;
    friend bool operator==(const MqttMessage&, const MqttMessage&) = default;
};

MqttMessage mqttStateMessage(std::string_view base, const PublishedDevice& device, const ConverterStatus& status);
MqttMessage mqttAvailabilityMessage(std::string_view base, const PublishedDevice& device, LinkState link);
// To hand to the broker when connecting: "offline" when the program vanishes.
MqttMessage mqttLastWill(std::string_view base, const PublishedDevice& device);

// Several converters share one connection, which has one last will: this topic,
// <base>/publisher/<port name>/availability after the run's first port, says whether the
// run is there ("online", or "offline" also as the will), and each converter's entities
// are available only while it and their own availability topic say "online".
std::string mqttPublisherAvailabilityTopic(std::string_view base, std::string_view portName);
MqttMessage mqttPublisherAvailabilityMessage(std::string_view base, std::string_view portName, bool online);
// <base>/publisher/<port name>/devices: the device ids that run publishes, a JSON array.
// A run that died left its converters' own topics "online"; the next one reads here which
// to mark offline until they are heard again.
std::string mqttPublisherDevicesTopic(std::string_view base, std::string_view portName);
MqttMessage mqttPublisherDevicesMessage(std::string_view base, std::string_view portName,
                                        const std::vector<std::string>& deviceIds);

// <id>_<key>: a quantity's key or a bit's name.
std::string homeAssistantUniqueId(std::string_view deviceId, std::string_view key);
// <prefix>/<component>/<unique id>/config
std::string homeAssistantConfigTopic(std::string_view component, std::string_view uniqueId,
                                     std::string_view prefix = defaultDiscoveryPrefix);
// <prefix>/status: Home Assistant says "online" there when it starts, and then wants the
// configs again.
std::string homeAssistantStatusTopic(std::string_view prefix);

// A sensor per quantity, then a binary sensor per bit, in indicatorBits() order. The
// firmware version goes into the device block when known. With a `publisherTopic` the
// entities need it online as well as the converter's own availability topic.
std::vector<MqttMessage> homeAssistantConfigs(std::string_view base, const PublishedDevice& device,
                                              std::optional<i64> firmwareVersion,
                                              std::string_view prefix = defaultDiscoveryPrefix,
                                              std::string_view publisherTopic = {});

}  // namespace qm03
