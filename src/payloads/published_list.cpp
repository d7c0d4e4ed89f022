/*
 * Builds the list of published names by calling the real topic, id and path builders with
 * placeholder ids. The list therefore follows any change in those builders, and a test pinning it
 * catches a rename. publishedNamesMarkdown renders the same list as a table.
 */
#include "payloads/published_list.h"

#include <algorithm>
#include <utility>

#include "display/indicators.h"
#include "payloads/mqtt.h"
#include "payloads/names.h"
#include "payloads/signalk.h"

namespace qm03 {

std::vector<PublishedName> publishedNames() {
    constexpr std::string_view base = "<base>";
    constexpr std::string_view id = "<id>";
    constexpr std::string_view skid = "<skid>";

    // MQTT topics come first, then state keys, Home Assistant names and Signal K paths. The
    // Markdown table keeps this order.
    std::vector<PublishedName> names = {
        {"MQTT topic", mqttStateTopic(base, id), ""},
        {"MQTT topic", mqttAvailabilityTopic(base, id), ""},
        {"MQTT topic", mqttPublisherAvailabilityTopic(base, "<port>"), "several ports"},
        {"MQTT topic", mqttPublisherDevicesTopic(base, "<port>"), "several ports"},
    };
    for (const std::string_view key : stateJsonKeys()) names.push_back({"state JSON key", std::string(key), ""});

    // Home Assistant: one entity per quantity, then per bit.
    std::vector<std::pair<std::string_view, std::string_view>> entities;
    for (const PublishedQuantity& q : publishedQuantities()) entities.emplace_back("sensor", q.key);
    for (const IndicatorBit& bit : indicatorBits()) entities.emplace_back("binary_sensor", bit.name);
    // Each entity gives two names: its config topic under the default discovery prefix, and its
    // unique_id. For example, the power sensor gives homeassistant/sensor/<id>_power/config.
    for (const auto& [component, key] : entities) {
        const std::string uniqueId = homeAssistantUniqueId(id, key);
        names.push_back({"Home Assistant topic", homeAssistantConfigTopic(component, uniqueId), ""});
        names.push_back({"unique_id", uniqueId, ""});
    }

    // A path present without the batteries option is published every time. A path that only the
    // batteries option adds gets a note.
    const std::vector<std::string> always = signalKValuePaths(skid, {});
    for (const std::string& path : signalKValuePaths(skid, {.batteries = true})) {
        const bool optional = std::ranges::find(always, path) == always.end();
        names.push_back({"Signal K path", path, optional ? "with the batteries option" : ""});
    }
    names.push_back({"Signal K path", signalKNotificationPath(skid, signalKSilentKey), ""});
    // Bits of State severity get no Signal K notification, so only the others are listed.
    for (const IndicatorBit& bit : indicatorBits()) {
        if (bit.severity == BitSeverity::State) continue;
        names.push_back({"Signal K path", signalKNotificationPath(skid, signalKFaultKey(bit.name)), ""});
    }
    return names;
}

std::string publishedNamesMarkdown() {
    std::string table = "| kind | name |\n|---|---|\n";
    for (const PublishedName& n : publishedNames()) {
        table += "| " + std::string(n.kind) + " | `" + n.name + '`';
        if (!n.note.empty()) table += " (" + std::string(n.note) + ')';
        table += " |\n";
    }
    return table;
}

}  // namespace qm03
