// The programmer's command: which avrdude runs, with which arguments, for a resources
// folder, a system, a serial device and a firmware file. No shell ever sees it: the
// program and its arguments go to the system as they are, so a path with quotes, "$",
// backquotes, semicolons or newlines reaches avrdude as one argument.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm03 {

enum class SystemKind { MacOS, Linux, Other };

struct SystemInfo {
    SystemKind kind = SystemKind::Linux;
    std::string version;  // dotted, such as "10.14.0"; only macOS's is used
};

// Compares two dotted versions number by number; a missing number counts as 0, and
// anything after a number's digits is ignored ("10.14" equals "10.14.0").
// Negative, zero or positive as `a` is below, equal to or above `b`.
int compareVersions(std::string_view a, std::string_view b);

struct ProgrammerCommand {
    std::string program;
    std::vector<std::string> arguments;
};

struct ProgrammerInputs {
    std::string resourcesFolder;
    SystemInfo system;
    std::string devicePath;
    std::string firmwarePath;
    // Whether the resources folder holds this file (a full path); decides, off macOS,
    // whether a shipped avrdude and its avrdude.conf are used.
    std::function<bool(const std::string&)> isShipped;
};

// On macOS: avrdude_mac with avrdude_mac.conf from version 10.14.0 on, avrdude_mac_old
// with avrdude_mac_old.conf below it, both from the resources folder. Elsewhere: the
// resources folder's avrdude when one is shipped, else "avrdude" from the PATH, with
// "-C" and the folder's avrdude.conf only when that is shipped. Then, always:
// -patmega2560 -cwiring -P <device> -b57600 -D -V -Uflash:w:<firmware>:i
ProgrammerCommand programmerCommand(const ProgrammerInputs& in);

// The command for a person to read, on one line: every part in double quotes, with
// backslash, double quote, line feed, carriage return and tab written as \\, \", \n,
// \r and \t. It is never run.
std::string commandLineText(const ProgrammerCommand& command);

}  // namespace qm03
