#include "link/open_failure.h"

#include <cctype>

namespace qm03 {

namespace {

// Serial devices on Debian and its kin belong to this group unless the device says otherwise.
constexpr std::string_view usualGroup = "dialout";

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A command on a line of its own, indented, so it stands out and can be copied whole.
std::string commandLine(std::string_view command) { return "\n\n    " + std::string(command) + "\n\n"; }

// How the user tries again.
std::string_view retry(FrontEnd frontEnd) {
    return frontEnd == FrontEnd::Window ? "press Connect" : "run qm03 again";
}

std::string_view retryAgain(FrontEnd frontEnd) {
    return frontEnd == FrontEnd::Window ? "press Connect again" : "run qm03 again";
}

std::string joinGroup(std::string_view group, FrontEnd frontEnd) {
    return "Add your account to it with" + commandLine("sudo usermod -aG " + std::string(group) + " $USER") +
           "then log out and log in again, and " + std::string(retry(frontEnd)) + ".";
}

std::string noPermission(const DeviceFacts& f, FrontEnd frontEnd) {
    const std::string& device = f.device;
    if (f.group.empty()) {
        return "Your account may not use " + device + ". Serial devices usually belong to the group " +
               quoted(usualGroup) + ". " + joinGroup(usualGroup, frontEnd);
    }
    if (f.group == "root") {
        // Joining root's group would hand out far more than one serial port.
        return "Only the administrator may use " + device + ": it belongs to the group \"root\". Ask your "
               "administrator to give it to the group " + quoted(usualGroup) + " and to add your account to that group.";
    }
    if (!f.accountInGroup) {
        return "Your account may not use " + device + ": the device belongs to the group " + quoted(f.group) +
               ", and your account is not in it. " + joinGroup(f.group, frontEnd);
    }
    if (!f.sessionInGroup) {
        return "Your account is in the group " + quoted(f.group) + " that owns " + device +
               ", but this login session started before it was added. Log out and log in again, then " +
               std::string(retry(frontEnd)) + ".";
    }
    return "Your account is in the group " + quoted(f.group) + " that owns " + device +
           ", yet the system refused access: the device's permissions do not let that group read and write it. "
           "See them with" + commandLine("ls -l " + device) +
           "and ask your administrator to let the group read and write the device.";
}

std::string inUse(const DeviceFacts& f, FrontEnd frontEnd) {
    std::string holder;
    if (f.lockHolder) {
        const LockHolder& h = *f.lockHolder;
        const std::string process = "process " + std::to_string(h.pid);
        std::string about = process;
        if (!h.account.empty()) about += ", account " + h.account;
        holder = ": " + (h.program.empty() ? about : h.program + " (" + about + ")");
    } else {
        holder = " (a terminal program such as minicom or screen, or another copy of this tool)";
    }
    return "Another program is using " + f.device + holder + ". Close it, then " + std::string(retryAgain(frontEnd)) +
           ".";
}

std::string unplugged(const DeviceFacts& f, FrontEnd frontEnd) {
    const std::string device = f.device.empty() ? "The serial device" : "The device " + f.device;
    if (frontEnd == FrontEnd::Window) {
        return device + " is no longer there: its adapter was unplugged. Plug it in again, choose its port in the "
                        "list and press Connect.";
    }
    // A name typed on the command line may never have been there.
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
    // The account may use the device, yet the open was refused: another program holds
    // it exclusively.
    if (facts.error == PortOpenError::PermissionRefused) return OpenFailureCause::InUse;
    return OpenFailureCause::Other;
}

std::string openFailureRemedy(const DeviceFacts& facts, FrontEnd frontEnd) {
    switch (openFailureCause(facts)) {
        case OpenFailureCause::Unplugged: return unplugged(facts, frontEnd);
        case OpenFailureCause::NoPermission: return noPermission(facts, frontEnd);
        case OpenFailureCause::InUse: return inUse(facts, frontEnd);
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
