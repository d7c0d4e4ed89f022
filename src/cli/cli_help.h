// What qm03 prints for --help and --version, from the rows of its commands and exit codes.
#pragma once

#include <string>

namespace qm03cli {

// "qm03 2.0.9", the build's version.
std::string versionText();

// `qm03 --help`: the commands, the common options, the exit codes and an example of each.
std::string helpText();

}  // namespace qm03cli
