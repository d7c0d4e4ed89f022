#include "link/open_failure.h"

#include <cctype>

#include "common/translatable.h"

namespace qm03 {

namespace {

// Serial devices on Debian and its kin belong to this group unless the device says otherwise.
constexpr std::string_view usualGroup = "dialout";

// A command on a line of its own, indented, so it stands out and can be copied whole.
std::string commandLine(std::string_view command) { return "\n\n    " + std::string(command) + "\n\n"; }

// How the user tries again. qm03 stays English, so its texts are not marked.
const char* retry(FrontEnd frontEnd) {
    return frontEnd == FrontEnd::Window ? QT_TRANSLATE_NOOP("qm03", "press Connect") : "run qm03 again";
}

const char* retryAgain(FrontEnd frontEnd) {
    return frontEnd == FrontEnd::Window ? QT_TRANSLATE_NOOP("qm03", "press Connect again") : "run qm03 again";
}

std::string joinGroup(std::string_view group, FrontEnd frontEnd, TextLookup lookup) {
    return fill(lookup(QT_TRANSLATE_NOOP("qm03", "Add your account to it with%1then log out and log in again, and %2.")),
                {commandLine("sudo usermod -aG " + std::string(group) + " $USER"), lookup(retry(frontEnd))});
}

std::string noPermission(const DeviceFacts& f, FrontEnd frontEnd, TextLookup lookup) {
    const std::string& device = f.device;
    if (f.group.empty()) {
        return fill(lookup(QT_TRANSLATE_NOOP("qm03", "Your account may not use %1. Serial devices usually belong to the "
                                                 "group \"%2\". %3")),
                    {device, usualGroup, joinGroup(usualGroup, frontEnd, lookup)});
    }
    if (f.group == "root") {
        // Joining root's group would hand out far more than one serial port.
        return fill(lookup(QT_TRANSLATE_NOOP("qm03", "Only the administrator may use %1: it belongs to the group \"root\". "
                                                 "Ask your administrator to give it to the group \"%2\" and to add "
                                                 "your account to that group.")),
                    {device, usualGroup});
    }
    if (!f.accountInGroup) {
        return fill(lookup(QT_TRANSLATE_NOOP("qm03", "Your account may not use %1: the device belongs to the group \"%2\", "
                                                 "and your account is not in it. %3")),
                    {device, f.group, joinGroup(f.group, frontEnd, lookup)});
    }
    if (!f.sessionInGroup) {
        return fill(lookup(QT_TRANSLATE_NOOP("qm03", "Your account is in the group \"%1\" that owns %2, but this login "
                                                 "session started before it was added. Log out and log in again, "
                                                 "then %3.")),
                    {f.group, device, lookup(retry(frontEnd))});
    }
    return fill(lookup(QT_TRANSLATE_NOOP("qm03", "Your account is in the group \"%1\" that owns %2, yet the system refused "
                                             "access: the device's permissions do not let that group read and write "
                                             "it. See them with%3and ask your administrator to let the group read "
                                             "and write the device.")),
                {f.group, device, commandLine("ls -l " + device)});
}

std::string inUse(const DeviceFacts& f, FrontEnd frontEnd, TextLookup lookup) {
    if (!f.lockHolder) {
        return fill(lookup(QT_TRANSLATE_NOOP("qm03", "Another program is using %1 (a terminal program such as minicom or "
                                                 "screen, or another copy of this tool). Close it, then %2.")),
                    {f.device, lookup(retryAgain(frontEnd))});
    }
    const LockHolder& h = *f.lockHolder;
    const std::string pid = std::to_string(h.pid);
    const std::string about = h.account.empty()
                                  ? fill(lookup(QT_TRANSLATE_NOOP("qm03", "process %1")), {pid})
                                  : fill(lookup(QT_TRANSLATE_NOOP("qm03", "process %1, account %2")), {pid, h.account});
    const std::string holder = h.program.empty() ? about : h.program + " (" + about + ")";
    return fill(lookup(QT_TRANSLATE_NOOP("qm03", "Another program is using %1: %2. Close it, then %3.")),
                {f.device, holder, lookup(retryAgain(frontEnd))});
}

std::string staleLock(const DeviceFacts& f, FrontEnd frontEnd, TextLookup lookup) {
    const StaleLock& lock = *f.staleLock;
    return fill(lookup(QT_TRANSLATE_NOOP("qm03", "%1 is still locked by process %2, which has ended: its lock file was "
                                             "left behind, and your account may not remove it. Remove it with%3then "
                                             "%4.")),
                {f.device, std::to_string(lock.pid), commandLine("sudo rm " + lock.path), lookup(retryAgain(frontEnd))});
}

std::string unplugged(const DeviceFacts& f, FrontEnd frontEnd, TextLookup lookup) {
    if (frontEnd == FrontEnd::Window) {
        if (f.device.empty()) {
            return lookup(QT_TRANSLATE_NOOP("qm03", "The serial device is no longer there: its adapter was unplugged. "
                                                "Plug it in again, choose its port in the list and press Connect."));
        }
        return fill(lookup(QT_TRANSLATE_NOOP("qm03", "The device %1 is no longer there: its adapter was unplugged. Plug "
                                                 "it in again, choose its port in the list and press Connect.")),
                    {f.device});
    }
    // A name typed on the command line may never have been there.
    const std::string device = f.device.empty() ? "The serial device" : "The device " + f.device;
    return device + " is not there: its adapter is unplugged, or the name is wrong. Plug it in, list the serial "
                    "devices with" + commandLine("qm03 ports") +
           "and give one of their names with --port; a /dev/serial/by-id name stays the same each time the "
           "adapter is plugged in.";
}

}  // namespace

OpenFailureCause openFailureCause(const DeviceFacts& facts) {
    if (!facts.exists) return OpenFailureCause::Unplugged;
    if (!facts.readWriteAllowed) return OpenFailureCause::NoPermission;
    if (facts.lockHolder) return OpenFailureCause::InUse;
    if (facts.staleLock) return OpenFailureCause::LockLeftBehind;
    // The account may use the device, yet the open was refused: another program holds
    // it exclusively.
    if (facts.error == PortOpenError::PermissionRefused) return OpenFailureCause::InUse;
    return OpenFailureCause::Other;
}

std::string openFailureRemedy(const DeviceFacts& facts, FrontEnd frontEnd, TextLookup lookup) {
    switch (openFailureCause(facts)) {
        case OpenFailureCause::Unplugged: return unplugged(facts, frontEnd, lookup);
        case OpenFailureCause::NoPermission: return noPermission(facts, frontEnd, lookup);
        case OpenFailureCause::InUse: return inUse(facts, frontEnd, lookup);
        case OpenFailureCause::LockLeftBehind: return staleLock(facts, frontEnd, lookup);
        case OpenFailureCause::Other: break;
    }
    return {};
}

std::optional<LockFileContent> parseLockFile(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) ++at;

    long pid = 0;
    const std::size_t digitsStart = at;
    // A PID above this is no process: pid_max cannot exceed 2^22.
    constexpr long largestPid = 1L << 22;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        pid = pid * 10 + (text[at] - '0');
        if (pid > largestPid) return std::nullopt;
        ++at;
    }
    if (at == digitsStart || pid <= 0) return std::nullopt;
    if (at < text.size() && !isBlank(text[at]) && text[at] != '\n' && text[at] != '\r') return std::nullopt;

    const auto word = [&](std::size_t from) {
        while (from < text.size() && isBlank(text[from])) ++from;
        std::size_t end = from;
        while (end < text.size() && !isBlank(text[end]) && text[end] != '\n' && text[end] != '\r') ++end;
        return std::pair{std::string(text.substr(from, end - from)), end};
    };
    auto [program, end] = word(at);
    if (program.empty()) {
        // The program may stand on the next line instead.
        while (end < text.size() && isBlank(text[end])) ++end;
        if (end < text.size() && text[end] == '\r') ++end;
        if (end < text.size() && text[end] == '\n') program = word(end + 1).first;
    }
    return LockFileContent{pid, program};
}

std::string lockFileName(std::string_view devicePath) {
    constexpr std::string_view devFolder = "/dev/";
    if (devicePath.substr(0, devFolder.size()) == devFolder) devicePath.remove_prefix(devFolder.size());
    std::string name(devicePath);
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return "LCK.." + name;
}

}  // namespace qm03
