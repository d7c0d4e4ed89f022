// The network endpoints given on the command line: --mqtt HOST[:PORT] and
// --signalk-udp HOST:PORT. A refusal is one line, for exit code 2 before anything is sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace qm03 {

inline constexpr std::uint16_t defaultMqttPort = 1883;
inline constexpr std::uint16_t defaultMqttTlsPort = 8883;

struct Endpoint {
    std::string host;  // an IPv6 address without its brackets
    std::uint16_t port = 0;
    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

struct Refusal {
    std::string reason;
    friend bool operator==(const Refusal&, const Refusal&) = default;
};

using EndpointResult = std::variant<Endpoint, Refusal>;

// HOST[:PORT]; an IPv6 address in brackets, as [::1]:1883. Without a port, MQTT's own:
// 1883, or 8883 with TLS.
EndpointResult parseMqttEndpoint(std::string_view text, bool tls = false);
// HOST:PORT, the port required.
EndpointResult parseSignalKEndpoint(std::string_view text);

}  // namespace qm03
