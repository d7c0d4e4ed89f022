// The program's version, as the build was given it: for what names the program to others
// (Home Assistant's origin block, --version).
#pragma once

#include <string_view>

namespace qm03 {

std::string_view programVersion();

}  // namespace qm03
