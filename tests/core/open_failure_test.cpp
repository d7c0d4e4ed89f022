#include <gtest/gtest.h>

#include "link/open_failure.h"

namespace qm03 {
namespace {

// A device that is there and that this account may use; each case changes what it needs.
DeviceFacts usable(std::string device = "/dev/ttyUSB0") {
    DeviceFacts f;
    f.device = std::move(device);
    f.error = PortOpenError::Other;
    f.exists = true;
    f.readWriteAllowed = true;
    f.group = "dialout";
    f.accountInGroup = true;
    f.sessionInGroup = true;
    return f;
}

template <typename Change>
DeviceFacts with(Change change, DeviceFacts f = usable()) {
    change(f);
    return f;
}

struct RemedyCase {
    const char* name;
    DeviceFacts facts;
    OpenFailureCause cause;
    const char* remedy;
};

TEST(OpenFailureRemedy, CauseAndWordsFromTheFacts) {
    const RemedyCase cases[] = {
        {"permission: not in the device's group",
         with([](DeviceFacts& f) {
             f.error = PortOpenError::PermissionRefused;
             f.readWriteAllowed = false;
             f.accountInGroup = false;
             f.sessionInGroup = false;
         }),
         OpenFailureCause::NoPermission,
         "Your account may not use /dev/ttyUSB0: the device belongs to the group \"dialout\", and your account is "
         "not in it. Add your account to it with\n\n    sudo usermod -aG dialout $USER\n\nthen log out and log in "
         "again, and press Connect."},
        {"permission: the group is named from the device, not assumed",
         with([](DeviceFacts& f) {
             f.error = PortOpenError::PermissionRefused;
             f.readWriteAllowed = false;
             f.group = "uucp";
             f.accountInGroup = false;
             f.sessionInGroup = false;
         }),
         OpenFailureCause::NoPermission,
         "Your account may not use /dev/ttyUSB0: the device belongs to the group \"uucp\", and your account is "
         "not in it. Add your account to it with\n\n    sudo usermod -aG uucp $USER\n\nthen log out and log in "
         "again, and press Connect."},
        {"permission: added to the group, not yet logged in again",
         with([](DeviceFacts& f) {
             f.error = PortOpenError::PermissionRefused;
             f.readWriteAllowed = false;
             f.sessionInGroup = false;
         }),
         OpenFailureCause::NoPermission,
         "Your account is in the group \"dialout\" that owns /dev/ttyUSB0, but this login session started before "
         "it was added. Log out and log in again, then press Connect."},
        {"permission: in the group, yet the group may not read and write",
         with([](DeviceFacts& f) {
             f.error = PortOpenError::PermissionRefused;
             f.readWriteAllowed = false;
         }),
         OpenFailureCause::NoPermission,
         "Your account is in the group \"dialout\" that owns /dev/ttyUSB0, yet the system refused access: the "
         "device's permissions do not let that group read and write it. See them with\n\n    ls -l /dev/ttyUSB0\n\n"
         "and ask your administrator to let the group read and write the device."},
        {"permission: the group has no name, the usual one is offered",
         with([](DeviceFacts& f) {
             f.error = PortOpenError::PermissionRefused;
             f.readWriteAllowed = false;
             f.group.clear();
             f.accountInGroup = false;
             f.sessionInGroup = false;
         }),
         OpenFailureCause::NoPermission,
         "Your account may not use /dev/ttyUSB0. Serial devices usually belong to the group \"dialout\". Add your "
         "account to it with\n\n    sudo usermod -aG dialout $USER\n\nthen log out and log in again, and press "
         "Connect."},
        {"permission: root's device, joining root is not offered",
         with([](DeviceFacts& f) {
             f.error = PortOpenError::PermissionRefused;
             f.readWriteAllowed = false;
             f.group = "root";
             f.accountInGroup = false;
             f.sessionInGroup = false;
         }),
         OpenFailureCause::NoPermission,
         "Only the administrator may use /dev/ttyUSB0: it belongs to the group \"root\". Ask your administrator "
         "to give it to the group \"dialout\" and to add your account to that group."},
        {"permission outranks a lock: both stand in the way, access is the first to mend",
         with([](DeviceFacts& f) {
             f.error = PortOpenError::PermissionRefused;
             f.readWriteAllowed = false;
             f.sessionInGroup = false;
             f.lockHolder = LockHolder{812, "minicom", "anna"};
         }),
         OpenFailureCause::NoPermission,
         "Your account is in the group \"dialout\" that owns /dev/ttyUSB0, but this login session started before "
         "it was added. Log out and log in again, then press Connect."},
        {"in use: the lock names program, process and account",
         with([](DeviceFacts& f) {
             f.error = PortOpenError::PermissionRefused;
             f.lockHolder = LockHolder{812, "minicom", "anna"};
         }),
         OpenFailureCause::InUse,
         "Another program is using /dev/ttyUSB0: minicom (process 812, account anna). Close it, then press "
         "Connect again."},
        {"in use: the lock names the process only",
         with([](DeviceFacts& f) { f.lockHolder = LockHolder{4242, "", ""}; }),
         OpenFailureCause::InUse,
         "Another program is using /dev/ttyUSB0: process 4242. Close it, then press Connect again."},
        {"in use: program known, account not",
         with([](DeviceFacts& f) { f.lockHolder = LockHolder{4242, "qm03-diagnostic", ""}; }),
         OpenFailureCause::InUse,
         "Another program is using /dev/ttyUSB0: qm03-diagnostic (process 4242). Close it, then press Connect "
         "again."},
        {"in use: refused with access allowed and no lock, the holder is unknown",
         with([](DeviceFacts& f) { f.error = PortOpenError::PermissionRefused; }),
         OpenFailureCause::InUse,
         "Another program is using /dev/ttyUSB0 (a terminal program such as minicom or screen, or another copy of "
         "this tool). Close it, then press Connect again."},
        {"unplugged: the device file is gone",
         with([](DeviceFacts& f) {
             f.error = PortOpenError::NotFound;
             f.exists = false;
             f.readWriteAllowed = false;
             f.group.clear();
         }),
         OpenFailureCause::Unplugged,
         "The device /dev/ttyUSB0 is no longer there: its adapter was unplugged. Plug it in again, choose its port "
         "in the list and press Connect."},
        {"unplugged before the open: no path to name", DeviceFacts{}, OpenFailureCause::Unplugged,
         "The serial device is no longer there: its adapter was unplugged. Plug it in again, choose its port in "
         "the list and press Connect."},
        {"other: not a serial device, nothing sure to say",
         with([](DeviceFacts& f) { f.error = PortOpenError::Other; }), OpenFailureCause::Other, ""},
        {"other: the port says not found though the file is there",
         with([](DeviceFacts& f) { f.error = PortOpenError::NotFound; }), OpenFailureCause::Other, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openFailureCause(c.facts), c.cause);
        EXPECT_EQ(openFailureRemedy(c.facts), c.remedy);
    }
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
