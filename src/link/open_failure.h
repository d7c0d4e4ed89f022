// Why a serial device could not be opened and what the user can do about it, from
// facts the platform half reads off the system (the device file, its group, the
// account's groups, a lock file). No system calls here: the facts come in, text goes out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/translatable.h"

namespace qm03 {

// What the port itself reported when the open failed.
enum class PortOpenError { NotFound, PermissionRefused, Other };

// A running program that a lock file names as the device's holder.
struct LockHolder {
    long pid = 0;
    std::string program;  // empty when neither the lock file nor the system says
    std::string account;  // the account the process runs as; empty when unknown
    bool operator==(const LockHolder&) const = default;
};

// A lock file whose process has ended, yet still there after the open: this account could
// not remove it (another account's lock in a sticky folder such as /run/lock).
struct StaleLock {
    std::string path;
    long pid = 0;
    bool operator==(const StaleLock&) const = default;
};

struct DeviceFacts {
    std::string device;  // its path; empty when the chosen device vanished before the open
    PortOpenError error = PortOpenError::Other;
    bool exists = false;
    bool readWriteAllowed = false;  // this account may read and write the device file
    std::string group;              // the group owning the device file; empty when it has no name
    bool accountInGroup = false;    // the group database lists this account in `group`
    bool sessionInGroup = false;    // this login session already carries `group`
    std::optional<LockHolder> lockHolder;
    std::optional<StaleLock> staleLock;  // only when no running program holds the device
    bool operator==(const DeviceFacts&) const = default;
};

enum class OpenFailureCause { Unplugged, NoPermission, InUse, LockLeftBehind, Other };

OpenFailureCause openFailureCause(const DeviceFacts& facts);

// Whom a remedy speaks to: the window's user chooses a port in its list and presses
// Connect; the command line's runs qm03 again with the port given by --port.
enum class FrontEnd { Window, CommandLine };

// What to do, in the user's words (the window's through `lookup`); empty when nothing
// sure can be said.
std::string openFailureRemedy(const DeviceFacts& facts, FrontEnd frontEnd = FrontEnd::Window,
                              TextLookup lookup = untranslated);

// What a serial lock file says: the holder's PID, as text on the first line (padded in
// the UUCP way or not), and maybe the program after it on that line or on the next one.
struct LockFileContent {
    long pid = 0;
    std::string program;
    bool operator==(const LockFileContent&) const = default;
};

// nullopt when the text starts with no positive PID (a binary or foreign lock file).
std::optional<LockFileContent> parseLockFile(std::string_view text);

// The lock file's name for a device's own path, links already followed: "/dev/ttyUSB0"
// gives "LCK..ttyUSB0"; the "/dev/" prefix goes and further slashes become "_", as the
// serial port library names it.
std::string lockFileName(std::string_view devicePath);

}  // namespace qm03
