// JSON text for the status lines and the payloads published to the boat's network: the
// pieces are written as text and joined, so every payload is one line in a fixed order.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm03::json {

// A JSON string with quotes; control characters as \u00XX.
std::string quoted(std::string_view text);

// Rounded on its decimal form to `resolution` (a formatMask mask such as "0.000"),
// then the shortest plain decimal; never "-0".
std::string number(double value, std::string_view resolution);

// Members in the order given; each value is JSON text already.
using Members = std::vector<std::pair<std::string, std::string>>;
std::string object(const Members& members);

// Items are JSON text already.
std::string array(const std::vector<std::string>& items);

}  // namespace qm03::json
