#include <gtest/gtest.h>

#include <set>

#include "firmware/programmer_command.h"

namespace qm03 {
namespace {

using Args = std::vector<std::string>;

ProgrammerInputs inputs(SystemInfo system, std::set<std::string> shipped = {}) {
    ProgrammerInputs in;
    in.resourcesFolder = "/opt/qm03/resources";
    in.system = std::move(system);
    in.devicePath = "/dev/ttyUSB0";
    in.firmwarePath = "/home/ann/Documents/qm03 v2.hex";
    in.isShipped = [shipped](const std::string& path) { return shipped.count(path) > 0; };
    return in;
}

const Args partOptions = {"-patmega2560", "-cwiring", "-P", "/dev/ttyUSB0", "-b57600", "-D", "-V"};

Args with(Args head, const std::string& firmware) {
    head.insert(head.end(), partOptions.begin(), partOptions.end());
    head.push_back("-Uflash:w:" + firmware + ":i");
    return head;
}

TEST(CompareVersions, NumberByNumberWithMissingOnesAsZero) {
    EXPECT_EQ(compareVersions("10.14.0", "10.14.0"), 0);
    EXPECT_EQ(compareVersions("10.14", "10.14.0"), 0);
    EXPECT_LT(compareVersions("10.13.6", "10.14.0"), 0);
    EXPECT_GT(compareVersions("10.14.1", "10.14.0"), 0);
    EXPECT_GT(compareVersions("11.0", "10.14.0"), 0);
    EXPECT_GT(compareVersions("10.15", "10.14.0"), 0);
    EXPECT_LT(compareVersions("10.9", "10.14"), 0);  // numbers, not text
    EXPECT_LT(compareVersions("", "10.14.0"), 0);
}

TEST(ProgrammerCommand, MacOsFrom10_14_0RunsTheCurrentBuild) {
    const ProgrammerCommand c = programmerCommand(inputs({SystemKind::MacOS, "10.14.0"}));
    EXPECT_EQ(c.program, "/opt/qm03/resources/avrdude_mac");
    EXPECT_EQ(c.arguments, with({"-C", "/opt/qm03/resources/avrdude_mac.conf"}, "/home/ann/Documents/qm03 v2.hex"));
    EXPECT_EQ(programmerCommand(inputs({SystemKind::MacOS, "14.2.1"})).program, "/opt/qm03/resources/avrdude_mac");
}

TEST(ProgrammerCommand, MacOsBelow10_14_0RunsTheOldBuild) {
    const ProgrammerCommand c = programmerCommand(inputs({SystemKind::MacOS, "10.13.6"}));
    EXPECT_EQ(c.program, "/opt/qm03/resources/avrdude_mac_old");
    EXPECT_EQ(c.arguments,
              with({"-C", "/opt/qm03/resources/avrdude_mac_old.conf"}, "/home/ann/Documents/qm03 v2.hex"));
}

TEST(ProgrammerCommand, LinuxUsesThePathsAvrdudeAndItsOwnConfigurationUnlessShipped) {
    const ProgrammerCommand c = programmerCommand(inputs({SystemKind::Linux, ""}));
    EXPECT_EQ(c.program, "avrdude");
    EXPECT_EQ(c.arguments, with({}, "/home/ann/Documents/qm03 v2.hex"));
}

TEST(ProgrammerCommand, LinuxUsesAShippedProgrammerAndConfiguration) {
    const std::string program = "/opt/qm03/resources/avrdude";
    const std::string conf = "/opt/qm03/resources/avrdude.conf";

    ProgrammerCommand c = programmerCommand(inputs({SystemKind::Linux, ""}, {program, conf}));
    EXPECT_EQ(c.program, program);
    EXPECT_EQ(c.arguments, with({"-C", conf}, "/home/ann/Documents/qm03 v2.hex"));

    c = programmerCommand(inputs({SystemKind::Linux, ""}, {program}));
    EXPECT_EQ(c.program, program);
    EXPECT_EQ(c.arguments, with({}, "/home/ann/Documents/qm03 v2.hex"));

    c = programmerCommand(inputs({SystemKind::Linux, ""}, {conf}));
    EXPECT_EQ(c.program, "avrdude");
    EXPECT_EQ(c.arguments, with({"-C", conf}, "/home/ann/Documents/qm03 v2.hex"));

    // The macOS builds are not for Linux.
    c = programmerCommand(inputs({SystemKind::Linux, ""}, {"/opt/qm03/resources/avrdude_mac"}));
    EXPECT_EQ(c.program, "avrdude");
}

TEST(ProgrammerCommand, PathsReachTheProgrammerAsOneArgumentEach) {
    const char* const firmwarePaths[] = {
        "/home/ann/My Documents/fw v2.hex",
        "/home/ann/it's/fw.hex",
        "/tmp/'$(touch /tmp/pwned)'/fw.hex",
        "/tmp/a\"b`id`;rm -rf x\n.hex",
    };
    for (const char* firmware : firmwarePaths) {
        SCOPED_TRACE(firmware);
        ProgrammerInputs in = inputs({SystemKind::MacOS, "10.14.0"});
        in.resourcesFolder = "/Applications/QM-03 \"tool\" $HOME `x`/Resources";
        in.firmwarePath = firmware;
        const ProgrammerCommand c = programmerCommand(in);
        EXPECT_EQ(c.program, in.resourcesFolder + "/avrdude_mac");
        ASSERT_EQ(c.arguments.size(), 10U);
        EXPECT_EQ(c.arguments[1], in.resourcesFolder + "/avrdude_mac.conf");
        EXPECT_EQ(c.arguments.back(), std::string("-Uflash:w:") + firmware + ":i");
    }
}

TEST(ProgrammerCommand, AnEmptyFirmwarePathReachesTheProgrammerAsAnEmptyName) {
    ProgrammerInputs in = inputs({SystemKind::Linux, ""});
    in.firmwarePath.clear();
    EXPECT_EQ(programmerCommand(in).arguments.back(), "-Uflash:w::i");
}

TEST(CommandLineText, EveryPartQuotedForReading) {
    ProgrammerInputs in = inputs({SystemKind::Linux, ""});
    EXPECT_EQ(commandLineText(programmerCommand(in)),
              "\"avrdude\" \"-patmega2560\" \"-cwiring\" \"-P\" \"/dev/ttyUSB0\" \"-b57600\" \"-D\" \"-V\" "
              "\"-Uflash:w:/home/ann/Documents/qm03 v2.hex:i\"");

    in.firmwarePath = "/tmp/a\"b\\c'$(x)\nd.hex";
    const std::string line = commandLineText(programmerCommand(in));
    EXPECT_NE(line.find("\"-Uflash:w:/tmp/a\\\"b\\\\c'$(x)\\nd.hex:i\""), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace qm03
