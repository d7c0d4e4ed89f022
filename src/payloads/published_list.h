// Every name published on the boat's network, for the README and for a test that pins
// them: renaming one would orphan the dashboards and automations built on it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm03 {

// Names use <base> (the MQTT base topic), <id> (mqttDeviceId), <skid> (signalKDeviceId) and
// <port> (portName of a run's first port).
struct PublishedName {
    std::string_view kind;  // "MQTT topic", "state JSON key", "Home Assistant topic", "unique_id", "Signal K path"
    std::string name;
    std::string_view note;  // when it is published only on a condition
    friend bool operator==(const PublishedName&, const PublishedName&) = default;
};

std::vector<PublishedName> publishedNames();

// The same as a Markdown table with a heading row.
std::string publishedNamesMarkdown();

}  // namespace qm03
