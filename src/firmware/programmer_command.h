// The programmer's command: which avrdude runs, with which arguments, for a resources
// folder, a system, a serial device and a firmware file. No shell ever sees it: the
// program and its arguments go to the system as they are, so a path with quotes, "$",
// backquotes, semicolons or newlines reaches avrdude as one argument.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform.h"

namespace qm03 {

// Compares two dotted versions number by number; a missing number counts as 0, and
// anything after a number's digits is ignored ("10.14" equals "10.14.0").
// Negative, zero or positive as `a` is below, equal to or above `b`.
int compareVersions(std::string_view a, std::string_view b);

// Whether macOS of `version` runs the shipped avrdude_mac (10.14.0 and later, any
// number of parts: "10.14", "10.14.6.1") rather than avrdude_mac_old. A text that does
// not start with a number (empty, garbage) runs avrdude_mac too: Qt 6, which this program
// is built on, needs macOS 10.14 or later, so a Mac running it takes the current build;
// the old one is for a version that says it is older.
bool macRunsCurrentBuild(std::string_view version);

struct ProgrammerCommand {
    std::string program;
    std::vector<std::string> arguments;
    // The run's last line when `program` cannot be started: what to install, in the
    // system's way. Empty: run_outcome.h's kProgrammerMissingText.
    std::string missingText;
};

struct ProgrammerInputs {
    std::string resourcesFolder;
    Platform platform;
    std::string devicePath;
    std::string firmwarePath;
    // Whether there is a file at this full path: decides whether the resources folder's
    // avrdude and configuration are used, and which installed avrdude runs.
    std::function<bool(const std::string&)> isFile;
};

// Which avrdude runs, by platform (R: the resources folder):
// - macOS: R/avrdude_mac with -C R/avrdude_mac.conf (macRunsCurrentBuild), else
//   R/avrdude_mac_old with -C R/avrdude_mac_old.conf, when that build is shipped; else
//   Homebrew's /opt/homebrew/bin/avrdude (Apple silicon), then /usr/local/bin/avrdude
//   (Intel), each with its own configuration (no -C); else "avrdude" from the PATH, and
//   when that fails to start the run says to install it with Homebrew.
// - Windows: R\avrdude.exe when shipped, with -C R\avrdude.conf when that is shipped;
//   else the first avrdude.exe in a folder of PATH, with its own configuration (one
//   beside it, avrdude's rule there); else R\avrdude.exe all the same, which fails to
//   start, and the run says where to put it.
// - Linux and others: R/avrdude when shipped, else "avrdude" from the PATH; -C with
//   R/avrdude.conf whenever that is shipped.
// Then, always: -patmega2560 -cwiring -P <device> -b57600 -D -V -Uflash:w:<firmware>:i.
// avrdude takes the filename of -U up to its last colon, so a firmware path with colons
// of its own (C:\fw\x.hex) reaches it whole: the ":i" format is always given, which
// avrdude's manual makes mandatory for such a name.
ProgrammerCommand programmerCommand(const ProgrammerInputs& in);

// The command for a person to read, on one line: every part in double quotes, with
// backslash, double quote, line feed, carriage return and tab written as \\, \", \n,
// \r and \t. It is never run.
std::string commandLineText(const ProgrammerCommand& command);

}  // namespace qm03
