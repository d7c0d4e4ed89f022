// The command line's one-line refusals, "qm03: settings write: what is wrong", shared by
// the parser and the checks of the files it names.
#pragma once

#include <string>
#include <string_view>

#include "cli/cli_options.h"

namespace qm03cli {

inline constexpr std::string_view kProgram = "qm03";

// Refused, with the command as far as it is known (`where` may be empty).
Outcome refused(std::string_view where, const std::string& what);

std::string inQuotes(std::string_view text);

}  // namespace qm03cli
