/*
 * Tests the listing of serial ports. readByIdLinks maps each device to the by-id links that
 * resolve to it, and portsText writes one tab-separated or JSON line per device, using jsonString
 * for escaping. logPositions numbers each port's log file. FakeDev builds a temporary device
 * folder, so link reading runs against real symbolic links.
 */
#include <gtest/gtest.h>

#include "cli/port_names.h"
#include "cli_test_support.h"

namespace qm03cli {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A /dev of its own: three devices, and a by-id folder as udev makes it (relative
// links), plus an absolute link, a dangling one and a stray file.
struct FakeDev {
    // Declared first, because members are built in declaration order and the ones below use the
    // folder.
    TempDir dir;
    fs::path byId = dir.path() / "serial" / "by-id";
    std::string usb0 = dir.write("ttyUSB0", "");
    std::string usb1 = dir.write("ttyUSB1", "");
    std::string s0 = dir.write("ttyS0", "");

    FakeDev() {
        fs::create_directories(byId);
        // Relative links resolve from the by-id folder two levels up to the device; two links to
        // ttyUSB0 give one device two names.
        fs::create_symlink("../../ttyUSB0", byId / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
        fs::create_symlink("../../ttyUSB0", byId / "usb-Adapter_Two_Names-if00");
        fs::create_symlink(usb1, byId / "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0");
        // The dangling link and the plain file must not show in the result, as the first test
        // expects.
        fs::create_symlink("../../ttyUSB9", byId / "usb-Unplugged-if00-port0");
        std::ofstream(byId / "not-a-link");
    }
};

TEST(PortNames, TheByIdFolderGivesEachDeviceItsLinks) {
    FakeDev dev;
    const std::string folder = dev.byId.string();
    // A device's links are expected in name order, so "Adapter" comes before "FTDI".
    EXPECT_EQ(readByIdLinks(dev.byId),
              (ByIdLinks{
                  {dev.usb0,
                   {folder + "/usb-Adapter_Two_Names-if00", folder + "/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"}},
                  {dev.usb1, {folder + "/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0"}},
              }));
    // No USB adapter plugged: udev has made no folder.
    EXPECT_EQ(readByIdLinks(dev.dir.path() / "serial" / "by-path"), ByIdLinks{});
}

TEST(PortNames, EachDeviceIsOneLineWithItsLinksIfAny) {
    const std::vector<SerialDevice> devices = {
        {"ttyUSB0", "/dev/ttyUSB0"}, {"ttyS0", "/dev/ttyS0"}, {"ttyUSB1", "/dev/ttyUSB1"}};
    const ByIdLinks links = {
        {"/dev/ttyUSB0",
         {"/dev/serial/by-id/usb-A-if00", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"}},
        {"/dev/ttyUSB1", {"/dev/serial/by-id/usb-Prolific-if00-port0"}},
        {"/dev/ttyACM5", {"/dev/serial/by-id/usb-not-listed"}},
    };
    // Devices keep the given order, ttyACM5's links are dropped because it is not listed, and a
    // device with no links ends right after its name.
    EXPECT_EQ(portsText(devices, links, false),
              "/dev/ttyUSB0\tttyUSB0\t/dev/serial/by-id/usb-A-if00\t"
              "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n"
              "/dev/ttyS0\tttyS0\n"
              "/dev/ttyUSB1\tttyUSB1\t/dev/serial/by-id/usb-Prolific-if00-port0\n");
    // In JSON a device without links still gets an empty by_id array.
    EXPECT_EQ(
        portsText(devices, links, true),
        "{\"path\":\"/dev/ttyUSB0\",\"name\":\"ttyUSB0\",\"by_id\":[\"/dev/serial/by-id/usb-A-if00\","
        "\"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\"]}\n"
        "{\"path\":\"/dev/ttyS0\",\"name\":\"ttyS0\",\"by_id\":[]}\n"
        "{\"path\":\"/dev/ttyUSB1\",\"name\":\"ttyUSB1\",\"by_id\":[\"/dev/serial/by-id/usb-Prolific-if00-port0\"]}\n");
    // With no devices there is no output at all, not even a newline.
    EXPECT_EQ(portsText({}, links, false), "");
    EXPECT_EQ(portsText({}, links, true), "");
}

TEST(PortNames, ReadAndFormattedTogether) {
    FakeDev dev;
    const std::string folder = dev.byId.string();
    // Only the devices passed are listed, so ttyUSB0's links are read but do not show; TempDir's
    // canonical path makes the paths match the resolved links.
    EXPECT_EQ(portsText({{"ttyUSB1", dev.usb1}, {"ttyS0", dev.s0}}, readByIdLinks(dev.byId), false),
              dev.usb1 + "\tttyUSB1\t" + folder + "/usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0\n" +
                  dev.s0 + "\tttyS0\n");
}

TEST(PortNames, JsonStringsAreEscaped) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "\"\""},
        {"/dev/ttyUSB0", "\"/dev/ttyUSB0\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"tab\there\nnew\rline", "\"tab\\there\\nnew\\rline\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {"Unité ✓", "\"Unité ✓\""},
    };
    for (const auto& [text, json] : cases) EXPECT_EQ(jsonString(text), json) << text;
}

TEST(PortNames, EachPortOfARunLogsToAFileOfItsOwn) {
    const std::vector<std::string> listed = {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"};
    struct Case {
        std::vector<std::string> given;
        std::vector<int> positions;
    };
    // A listed port takes its index in the list, so /dev/ttyUSB1 gets 2. With three ports listed,
    // unlisted ones among several are numbered 3, 4, 5 in the order given.
    const Case cases[] = {
        {{"/dev/ttyUSB1"}, {2}},
        // One port not in the list: 0, as the window numbers it.
        {{"/dev/pts/3"}, {0}},
        {{""}, {0}},
        {{"/dev/ttyUSB1", "/dev/ttyUSB0"}, {2, 1}},
        // Several: those not in the list after it, never on a listed one's number.
        {{"/dev/pts/3", "/dev/ttyS0", "/dev/pts/4", ""}, {3, 0, 4, 5}},
    };
    for (const Case& c : cases) EXPECT_EQ(logPositions(c.given, listed), c.positions) << c.given.front();
    // With nothing listed, unlisted ports are numbered from 0.
    EXPECT_EQ(logPositions({"/dev/pts/3", "/dev/pts/4"}, {}), (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace qm03cli
