#include <gtest/gtest.h>

#include "link/open_failure.h"

namespace qm03 {
namespace {

constexpr auto refused = PortOpenError::PermissionRefused;
constexpr auto notFound = PortOpenError::NotFound;
constexpr auto other = PortOpenError::Other;
constexpr bool yes = true;
constexpr bool no = false;

// The facts of /dev/ttyUSB0, one column each.
DeviceFacts ttyUSB0(PortOpenError error, bool exists, bool readWrite, std::string group, bool accountIn,
                    bool sessionIn, std::optional<LockHolder> holder = std::nullopt) {
    return DeviceFacts{"/dev/ttyUSB0", error, exists, readWrite, std::move(group), accountIn, sessionIn, std::move(holder),
                       std::nullopt};
}

struct RemedyCase {
    const char* name;
    DeviceFacts facts;
    OpenFailureCause cause;
    const char* window;
    const char* commandLine;
};

TEST(OpenFailureRemedy, CauseAndWordsFromTheFactsForEachFrontEnd) {
    using enum OpenFailureCause;
    const LockHolder minicom{812, "minicom", "anna"};
    // facts: error, exists, may read and write, group, account in it, session in it, lock holder
    const RemedyCase cases[] = {
        {"permission: not in the device's group", ttyUSB0(refused, yes, no, "dialout", no, no), NoPermission,
         "Your account may not use /dev/ttyUSB0: the device belongs to the group \"dialout\", and your account is "
         "not in it. Add your account to it with\n\n    sudo usermod -aG dialout $USER\n\nthen log out and log in "
         "again, and press Connect.",
         "Your account may not use /dev/ttyUSB0: the device belongs to the group \"dialout\", and your account is "
         "not in it. Add your account to it with\n\n    sudo usermod -aG dialout $USER\n\nthen log out and log in "
         "again, and run qm03 again."},
        {"permission: the group is named from the device, not assumed", ttyUSB0(refused, yes, no, "uucp", no, no),
         NoPermission,
         "Your account may not use /dev/ttyUSB0: the device belongs to the group \"uucp\", and your account is "
         "not in it. Add your account to it with\n\n    sudo usermod -aG uucp $USER\n\nthen log out and log in "
         "again, and press Connect.",
         "Your account may not use /dev/ttyUSB0: the device belongs to the group \"uucp\", and your account is "
         "not in it. Add your account to it with\n\n    sudo usermod -aG uucp $USER\n\nthen log out and log in "
         "again, and run qm03 again."},
        {"permission: added to the group, not yet logged in again", ttyUSB0(refused, yes, no, "dialout", yes, no),
         NoPermission,
         "Your account is in the group \"dialout\" that owns /dev/ttyUSB0, but this login session started before "
         "it was added. Log out and log in again, then press Connect.",
         "Your account is in the group \"dialout\" that owns /dev/ttyUSB0, but this login session started before "
         "it was added. Log out and log in again, then run qm03 again."},
        {"permission: in the group, yet the group may not read and write",
         ttyUSB0(refused, yes, no, "dialout", yes, yes), NoPermission,
         "Your account is in the group \"dialout\" that owns /dev/ttyUSB0, yet the system refused access: the "
         "device's permissions do not let that group read and write it. See them with\n\n    ls -l /dev/ttyUSB0\n\n"
         "and ask your administrator to let the group read and write the device.",
         "Your account is in the group \"dialout\" that owns /dev/ttyUSB0, yet the system refused access: the "
         "device's permissions do not let that group read and write it. See them with\n\n    ls -l /dev/ttyUSB0\n\n"
         "and ask your administrator to let the group read and write the device."},
        {"permission: the group has no name, the usual one is offered", ttyUSB0(refused, yes, no, "", no, no),
         NoPermission,
         "Your account may not use /dev/ttyUSB0. Serial devices usually belong to the group \"dialout\". Add your "
         "account to it with\n\n    sudo usermod -aG dialout $USER\n\nthen log out and log in again, and press "
         "Connect.",
         "Your account may not use /dev/ttyUSB0. Serial devices usually belong to the group \"dialout\". Add your "
         "account to it with\n\n    sudo usermod -aG dialout $USER\n\nthen log out and log in again, and run qm03 "
         "again."},
        {"permission: root's device, joining root is not offered", ttyUSB0(refused, yes, no, "root", no, no),
         NoPermission,
         "Only the administrator may use /dev/ttyUSB0: it belongs to the group \"root\". Ask your administrator "
         "to give it to the group \"dialout\" and to add your account to that group.",
         "Only the administrator may use /dev/ttyUSB0: it belongs to the group \"root\". Ask your administrator "
         "to give it to the group \"dialout\" and to add your account to that group."},
        {"permission outranks a lock: access is the first thing to mend",
         ttyUSB0(refused, yes, no, "dialout", yes, no, minicom), NoPermission,
         "Your account is in the group \"dialout\" that owns /dev/ttyUSB0, but this login session started before "
         "it was added. Log out and log in again, then press Connect.",
         "Your account is in the group \"dialout\" that owns /dev/ttyUSB0, but this login session started before "
         "it was added. Log out and log in again, then run qm03 again."},
        {"in use: the lock names program, process and account", ttyUSB0(refused, yes, yes, "dialout", yes, yes, minicom),
         InUse,
         "Another program is using /dev/ttyUSB0: minicom (process 812, account anna). Close it, then press "
         "Connect again.",
         "Another program is using /dev/ttyUSB0: minicom (process 812, account anna). Close it, then run qm03 "
         "again."},
        {"in use: the lock names the process only", ttyUSB0(other, yes, yes, "dialout", yes, yes, LockHolder{4242, "", ""}),
         InUse, "Another program is using /dev/ttyUSB0: process 4242. Close it, then press Connect again.",
         "Another program is using /dev/ttyUSB0: process 4242. Close it, then run qm03 again."},
        {"in use: program known, account not",
         ttyUSB0(other, yes, yes, "dialout", yes, yes, LockHolder{4242, "qm03-diagnostic", ""}), InUse,
         "Another program is using /dev/ttyUSB0: qm03-diagnostic (process 4242). Close it, then press Connect "
         "again.",
         "Another program is using /dev/ttyUSB0: qm03-diagnostic (process 4242). Close it, then run qm03 again."},
        {"in use: refused with access allowed and no lock, the holder is unknown",
         ttyUSB0(refused, yes, yes, "dialout", yes, yes), InUse,
         "Another program is using /dev/ttyUSB0 (a terminal program such as minicom or screen, or another copy of "
         "this tool). Close it, then press Connect again.",
         "Another program is using /dev/ttyUSB0 (a terminal program such as minicom or screen, or another copy of "
         "this tool). Close it, then run qm03 again."},
        {"stale: the lock of an ended process that this account may not remove",
         [] {
             DeviceFacts f = ttyUSB0(refused, yes, yes, "dialout", yes, yes);
             f.staleLock = StaleLock{"/run/lock/LCK..ttyUSB0", 3120};
             return f;
         }(),
         LockLeftBehind,
         "/dev/ttyUSB0 is still locked by process 3120, which has ended: its lock file was left behind, and your "
         "account may not remove it. Remove it with\n\n    sudo rm /run/lock/LCK..ttyUSB0\n\nthen press Connect "
         "again.",
         "/dev/ttyUSB0 is still locked by process 3120, which has ended: its lock file was left behind, and your "
         "account may not remove it. Remove it with\n\n    sudo rm /run/lock/LCK..ttyUSB0\n\nthen run qm03 again."},
        {"unplugged: the device file is gone", ttyUSB0(notFound, no, no, "", no, no), Unplugged,
         "The device /dev/ttyUSB0 is no longer there: its adapter was unplugged. Plug it in again, choose its port "
         "in the list and press Connect.",
         "The device /dev/ttyUSB0 is not there: its adapter is unplugged, or the name is wrong. Plug it in, list "
         "the serial devices with\n\n    qm03 ports\n\nand give one of their names with --port; a "
         "/dev/serial/by-id name stays the same each time the adapter is plugged in."},
        {"unplugged before the open: no path to name", DeviceFacts{}, Unplugged,
         "The serial device is no longer there: its adapter was unplugged. Plug it in again, choose its port in "
         "the list and press Connect.",
         "The serial device is not there: its adapter is unplugged, or the name is wrong. Plug it in, list the "
         "serial devices with\n\n    qm03 ports\n\nand give one of their names with --port; a /dev/serial/by-id "
         "name stays the same each time the adapter is plugged in."},
        {"other: not a serial device, nothing sure to say", ttyUSB0(other, yes, yes, "dialout", yes, yes), Other, "",
         ""},
        {"other: the port says not found though the file is there", ttyUSB0(notFound, yes, yes, "dialout", yes, yes),
         Other, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openFailureCause(c.facts), c.cause);
        EXPECT_EQ(openFailureRemedy(c.facts), c.window);
        EXPECT_EQ(openFailureRemedy(c.facts, FrontEnd::Window), c.window);
        EXPECT_EQ(openFailureRemedy(c.facts, FrontEnd::CommandLine), c.commandLine);
    }
}

// The window shows the remedy in its language: every pattern and phrase goes through the
// lookup, and the facts are filled in after.
std::string frenchLookup(const char* text) {
    const std::pair<std::string_view, const char*> french[] = {
        {"Another program is using %1: %2. Close it, then %3.", "Un autre programme utilise %1 : %2. Fermez-le, puis %3."},
        {"process %1, account %2", "processus %1, compte %2"},
        {"press Connect again", "appuyez de nouveau sur Connecter"},
        {"Add your account to it with%1then log out and log in again, and %2.",
         "Ajoutez-y votre compte avec%1puis rouvrez votre session et %2."},
        {"Your account may not use %1: the device belongs to the group \"%2\", and your account is not in it. %3",
         "Votre compte ne peut pas utiliser %1 : il appartient au groupe « %2 ». %3"},
        {"press Connect", "appuyez sur Connecter"},
    };
    for (const auto& [english, translated] : french) {
        if (english == text) return translated;
    }
    return "untranslated: " + std::string(text);
}

TEST(OpenFailureRemedy, WindowTextsGoThroughTheLookup) {
    const LockHolder holder{4242, "minicom", "ann"};
    EXPECT_EQ(openFailureRemedy(ttyUSB0(refused, yes, yes, "dialout", yes, yes, holder), FrontEnd::Window, frenchLookup),
              "Un autre programme utilise /dev/ttyUSB0 : minicom (processus 4242, compte ann). Fermez-le, puis "
              "appuyez de nouveau sur Connecter.");
    EXPECT_EQ(openFailureRemedy(ttyUSB0(refused, yes, no, "uucp", no, no), FrontEnd::Window, frenchLookup),
              "Votre compte ne peut pas utiliser /dev/ttyUSB0 : il appartient au groupe « uucp ». Ajoutez-y votre "
              "compte avec\n\n    sudo usermod -aG uucp $USER\n\npuis rouvrez votre session et appuyez sur "
              "Connecter.");
}

TEST(Fill, PutsEachValueInItsPlaceOnce) {
    EXPECT_EQ(fill("%2 then %1, %1 again", {"a", "b"}), "b then a, a again");
    EXPECT_EQ(fill("%1 stays as given", {"100%2"}), "100%2 stays as given");  // a value is not filled again
    EXPECT_EQ(fill("%3 has no value, 50% is text", {"a"}), "%3 has no value, 50% is text");
    EXPECT_EQ(fill("", {"a"}), "");
}

struct LockFileCase {
    const char* name;
    std::string text;
    std::optional<LockFileContent> content;
};

TEST(ParseLockFile, Formats) {
    const LockFileCase cases[] = {
        {"serial port library: PID, program, host on lines", "29055\nqm03-diagnostic\nbench-pc\n3d12\n",
         LockFileContent{29055, "qm03-diagnostic"}},
        {"UUCP: padded PID alone", "      1234\n", LockFileContent{1234, ""}},
        {"minicom: padded PID, program and account on one line", "       812 minicom anna\n",
         LockFileContent{812, "minicom"}},
        {"no line end", "77", LockFileContent{77, ""}},
        {"carriage return before the program line", "77\r\nscreen\r\n", LockFileContent{77, "screen"}},
        {"empty", "", std::nullopt},
        {"blank", "   \n", std::nullopt},
        {"zero is no process", "0\n", std::nullopt},
        {"text, not a PID", "minicom 812\n", std::nullopt},
        {"digits glued to text", "812abc\n", std::nullopt},
        {"binary PID", std::string("\x2a\x03\x00\x00", 4), std::nullopt},
        {"beyond any PID, no overflow", "99999999999999999999999\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseLockFile(c.text), c.content);
    }
}

TEST(LockFileName, AsTheSerialPortLibraryNamesIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"/dev/ttyUSB0", "LCK..ttyUSB0"},
        {"/dev/ttyACM1", "LCK..ttyACM1"},
        {"/dev/pts/3", "LCK..pts_3"},
        {"/tmp/sim-port", "LCK.._tmp_sim-port"},
    };
    for (const auto& [device, name] : cases) EXPECT_EQ(lockFileName(device), name) << device;
}

}  // namespace
}  // namespace qm03
