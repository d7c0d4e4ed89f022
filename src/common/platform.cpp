#include "common/platform.h"

#include <cstdlib>
#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif

namespace qm03 {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool isAbsolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// The environment's value of `name` as UTF-8 text; empty when unset.
std::string environmentValue(const char* name) {
#if defined(_WIN32)
    // The wide environment: the narrow one is in the ANSI code page, not UTF-8.
    std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = ::_wgetenv(wide.c_str());
    if (!value || !*value) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, value, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, value, -1, text.data(), size, nullptr, nullptr);
    text.pop_back();  // the terminating NUL
    return text;
#else
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
#endif
}

#if !defined(_WIN32)
std::string homeFolder() {
    std::string home = environmentValue("HOME");
    if (!home.empty()) return home;
    const passwd* account = ::getpwuid(::getuid());
    return account && account->pw_dir ? std::string(account->pw_dir) : std::string();
}
#endif

#if !defined(_WIN32) && !defined(__APPLE__)
std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    std::string text;
    // user-dirs.dirs is a few lines; anything much longer is not one.
    constexpr std::size_t largest = 64 * 1024;
    text.resize(largest);
    file.read(text.data(), static_cast<std::streamsize>(largest));
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

// Where user-dirs.dirs is: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string configFolder(const Platform& platform) {
    if (isAbsolute(platform.xdgConfigHome)) return platform.xdgConfigHome;
    return platform.home.empty() ? std::string() : platform.home + "/.config";
}
#endif

// The Documents folder that user-dirs.dirs names, as Qt and GLib read it: the last
// XDG_DOCUMENTS_DIR="..." line, its quotes taken off and a leading $HOME replaced by
// the home folder. Empty when no line names an absolute folder.
std::string userDirsDocuments(const Platform& platform) {
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
    std::string found;
    std::string_view text = platform.userDirs;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!startsWith(line, key)) continue;
        std::string_view value = line.substr(key.size());
        if (value.size() > 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        std::string folder;
        if (value == "$HOME" || startsWith(value, "$HOME/")) {
            if (platform.home.empty()) continue;
            folder = platform.home + std::string(value.substr(5));
        } else {
            folder = std::string(value);
        }
        if (isAbsolute(folder)) found = std::move(folder);
    }
    return found;
}

std::string_view withoutPrefix(std::string_view text, std::string_view prefix) {
    return startsWith(text, prefix) ? text.substr(prefix.size()) : text;
}

constexpr std::string_view windowsDeviceNamespace = "\\\\.\\";

}  // namespace

Platform currentPlatform() {
    Platform platform;
    platform.kind = builtPlatformKind();
    platform.path = environmentValue("PATH");
#if defined(_WIN32)
    platform.userProfile = environmentValue("USERPROFILE");
    platform.home = platform.userProfile;
#else
    platform.home = homeFolder();
    platform.xdgConfigHome = environmentValue("XDG_CONFIG_HOME");
    platform.xdgDocumentsDir = environmentValue("XDG_DOCUMENTS_DIR");
#if !defined(__APPLE__)
    utsname names{};
    if (::uname(&names) == 0) platform.version = names.release;
    const std::string config = configFolder(platform);
    if (!config.empty()) platform.userDirs = fileText(config + "/user-dirs.dirs");
#endif
#endif
    return platform;
}

std::vector<std::string> lockFolders(const Platform& platform) {
    switch (platform.kind) {
        // CreateFile without sharing is the lock: a second open of a COM port fails.
        case PlatformKind::Windows: return {};
        // macOS has neither /var/lock nor /run/lock. What keeps other programs out there
        // is the TIOCEXCL exclusive open (every other open then fails with EBUSY), lock
        // file or not. The lock file is still written, in /tmp: that is where Qt's serial
        // port library, and so Qt's serial programs, put theirs and look for them on macOS
        // (the folders before it in its list are missing there or not writable), so they
        // see who holds the port. /var/spool/uucp, where UUCP's cu and tip lock, is read
        // for a holder's name; it is not writable for users.
        case PlatformKind::MacOS: return {"/var/spool/uucp", "/tmp"};
        // Qt's order, so both write their locks in one folder: on Debian /var/lock leads
        // to /run/lock; the others are older systems' places.
        case PlatformKind::Linux:
        case PlatformKind::Other: break;
    }
    return {"/var/lock", "/run/lock", "/var/spool/locks", "/var/spool/uucp", "/tmp", "/var/tmp"};
}

std::string documentsFolder(const Platform& platform) {
    switch (platform.kind) {
        case PlatformKind::Windows: {
            // The profile's own Documents. A Documents folder moved elsewhere (OneDrive's
            // backup, a redirected profile) is known only to the shell's known folders.
            const std::string& profile = platform.userProfile.empty() ? platform.home : platform.userProfile;
            if (profile.empty()) return {};
            const bool separated = profile.back() == '\\' || profile.back() == '/';
            return profile + (separated ? "" : "\\") + "Documents";
        }
        case PlatformKind::Linux:
        case PlatformKind::Other: {
            // user-dirs.dirs first (where the desktop keeps a translated or moved
            // Documents), then the environment's XDG_DOCUMENTS_DIR, as xdg-user-dir does.
            std::string named = userDirsDocuments(platform);
            if (!named.empty()) return named;
            if (isAbsolute(platform.xdgDocumentsDir)) return platform.xdgDocumentsDir;
            break;
        }
        case PlatformKind::MacOS: break;
    }
    return platform.home.empty() ? std::string() : platform.home + "/Documents";
}

std::optional<ListedPort> listedPort(const Platform& platform, std::string_view systemLocation) {
    if (systemLocation.empty()) return std::nullopt;
    switch (platform.kind) {
        case PlatformKind::Windows: {
            std::string_view name = withoutPrefix(withoutPrefix(systemLocation, windowsDeviceNamespace), "//./");
            if (name.empty()) return std::nullopt;
            return ListedPort{std::string(name), std::string(windowsDeviceNamespace) + std::string(name)};
        }
        case PlatformKind::MacOS:
            // Each device is there twice: /dev/tty.X, whose open waits for the modem's
            // carrier (which a USB adapter may never raise), and /dev/cu.X, which does not.
            if (startsWith(systemLocation, "/dev/tty.")) return std::nullopt;
            break;
        case PlatformKind::Linux:
        case PlatformKind::Other: break;
    }
    return ListedPort{std::string(withoutPrefix(systemLocation, "/dev/")), std::string(systemLocation)};
}

std::string deviceToOpen(const Platform& platform, std::string_view given) {
    switch (platform.kind) {
        case PlatformKind::MacOS:
            if (startsWith(given, "/dev/tty.")) return "/dev/cu." + std::string(given.substr(9));
            break;
        case PlatformKind::Windows:
            // A bare device name; only the \\.\ form opens COM10 and above.
            if (!given.empty() && given.find_first_of("\\/:") == std::string_view::npos) {
                return std::string(windowsDeviceNamespace) + std::string(given);
            }
            break;
        case PlatformKind::Linux:
        case PlatformKind::Other: break;
    }
    return std::string(given);
}

}  // namespace qm03
