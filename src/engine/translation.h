// The core's marked texts in the program's language: through the installed translators,
// so unchanged in qm03, which installs none.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace qm03engine {

// A lookup for the core's functions that compose texts (qm03::TextLookup).
std::string coreLookup(const char* text);

// A marked core text, as the core gave it, for display.
QString coreText(std::string_view text);

}  // namespace qm03engine
