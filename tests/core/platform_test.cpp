// The platform facts, one table per function, each with Windows, macOS and Linux
// described rather than run: whole answers, on any machine.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/platform.h"

namespace qm03 {
namespace {

Platform onWindows() {
    Platform p;
    p.kind = PlatformKind::Windows;
    p.version = "10.0.19045";
    p.home = "C:\\Users\\Ann";
    p.userProfile = "C:\\Users\\Ann";
    p.path = "C:\\Windows\\system32;C:\\Windows";
    return p;
}

Platform onMac(std::string version = "14.2.1") {
    Platform p;
    p.kind = PlatformKind::MacOS;
    p.version = std::move(version);
    p.home = "/Users/ann";
    p.path = "/usr/bin:/bin:/usr/sbin:/sbin";
    return p;
}

Platform onLinux(std::string userDirs = {}) {
    Platform p;
    p.kind = PlatformKind::Linux;
    p.version = "6.1.0-18-amd64";
    p.home = "/home/ann";
    p.path = "/usr/local/bin:/usr/bin:/bin";
    p.userDirs = std::move(userDirs);
    return p;
}

Platform onOther() {
    Platform p = onLinux();
    p.kind = PlatformKind::Other;
    return p;
}

using Folders = std::vector<std::string>;

TEST(LockFolders, ByPlatform) {
    const Folders unixFolders = {"/var/lock", "/run/lock", "/var/spool/locks", "/var/spool/uucp", "/tmp", "/var/tmp"};
    const struct {
        const char* name;
        Platform platform;
        Folders expected;
    } cases[] = {
        {"Windows: the exclusive open is the lock", onWindows(), {}},
        {"macOS: UUCP's folder read, /tmp written, as Qt does there", onMac(), {"/var/spool/uucp", "/tmp"}},
        {"Linux: Qt's order, as before", onLinux(), unixFolders},
        {"another Unix: as Linux", onOther(), unixFolders},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lockFolders(c.platform), c.expected);
    }
}

TEST(DocumentsFolder, ByPlatform) {
    const auto with = [](Platform p, auto change) {
        change(p);
        return p;
    };
    const std::string standard = "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
    const struct {
        const char* name;
        Platform platform;
        std::string expected;
    } cases[] = {
        {"Windows: the profile's Documents", onWindows(), "C:\\Users\\Ann\\Documents"},
        {"Windows: a profile ending with a backslash", with(onWindows(), [](Platform& p) { p.userProfile = "D:\\"; }),
         "D:\\Documents"},
        {"Windows: no USERPROFILE, the home folder",
         with(onWindows(), [](Platform& p) { p.userProfile.clear(); p.home = "C:\\Users\\Bob"; }),
         "C:\\Users\\Bob\\Documents"},
        {"Windows: neither", with(onWindows(), [](Platform& p) { p.userProfile.clear(); p.home.clear(); }), ""},
        {"Windows: XDG means nothing there",
         with(onWindows(), [](Platform& p) { p.xdgDocumentsDir = "/x"; p.userDirs = "XDG_DOCUMENTS_DIR=\"/y\"\n"; }),
         "C:\\Users\\Ann\\Documents"},
        {"macOS: ~/Documents", onMac(), "/Users/ann/Documents"},
        {"macOS: XDG means nothing there",
         with(onMac(), [](Platform& p) { p.xdgDocumentsDir = "/x"; p.userDirs = "XDG_DOCUMENTS_DIR=\"/y\"\n"; }),
         "/Users/ann/Documents"},
        {"macOS: no home folder", with(onMac(), [](Platform& p) { p.home.clear(); }), ""},
        {"Linux: no user-dirs.dirs, ~/Documents", onLinux(), "/home/ann/Documents"},
        {"Linux: the standard user-dirs.dirs", onLinux(standard), "/home/ann/Documents"},
        {"Linux: a translated name", onLinux("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"), "/home/ann/Dokumente"},
        {"Linux: an absolute folder", onLinux("XDG_DOCUMENTS_DIR=\"/data/ann/docs\"\n"), "/data/ann/docs"},
        {"Linux: without quotes", onLinux("XDG_DOCUMENTS_DIR=$HOME/Docs\n"), "/home/ann/Docs"},
        {"Linux: CRLF line ends", onLinux("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\r\n"), "/home/ann/Docs"},
        {"Linux: the last line counts",
         onLinux("XDG_DOCUMENTS_DIR=\"$HOME/Old\"\nXDG_DOCUMENTS_DIR=\"$HOME/New\"\n"), "/home/ann/New"},
        {"Linux: a comment is no line", onLinux("# XDG_DOCUMENTS_DIR=\"$HOME/No\"\n"), "/home/ann/Documents"},
        {"Linux: a relative name is ignored", onLinux("XDG_DOCUMENTS_DIR=\"Docs\"\n"), "/home/ann/Documents"},
        {"Linux: $HOMEX is not $HOME", onLinux("XDG_DOCUMENTS_DIR=\"$HOMEX/Docs\"\n"), "/home/ann/Documents"},
        {"Linux: the environment's, when user-dirs.dirs does not say",
         with(onLinux("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"), [](Platform& p) { p.xdgDocumentsDir = "/srv/docs"; }),
         "/srv/docs"},
        {"Linux: user-dirs.dirs before the environment",
         with(onLinux(standard), [](Platform& p) { p.xdgDocumentsDir = "/srv/docs"; }), "/home/ann/Documents"},
        {"Linux: a relative environment value is ignored",
         with(onLinux(), [](Platform& p) { p.xdgDocumentsDir = "docs"; }), "/home/ann/Documents"},
        {"Linux: no home folder, user-dirs.dirs naming $HOME",
         with(onLinux(standard), [](Platform& p) { p.home.clear(); }), ""},
        {"Linux: no home folder, an absolute name",
         with(onLinux("XDG_DOCUMENTS_DIR=\"/data/docs\"\n"), [](Platform& p) { p.home.clear(); }), "/data/docs"},
        {"another Unix: as Linux", with(onOther(), [](Platform& p) { p.userDirs = "XDG_DOCUMENTS_DIR=\"/d\"\n"; }),
         "/d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(documentsFolder(c.platform), c.expected);
    }
}

TEST(ListedPort, ByPlatform) {
    const auto shown = [](const char* name, const char* path) { return std::optional<ListedPort>({name, path}); };
    const std::optional<ListedPort> left;
    const struct {
        const char* name;
        Platform platform;
        const char* systemLocation;
        std::optional<ListedPort> expected;
    } cases[] = {
        {"Windows: COM3 as Qt gives it", onWindows(), "\\\\.\\COM3", shown("COM3", "\\\\.\\COM3")},
        {"Windows: COM10 needs the device namespace", onWindows(), "\\\\.\\COM10", shown("COM10", "\\\\.\\COM10")},
        {"Windows: a bare name", onWindows(), "COM4", shown("COM4", "\\\\.\\COM4")},
        {"Windows: the slash spelling", onWindows(), "//./COM5", shown("COM5", "\\\\.\\COM5")},
        {"Windows: the namespace alone", onWindows(), "\\\\.\\", left},
        {"Windows: nothing", onWindows(), "", left},
        {"macOS: the call-out device", onMac(), "/dev/cu.usbserial-A50285BI",
         shown("cu.usbserial-A50285BI", "/dev/cu.usbserial-A50285BI")},
        {"macOS: its dial-in twin waits for carrier", onMac(), "/dev/tty.usbserial-A50285BI", left},
        {"macOS: Bluetooth's twin too", onMac(), "/dev/tty.Bluetooth-Incoming-Port", left},
        {"macOS: a pseudo-terminal has no dot", onMac(), "/dev/ttys003", shown("ttys003", "/dev/ttys003")},
        {"Linux: as before", onLinux(), "/dev/ttyUSB0", shown("ttyUSB0", "/dev/ttyUSB0")},
        {"Linux: a tty. name is Linux's own", onLinux(), "/dev/tty.usb", shown("tty.usb", "/dev/tty.usb")},
        {"Linux: outside /dev", onLinux(), "/tmp/pty", shown("/tmp/pty", "/tmp/pty")},
        {"Linux: nothing", onLinux(), "", left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listedPort(c.platform, c.systemLocation), c.expected);
    }
}

TEST(DeviceToOpen, ByPlatform) {
    const struct {
        const char* name;
        Platform platform;
        const char* given;
        const char* expected;
    } cases[] = {
        {"Windows: COM3", onWindows(), "COM3", "\\\\.\\COM3"},
        {"Windows: COM10 only opens so", onWindows(), "COM10", "\\\\.\\COM10"},
        {"Windows: lower case kept", onWindows(), "com7", "\\\\.\\com7"},
        {"Windows: a virtual port's name", onWindows(), "CNCA0", "\\\\.\\CNCA0"},
        {"Windows: already in the namespace", onWindows(), "\\\\.\\COM3", "\\\\.\\COM3"},
        {"Windows: the slash spelling", onWindows(), "//./COM3", "//./COM3"},
        {"Windows: a path with a drive letter", onWindows(), "C:\\dev\\port", "C:\\dev\\port"},
        {"Windows: nothing", onWindows(), "", ""},
        {"macOS: the dial-in device opens as its call-out twin", onMac(), "/dev/tty.usbserial-X",
         "/dev/cu.usbserial-X"},
        {"macOS: the call-out device as given", onMac(), "/dev/cu.usbserial-X", "/dev/cu.usbserial-X"},
        {"macOS: a pseudo-terminal as given", onMac(), "/dev/ttys003", "/dev/ttys003"},
        {"macOS: COM3 is no name there", onMac(), "COM3", "COM3"},
        {"Linux: as given", onLinux(), "/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"Linux: a by-id link as given", onLinux(), "/dev/serial/by-id/usb-FTDI-if00-port0",
         "/dev/serial/by-id/usb-FTDI-if00-port0"},
        {"Linux: tty. is no twin there", onLinux(), "/dev/tty.x", "/dev/tty.x"},
        {"Linux: COM3 as given", onLinux(), "COM3", "COM3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(deviceToOpen(c.platform, c.given), c.expected);
    }
}

TEST(CurrentPlatform, IsTheBuiltKind) { EXPECT_EQ(currentPlatform().kind, builtPlatformKind()); }

#if defined(__linux__)
// An environment variable set for one test, and put back as it was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(CurrentPlatform, ReadsTheEnvironmentAndUserDirs) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/qm03_platform_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "config");
    fs::create_directories(root / "home" / ".config");
    std::ofstream(root / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n";
    std::ofstream(root / "home" / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Default\"\n";

    const ScopedVariable home("HOME", (root / "home").string());
    const ScopedVariable documents("XDG_DOCUMENTS_DIR", std::nullopt);
    const ScopedVariable path("PATH", std::string("/opt/x/bin:/usr/bin"));
    {
        const ScopedVariable config("XDG_CONFIG_HOME", (root / "config").string());
        const Platform p = currentPlatform();
        EXPECT_EQ(p.kind, PlatformKind::Linux);
        EXPECT_EQ(p.home, (root / "home").string());
        EXPECT_EQ(p.xdgConfigHome, (root / "config").string());
        EXPECT_EQ(p.path, "/opt/x/bin:/usr/bin");
        EXPECT_FALSE(p.version.empty());  // uname's release
        EXPECT_EQ(documentsFolder(p), (root / "home" / "Papiers").string());
    }
    {
        // Without XDG_CONFIG_HOME, ~/.config's.
        const ScopedVariable config("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(documentsFolder(currentPlatform()), (root / "home" / "Default").string());
    }
    {
        // Neither file: ~/Documents, as Qt said before.
        const ScopedVariable config("XDG_CONFIG_HOME", (root / "nowhere").string());
        fs::remove(root / "home" / ".config" / "user-dirs.dirs");
        EXPECT_EQ(documentsFolder(currentPlatform()), (root / "home" / "Documents").string());
    }
    fs::remove_all(root);
}
#endif

}  // namespace
}  // namespace qm03
