/*
 * Tests the checks that run before a command touches a device. The settings, firmware, catalogue
 * and distinct-port checks each either pass or give a Refused outcome whose text starts "qm03: "
 * and the command's name. Files go into a TempDir, some under names with quotes and shell
 * characters, and the messages must show those paths exactly as given. record builds Intel HEX
 * lines with correct checksums, and the tests change them from there.
 */
#include <gtest/gtest.h>

#include "cli/cli_checks.h"
#include "cli/cli_options.h"
#include "cli_test_support.h"

namespace qm03cli {
namespace {

using test::TempDir;

// Every refusal expected in this file carries ExitCode::Refused.
Outcome refusal(const std::string& text) { return {ExitCode::Refused, text}; }

// The refusal of a check that otherwise gives what it read.
template <typename Read>
std::optional<Outcome> refusalOf(const std::variant<Read, Outcome>& result) {
    // Gives nullopt when the check passed, so a single EXPECT_EQ covers both passing and the exact
    // refusal.
    if (const auto* outcome = std::get_if<Outcome>(&result)) return *outcome;
    return std::nullopt;
}

// The heading row is tab-separated and ends in CRLF, like every row built here.
const std::string kHeadings = "Adresse\tNom\tDescription\tMin\tMax\tDefaut\tUnité\tValue\tReal value\r\n";

std::string settingsRow(const std::string& address, const std::string& name, const std::string& value) {
    // Min is always 0, Max 65535, and Real value empty; only the address, name and Value vary.
    return address + "\t" + name + "\tdescription\t0\t65535\t0\tmV\t" + value + "\t\r\n";
}

// A name with the characters a shell would act on: the messages must show it as it is.
const std::string kOddName = "it's \"my\" $(boat) settings.txt";

TEST(SettingsFileCheck, AGoodFileGivesItsValuesToBothCommands) {
    TempDir dir;
    const std::string path =
        dir.write(kOddName, kHeadings + settingsRow("29", "SYS_NoEnsembleUS", "42") +
                                settingsRow("41", "CHA_VAbsCharge12VUS", "14300") +
                                settingsRow("44", "CHA_VFloat12VUS", "") + settingsRow("200", "Unknown", "7"));
    for (const Command command : {Command::SettingsDiff, Command::SettingsApply}) {
        const auto result = checkSettingsFile(command, path);
        ASSERT_TRUE(std::holds_alternative<qm03::SettingsFileContent>(result)) << commandName(command);
        const auto& content = std::get<qm03::SettingsFileContent>(result);
        EXPECT_EQ(content.problem, qm03::SettingsFileProblem::None);
        // The empty value at 44 is skipped, while address 200 is kept even though its name is
        // unknown; values stay in file order.
        EXPECT_EQ(content.values, (std::vector<qm03::FileValue>{{29, 42}, {41, 14300}, {200, 7}}));
        EXPECT_TRUE(content.refused.empty());
    }
}

TEST(SettingsFileCheck, ValuesNoConverterTakesStopApplyButNotDiff) {
    TempDir dir;
    const std::string path = dir.write("boat.txt", kHeadings + settingsRow("41", "CHA_VAbsCharge12VUS", "14.4") +
                                                       settingsRow("42", "CHA_VAbsCharge24VUS", "28600") +
                                                       settingsRow("43", "CHA_Other", "-1"));
    // Apply refuses the file, listing every bad value in file order: a decimal and a negative both
    // fail.
    EXPECT_EQ(refusalOf(checkSettingsFile(Command::SettingsApply, path)),
              refusal("qm03: settings apply: The file " + path +
                      " holds values that are not whole numbers from 0 to 65535: 41 = 14.4, 43 = -1."));

    const auto diff = checkSettingsFile(Command::SettingsDiff, path);
    ASSERT_TRUE(std::holds_alternative<qm03::SettingsFileContent>(diff));
    // Diff takes the good values and keeps the bad ones as "address = text" in refused, without
    // refusing the file.
    EXPECT_EQ(std::get<qm03::SettingsFileContent>(diff).values, (std::vector<qm03::FileValue>{{42, 28600}}));
    EXPECT_EQ(std::get<qm03::SettingsFileContent>(diff).refused, (std::vector<std::string>{"41 = 14.4", "43 = -1"}));
}

TEST(SettingsFileCheck, WhatIsNoSettingsFileIsRefusedNamingIt) {
    TempDir dir;
    const std::string empty = dir.write("empty.txt", "");
    const std::string binary = dir.write("photo.txt", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    // A catalogue whose Value column is empty holds no values, so it is refused like the other
    // files.
    const std::string catalogue = dir.write(kOddName, kHeadings + settingsRow("41", "CHA_VAbsCharge12VUS", ""));
    const std::string missing = (dir.path() / "gone.txt").string();
    const std::string folder = dir.path().string();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {empty, "The file " + empty + " is empty."},
        {binary,
         "The file " + binary + " is not a settings file: it is not text. Choose a file saved with Save Settings."},
        {catalogue, "The file " + catalogue +
                        " holds no settings values. Choose a file saved with Save Settings, or a catalogue file whose "
                        "Value column is filled in."},
        {missing, "The file " + missing + " does not exist."},
        {folder, "The file " + folder + " is a folder."},
    };
    for (const Command command : {Command::SettingsDiff, Command::SettingsApply}) {
        for (const auto& [path, problem] : cases) {
            EXPECT_EQ(refusalOf(checkSettingsFile(command, path)),
                      refusal("qm03: " + commandName(command) + ": " + problem));
        }
    }
}

// ":LLAAAATT<data>CC" with the checksum that makes the bytes sum to 0.
std::string record(const std::string& body) {
    // Adds the bytes given as hex pairs, then writes the two's complement of the low byte as the
    // checksum. For "020000021000" the sum is 0x14, so the checksum is (256 - 20) % 256 = 236,
    // written "EC". The outer modulo turns a sum that is a multiple of 256 into 00. The body must
    // be an even number of hex digits.
    int sum = 0;
    for (std::size_t i = 0; i < body.size(); i += 2) sum += std::stoi(body.substr(i, 2), nullptr, 16);
    char checksum[3];
    std::snprintf(checksum, sizeof checksum, "%02X", (256 - sum % 256) % 256);
    return ":" + body + checksum;
}

const std::string kData1 = record("100000000C9472000C9497000C9497000C949700");
const std::string kData2 = record("04001000DEADBEEF");
const std::string kSegment = record("020000021000");
const std::string kEnd = ":00000001FF";

TEST(FirmwareFileCheck, IntelHexFilesPass) {
    TempDir dir;
    // Accepted: .hex in any case, CRLF line ends, blank lines, no final newline, and text after
    // the end record.
    const std::vector<std::pair<std::string, std::string>> good = {
        {"fw.hex", kData1 + "\n" + kData2 + "\n" + kEnd + "\n"},
        {"FW v2 (boat's).HEX", kSegment + "\r\n" + kData1 + "\r\n" + kEnd + "\r\n"},
        {"$(reboot).Hex", kData1 + "\n\n" + kData2 + "\n" + kEnd},
        // avrdude stops at the end-of-file record; what follows is not read.
        {"trailer.hex", kData1 + "\n" + kEnd + "\nmade by the build server\n"},
    };
    for (const auto& [name, text] : good) EXPECT_EQ(checkFirmwareFile(dir.write(name, text)), std::nullopt) << name;
}

// What the firmware core finds in the text is carried into the refusal; its own test
// goes through every kind of fault.
TEST(FirmwareFileCheck, OtherFilesAreRefusedNamingTheProblem) {
    TempDir dir;
    const auto notHex = [](const std::string& path, const std::string& why) {
        return refusal("qm03: flash: The file " + path + " is not an Intel HEX file: " + why + ".");
    };
    std::string badChecksum = kData2;
    // Changing the last checksum digit makes the second line of checksum.hex fail.
    badChecksum.back() = badChecksum.back() == '0' ? '1' : '0';

    const std::vector<std::pair<std::string, std::string>> files = {
        {"fw.bin", kData1 + "\n" + kEnd + "\n"},
        {"empty.hex", ""},
        {"checksum.hex", kData1 + "\n" + badChecksum + "\n" + kEnd + "\n"},
        {"cut.hex", kData1 + "\n" + kData2 + "\n"},
    };
    std::map<std::string, std::string> paths;
    for (const auto& [name, text] : files) paths[name] = dir.write(name, text);
    const std::string missing = (dir.path() / "gone.hex").string();
    // The folder is named .hex so it fails for being a folder, not for its name.
    std::filesystem::create_directory(dir.path() / "folder.hex");
    const std::string folder = (dir.path() / "folder.hex").string();

    const std::vector<std::pair<std::string, Outcome>> cases = {
        {paths["fw.bin"], notHex(paths["fw.bin"], "its name does not end in .hex")},
        {paths["empty.hex"], notHex(paths["empty.hex"], "it holds no data")},
        {paths["checksum.hex"], notHex(paths["checksum.hex"], "line 2 has a wrong checksum")},
        {paths["cut.hex"], notHex(paths["cut.hex"], "it has no end-of-file record, so it may be cut short")},
        {missing, refusal("qm03: flash: The file " + missing + " does not exist.")},
        {folder, refusal("qm03: flash: The file " + folder + " is a folder.")},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(checkFirmwareFile(path), expected) << path;
}

TEST(CatalogueFileCheck, ACatalogueNeedsARowWithASettingsAddress) {
    TempDir dir;
    const std::string good =
        dir.write(kOddName, kHeadings + settingsRow("5", "Low", "") + settingsRow("41", "ABS", ""));
    const auto catalogue = checkCatalogueFile(Command::Info, good);
    ASSERT_TRUE(std::holds_alternative<qm03::Catalogue>(catalogue));
    ASSERT_EQ(std::get<qm03::Catalogue>(catalogue).rows.size(), 2u);
    EXPECT_EQ(qm03::cell(std::get<qm03::Catalogue>(catalogue).rows[1], qm03::SettingsColumn::Name), "ABS");

    const std::string low = dir.write("low.txt", kHeadings + settingsRow("5", "Low", ""));
    const std::string headingsOnly = dir.write("headings.txt", kHeadings);
    const std::string binary = dir.write("binary.txt", std::string("\0\1\2", 3));
    const std::string missing = (dir.path() / "gone.txt").string();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {low, "The file " + low + " is not a settings catalogue: no row has a setting's address (29 or more)."},
        {headingsOnly,
         "The file " + headingsOnly + " is not a settings catalogue: no row has a setting's address (29 or more)."},
        {binary, "The file " + binary + " is not a settings catalogue: it is not text."},
        {missing, "The file " + missing + " does not exist."},
    };
    for (const auto& [path, problem] : cases) {
        // The prefix follows the command passed, here "settings read".
        EXPECT_EQ(refusalOf(checkCatalogueFile(Command::SettingsRead, path)),
                  refusal("qm03: settings read: " + problem));
    }
}

TEST(PortsCheck, TwoPathsToOneDeviceAreRefused) {
    TempDir dir;
    const std::string device = dir.write("ttyUSB0", "");
    const std::string other = dir.write("ttyUSB1", "");
    const std::string byId = (dir.path() / "usb-FTDI-port0").string();
    std::filesystem::create_symlink(device, byId);
    const std::string absent = (dir.path() / "ttyUSB9").string();
    // Only the command and ports are set; the check looks at nothing else.
    const auto check = [](std::vector<std::string> ports) {
        return checkDistinctPorts(Options{.command = Command::Record, .ports = std::move(ports)});
    };
    // A path that does not exist is not refused here, and distinct existing devices pass.
    EXPECT_EQ(check({device, other, absent}), std::nullopt);
    // The link and the device resolve to the same file. The message names the pair in the order
    // given and then the resolved device, and the unrelated first port is left out.
    EXPECT_EQ(check({other, byId, device}), refusal("qm03: record: --port \"" + byId + "\" and --port \"" + device +
                                                    "\" are the same device, " + device));
}

}  // namespace
}  // namespace qm03cli
