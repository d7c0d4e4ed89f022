// The system the program runs on, as one value, and what follows from it: where serial
// lock files go, where the Documents folder is, which serial devices the port list shows
// and which device file is opened for one. currentPlatform() reads the running system;
// everything else is a pure function of the value, so tests describe Windows, macOS and
// Linux on any machine. Where the avrdude programmer is looked for is
// firmware/programmer_command.h's, from the same value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm03 {

enum class PlatformKind { Windows, MacOS, Linux, Other };

struct Platform {
    PlatformKind kind = PlatformKind::Linux;
    // The system's version, dotted ("14.2.1"); only macOS's is used (which avrdude build
    // runs). The engine fills it on macOS and Windows (qm03engine::systemPlatform()).
    std::string version;
    // The account's home folder: $HOME (else the account's entry); on Windows
    // %USERPROFILE%.
    std::string home;
    // The environment's values that matter here, empty when unset.
    std::string xdgConfigHome;    // Linux: the folder of user-dirs.dirs, ~/.config when unset
    std::string xdgDocumentsDir;  // Linux: Documents, when user-dirs.dirs does not name it
    std::string userProfile;      // Windows: %USERPROFILE%
    std::string path;             // PATH: where Windows's avrdude.exe is looked for
    // Linux: the text of user-dirs.dirs, where the desktop keeps the Documents folder's
    // name (xdg-user-dirs); empty when there is none.
    std::string userDirs;
};

// The kind this program was built for.
constexpr PlatformKind builtPlatformKind() {
#if defined(_WIN32)
    return PlatformKind::Windows;
#elif defined(__APPLE__)
    return PlatformKind::MacOS;
#elif defined(__linux__)
    return PlatformKind::Linux;
#else
    return PlatformKind::Other;
#endif
}

// The running system, read now: the built kind, the home folder, the environment's
// values and user-dirs.dirs. The version is uname's release on Linux and other Unix
// systems; on macOS (whose kernel version is Darwin's, not the system's) and Windows it
// is left empty for the engine to fill.
Platform currentPlatform();

// The folders serial lock files ("LCK..ttyUSB0") are looked for in, in order; a lock is
// written in the first one this account may write in.
std::vector<std::string> lockFolders(const Platform& platform);

// The user's Documents folder, where the status logs and settings backups go; empty when
// the platform gives none (no home folder).
std::string documentsFolder(const Platform& platform);

// A serial device as the port list shows it: the name in the list, and the device file
// opened for it.
struct ListedPort {
    std::string name;
    std::string path;
    bool operator==(const ListedPort&) const = default;
};

// How the port list shows the device the system enumerates at `systemLocation`; nullopt
// for one it leaves out (macOS's /dev/tty.* twin of each /dev/cu.* device).
std::optional<ListedPort> listedPort(const Platform& platform, std::string_view systemLocation);

// The device file opened for a device the user names (qm03 --port, the window's extra
// devices): macOS's /dev/tty.X as /dev/cu.X, Windows's COM10 as \\.\COM10; anything
// else as given.
std::string deviceToOpen(const Platform& platform, std::string_view given);

}  // namespace qm03
