// The lamps' texts in the window's language.
#pragma once

#include <QString>

#include <string_view>

namespace qm03app {

// A lamp's text, made of its lit bits' texts as they stand, each one translated.
QString lampText(std::string_view text);

// The text of the bit named `name` (IndicatorBit::name), translated, without its trailing
// blanks and ";"; `fallback` when no bit has that name.
QString bitText(std::string_view name, std::string_view fallback);

}  // namespace qm03app
