/*
 * Parses the endpoint text for MQTT and Signal K into host and port, or into a one-line refusal.
 * split() separates the host from the port, taking brackets around an IPv6 address. hostRefusal()
 * and port() check the two parts. parse() joins the steps and supplies the default port where the
 * caller allows one.
 */
#include "payloads/endpoints.h"

#include <algorithm>
#include <optional>

namespace qm03 {

namespace {

struct Split {
    std::string_view host;
    std::optional<std::string_view> port;  // the text after ':', when there is one
};

std::variant<Split, Refusal> split(std::string_view text) {
    if (text.find("://") != std::string_view::npos) return Refusal{"give the host without a scheme such as mqtt://"};
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return Refusal{"the '[' of an IPv6 address is not closed"};
        const std::string_view rest = text.substr(close + 1);
        // "[::1]:1883" gives host "::1" and port "1883"; "[::1]" alone gives no port.
        if (rest.empty()) return Split{text.substr(1, close - 1), std::nullopt};
        if (rest.front() != ':') return Refusal{"only :PORT may follow ']'"};
        return Split{text.substr(1, close - 1), rest.substr(1)};
    }
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return Split{text, std::nullopt};
    // A second ':' means an IPv6 address without brackets, such as "::1".
    if (text.find(':', colon + 1) != std::string_view::npos) {
        return Refusal{"an IPv6 address goes in brackets, as [::1]:1883"};
    }
    // "host:" gives an empty port, which port() refuses rather than treating as missing.
    return Split{text.substr(0, colon), text.substr(colon + 1)};
}

std::optional<Refusal> hostRefusal(std::string_view host) {
    if (host.empty()) return Refusal{"the host is empty"};
    for (const char c : host) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ' ') return Refusal{"the host holds a space"};
        // The space is checked first to get its own reason.
        if (byte < 0x20 || byte == 0x7F) return Refusal{"the host holds a control character"};
        if (c == '[' || c == ']') return Refusal{"the host holds a bracket outside an IPv6 address"};
    }
    return std::nullopt;
}

std::variant<std::uint16_t, Refusal> port(std::string_view text) {
    if (text.empty()) return Refusal{"no port after ':'"};
    const bool digits = std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) return Refusal{"the port \"" + std::string(text) + "\" is not a whole number"};
    // More than five digits is out of range whatever they are, and cannot overflow here.
    const std::string_view significant = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    unsigned long value = 0;
    if (significant.size() <= 5) {
        for (const char c : significant) value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    // A value of 0 is refused along with anything above 65535, so "70000" fails here.
    if (significant.size() > 5 || value < 1 || value > 65535) {
        return Refusal{"the port " + std::string(text) + " is outside 1 to 65535"};
    }
    return static_cast<std::uint16_t>(value);
}

EndpointResult parse(std::string_view text, std::optional<std::uint16_t> defaultPort) {
    const auto parts = split(text);
    if (const auto* refusal = std::get_if<Refusal>(&parts)) return *refusal;
    const Split& s = std::get<Split>(parts);
    if (auto refusal = hostRefusal(s.host)) return *refusal;
    if (!s.port) {
        // parseSignalKEndpoint passes no default, so its port is required.
        if (!defaultPort) return Refusal{"the port is missing: give HOST:PORT"};
        return Endpoint{std::string(s.host), *defaultPort};
    }
    const auto number = port(*s.port);
    if (const auto* refusal = std::get_if<Refusal>(&number)) return *refusal;
    return Endpoint{std::string(s.host), std::get<std::uint16_t>(number)};
}

}  // namespace

EndpointResult parseMqttEndpoint(std::string_view text, bool tls) {
    return parse(text, tls ? defaultMqttTlsPort : defaultMqttPort);
}

EndpointResult parseSignalKEndpoint(std::string_view text) { return parse(text, std::nullopt); }

}  // namespace qm03
