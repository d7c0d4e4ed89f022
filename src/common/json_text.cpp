#include "common/json_text.h"

#include <charconv>
#include <cmath>

#include "common/text.h"

namespace qm03::json {

std::string quoted(std::string_view text) {
    constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string number(double value, std::string_view resolution) {
    // JSON has no NaN or infinity; no quantity produces them.
    if (!std::isfinite(value)) return "null";
    const std::string rounded = formatMask(value, resolution);
    double shortest = 0.0;
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), shortest);
    if (shortest == 0.0) shortest = 0.0;  // drops the sign of -0
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, shortest, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string object(const Members& members) {
    std::string out = "{";
    for (const auto& [key, value] : members) {
        if (out.size() > 1) out += ',';
        out += quoted(key) + ':' + value;
    }
    return out + '}';
}

std::string array(const std::vector<std::string>& items) {
    std::string out = "[";
    for (const std::string& item : items) {
        if (out.size() > 1) out += ',';
        out += item;
    }
    return out + ']';
}

}  // namespace qm03::json
