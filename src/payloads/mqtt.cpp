/*
 * Builds the MQTT topics and payloads: state and availability per converter, the publisher's own
 * availability and device list, and the discovery configs. It also refuses a base topic or
 * discovery prefix that a broker would reject or misread. Converter topics are base/id/..., the
 * publisher's are base/publisher/port/.... Each config ties an entity to the state topic through a
 * value template and to one or two availability topics.
 */
#include "payloads/mqtt.h"

#include <string>

#include "display/indicators.h"
#include "common/json_text.h"
#include "common/version.h"
#include "payloads/names.h"

namespace qm03 {

namespace {

// Length from the lead byte: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 0;  // a continuation byte, or no UTF-8 lead at all
}

// The code points of UTF-8 text, or nothing when it is not well-formed UTF-8: a broker
// disconnects a client that publishes to such a topic.
std::optional<std::u32string> codePoints(std::string_view text) {
    std::u32string points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = sequenceLength(lead);
        // A sequence cut off by the end of the text is refused.
        if (length == 0 || i + length > text.size()) return std::nullopt;
        // The lead keeps only its payload bits: for a two-byte lead the mask is 0x1F, so C3 A9
        // gives 3, then (3 << 6) | 0x29 = 0xE9.
        char32_t point = length == 1 ? lead : lead & (0xFFU >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 0x2) return std::nullopt;
            point = (point << 6) | (next & 0x3FU);
        }
        // Refuses overlong forms (C0 80 gives 0, below the two-byte minimum 0x80), values beyond
        // Unicode's range and the surrogate range.
        constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < shortest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
        points += point;
        i += length;
    }
    return points;
}

// A topic is at most 65535 bytes; the base takes what the longest id leaves.
constexpr std::size_t maxBaseBytes = 65535 - std::string_view("/qm03_65535/availability").size();

std::string deviceBlock(const PublishedDevice& published, std::optional<i64> firmwareVersion) {
    json::Members device = {
        {"identifiers", json::array({json::quoted(mqttDeviceId(published))})},
        {"name", json::quoted(deviceName(published))},
        {"manufacturer", json::quoted("Norvane")},
        {"model", json::quoted("QM-03")},
        {"serial_number", json::quoted(serialNumberText(published.serialNumber))},
    };
    // The firmware entry appears only once the firmware version is known.
    if (firmwareVersion) device.emplace_back("sw_version", json::quoted(firmwareVersionText(*firmwareVersion)));
    return json::object(device);
}

// Who published the configs, for Home Assistant's MQTT information page.
std::string originBlock() {
    return json::object({{"name", json::quoted("qm03")}, {"sw_version", json::quoted(programVersion())}});
}

// Not the converter's output, but how it is doing: Home Assistant lists these apart.
bool isDiagnostic(std::string_view key) { return key == "box_temperature"; }

// The state payload's array that lists a lit bit of this severity.
std::string_view bitsArrayKey(BitSeverity severity) {
    // Alarm bits go under "alarms", Warning under "warnings", every other severity under "states".
    return severity == BitSeverity::Alarm ? "alarms" : severity == BitSeverity::Warning ? "warnings" : "states";
}

// `what` names the text in the reason: "the base topic", "the discovery prefix".
std::optional<std::string> topicPrefixRefusal(std::string_view base, const std::string& what) {
    // The checks run in order and the first failure gives the reason.
    if (base.empty()) return what + " is empty";
    const std::optional<std::u32string> points = codePoints(base);
    if (!points) return what + " is not valid UTF-8";
    for (const char32_t point : *points) {
        if (point == 0) return what + " holds a NUL character";
        // C0 controls, DEL and the C1 controls 0x80 to 0x9F; NUL gets its own reason just above.
        if (point < 0x20 || (point >= 0x7F && point <= 0x9F)) return what + " holds a control character";
        // '+' and '#' are MQTT wildcards, which a topic to publish to may not hold.
        if (point == '+' || point == '#') {
            return what + " holds the wildcard '" + std::string(1, static_cast<char>(point)) + "'";
        }
    }
    if (base.front() == '/') return what + " starts with '/'";
    if (base.back() == '/') return what + " ends with '/'";
    if (base.find("//") != std::string_view::npos) return what + " has an empty level ('//')";
    if (base.front() == '$') return what + " starts with '$', which brokers keep for their own topics";
    // Counted in bytes, as the topic limit is.
    if (base.size() > maxBaseBytes) return what + " is longer than " + std::to_string(maxBaseBytes) + " bytes";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> mqttBaseRefusal(std::string_view base) { return topicPrefixRefusal(base, "the base topic"); }

std::optional<std::string> discoveryPrefixRefusal(std::string_view prefix) {
    return topicPrefixRefusal(prefix, "the discovery prefix");
}

std::optional<std::string> clearPasswordWarning(std::string_view host, bool tls, bool hasPassword) {
    if (tls || !hasPassword) return std::nullopt;
    // Loopback needs no warning: "localhost", "::1" and any host starting "127.".
    const bool local = host == "localhost" || host == "::1" || host.starts_with("127.");
    if (local) return std::nullopt;
    return "the password goes to " + std::string(host) + " in clear text; switch on TLS";
}

std::string mqttStateTopic(std::string_view base, std::string_view deviceId) {
    return std::string(base) + '/' + std::string(deviceId) + "/state";
}

std::string mqttAvailabilityTopic(std::string_view base, std::string_view deviceId) {
    return std::string(base) + '/' + std::string(deviceId) + "/availability";
}

// Only Live is online; Waiting and Silent both give offline.
std::string_view mqttAvailabilityPayload(LinkState link) { return link == LinkState::Live ? "online" : "offline"; }

MqttMessage mqttStateMessage(std::string_view base, const PublishedDevice& device, const ConverterStatus& status) {
    return {mqttStateTopic(base, mqttDeviceId(device)), statusJson(status)};
}

MqttMessage mqttAvailabilityMessage(std::string_view base, const PublishedDevice& device, LinkState link) {
    return {mqttAvailabilityTopic(base, mqttDeviceId(device)), std::string(mqttAvailabilityPayload(link))};
}

MqttMessage mqttLastWill(std::string_view base, const PublishedDevice& device) {
    // The will is the offline availability, so the broker marks the converter offline if the
    // connection ends without a goodbye.
    return mqttAvailabilityMessage(base, device, LinkState::Silent);
}

std::string mqttPublisherAvailabilityTopic(std::string_view base, std::string_view portName) {
    return std::string(base) + "/publisher/" + std::string(portName) + "/availability";
}

MqttMessage mqttPublisherAvailabilityMessage(std::string_view base, std::string_view portName, bool online) {
    return {mqttPublisherAvailabilityTopic(base, portName), online ? "online" : "offline"};
}

std::string mqttPublisherDevicesTopic(std::string_view base, std::string_view portName) {
    return std::string(base) + "/publisher/" + std::string(portName) + "/devices";
}

// The payload is a JSON array of the ids as quoted strings.
MqttMessage mqttPublisherDevicesMessage(std::string_view base, std::string_view portName,
                                        const std::vector<std::string>& deviceIds) {
    std::vector<std::string> items;
    for (const std::string& id : deviceIds) items.push_back(json::quoted(id));
    return {mqttPublisherDevicesTopic(base, portName), json::array(items)};
}

std::string homeAssistantUniqueId(std::string_view deviceId, std::string_view key) {
    return std::string(deviceId) + '_' + std::string(key);
}

// Prefix "p", component "sensor" and unique id "x_y" give "p/sensor/x_y/config".
std::string homeAssistantConfigTopic(std::string_view component, std::string_view uniqueId, std::string_view prefix) {
    return std::string(prefix) + '/' + std::string(component) + '/' + std::string(uniqueId) + "/config";
}

std::string homeAssistantStatusTopic(std::string_view prefix) { return std::string(prefix) + "/status"; }

std::vector<MqttMessage> homeAssistantConfigs(std::string_view base, const PublishedDevice& published,
                                              std::optional<i64> firmwareVersion, std::string_view prefix,
                                              std::string_view publisherTopic) {
    const std::string id = mqttDeviceId(published);
    const std::string device = deviceBlock(published, firmwareVersion);
    const std::string origin = originBlock();
    const std::string stateTopic = json::quoted(mqttStateTopic(base, id));
    const std::string availabilityTopic = json::quoted(mqttAvailabilityTopic(base, id));
    // Home Assistant takes either the one topic or the list, never both.
    const json::Members availability =
        publisherTopic.empty()
            ? json::Members{{"availability_topic", availabilityTopic}}
            : json::Members{{"availability", json::array({json::object({{"topic", availabilityTopic}}),
                                                          json::object({{"topic", json::quoted(publisherTopic)}})})},
                            {"availability_mode", json::quoted("all")}};

    std::vector<MqttMessage> configs;
    // One sensor config for each published quantity.
    for (const PublishedQuantity& q : publishedQuantities()) {
        const std::string uniqueId = homeAssistantUniqueId(id, q.key);
        const std::string key(q.key);
        // Home Assistant reads the payload "None" as no value; any other text would be
        // refused as not a number.
        const std::string value = "{{ value_json." + key + " if value_json." + key + " is not none else 'None' }}";
        json::Members config = {
            {"name", json::quoted(q.name)},
            {"unique_id", json::quoted(uniqueId)},
            {"state_topic", stateTopic},
            {"value_template", json::quoted(value)},
        };
        config.insert(config.end(), availability.begin(), availability.end());
        // A device class only where the quantity names one; every quantity is a measurement with
        // its unit.
        if (!q.deviceClass.empty()) config.emplace_back("device_class", json::quoted(q.deviceClass));
        config.emplace_back("state_class", json::quoted("measurement"));
        config.emplace_back("unit_of_measurement", json::quoted(q.unit));
        if (isDiagnostic(q.key)) config.emplace_back("entity_category", json::quoted("diagnostic"));
        config.emplace_back("device", device);
        config.emplace_back("origin", origin);
        configs.push_back({homeAssistantConfigTopic("sensor", uniqueId, prefix), json::object(config)});
    }
    // One binary sensor per indicator bit, on while its name is listed in the state's array for
    // its severity.
    for (const IndicatorBit& bit : indicatorBits()) {
        const std::string uniqueId = homeAssistantUniqueId(id, bit.name);
        const std::string value = "{{ 'ON' if '" + std::string(bit.name) + "' in value_json." +
                                  std::string(bitsArrayKey(bit.severity)) + " else 'OFF' }}";
        json::Members config = {
            {"name", json::quoted(bitDisplayName(bit.name))},
            {"unique_id", json::quoted(uniqueId)},
            {"state_topic", stateTopic},
            {"value_template", json::quoted(value)},
        };
        config.insert(config.end(), availability.begin(), availability.end());
        // Alarm and Warning bits show as problems; State bits have no class.
        if (bit.severity != BitSeverity::State) config.emplace_back("device_class", json::quoted("problem"));
        config.emplace_back("device", device);
        config.emplace_back("origin", origin);
        configs.push_back({homeAssistantConfigTopic("binary_sensor", uniqueId, prefix), json::object(config)});
    }
    return configs;
}

}  // namespace qm03
