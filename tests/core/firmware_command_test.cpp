#include <gtest/gtest.h>

#include <set>

#include "firmware/programmer_command.h"
#include "firmware/run_outcome.h"

namespace qm03 {
namespace {

using Args = std::vector<std::string>;

Platform platform(PlatformKind kind, std::string version = {}, std::string path = {}) {
    Platform p;
    p.kind = kind;
    p.version = std::move(version);
    p.path = std::move(path);
    return p;
}

ProgrammerInputs inputs(Platform system, std::set<std::string> files = {}) {
    ProgrammerInputs in;
    in.resourcesFolder = "/opt/qm03/resources";
    in.platform = std::move(system);
    in.devicePath = "/dev/ttyUSB0";
    in.firmwarePath = "/home/ann/Documents/qm03 v2.hex";
    in.isFile = [files](const std::string& path) { return files.count(path) > 0; };
    return in;
}

// The arguments after the programmer's own: the part, the port and the firmware.
Args with(Args head, const std::string& firmware, const std::string& device = "/dev/ttyUSB0") {
    const Args partOptions = {"-patmega2560", "-cwiring", "-P", device, "-b57600", "-D", "-V"};
    head.insert(head.end(), partOptions.begin(), partOptions.end());
    head.push_back("-Uflash:w:" + firmware + ":i");
    return head;
}

// The file name avrdude takes from a -U argument: after memtype and operation, up to the
// last colon, the format following it (avrdude's parse_op()).
struct UpdateSpec {
    std::string filename;
    std::string format;
};
UpdateSpec asAvrdudeReadsIt(const std::string& argument) {
    std::string rest = argument.substr(2);         // "-U"
    rest = rest.substr(rest.find(':') + 1);        // memtype
    rest = rest.substr(2);                         // "w:"
    const std::size_t last = rest.rfind(':');
    return {rest.substr(0, last), rest.substr(last + 1)};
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

TEST(MacRunsCurrentBuild, ByVersionText) {
    const struct {
        const char* version;
        bool current;
    } cases[] = {
        {"10.14.0", true},    {"10.14", true},       {"10.14.6.1", true}, {"10.14.0.0", true}, {"14.2.1", true},
        {"11", true},         {"10.16", true},       {"10.13.6", false},  {"10.13", false},    {"10.13.6.1", false},
        {"10.9.5", false},    {"10", false},         {"10.13-beta", false},
        // No version: the current build, which every Mac running Qt 6 takes.
        {"", true},           {"garbage", true},     {"-1.0.0", true},    {"v10.13", true},    {" 10.13", true},
        {".13", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(macRunsCurrentBuild(c.version), c.current);
    }
}

TEST(ProgrammerCommand, WhichAvrdudeRunsOnEachPlatform) {
    const std::string r = "/opt/qm03/resources";
    const std::string fw = "/home/ann/Documents/qm03 v2.hex";
    const std::string macText(kProgrammerMissingMacText);
    const std::string windowsText(kProgrammerMissingWindowsText);
    const std::set<std::string> macBuilds = {r + "/avrdude_mac", r + "/avrdude_mac.conf", r + "/avrdude_mac_old",
                                             r + "/avrdude_mac_old.conf"};
    const std::string brewArm = "/opt/homebrew/bin/avrdude";
    const std::string brewIntel = "/usr/local/bin/avrdude";
    const std::string winFolder = "C:\\Program Files\\QM-03";
    const std::string winPath = "C:\\Windows\\system32;;\"C:\\Program Files\\AVRDUDE\";D:\\tools\\";

    const struct {
        const char* name;
        Platform system;
        std::string resources;
        std::set<std::string> files;
        std::string program;
        Args head;  // the arguments before the part options
        std::string missingText;
    } cases[] = {
        // macOS: the shipped builds, as before.
        {"macOS 10.14.0: the current build", platform(PlatformKind::MacOS, "10.14.0"), r, macBuilds,
         r + "/avrdude_mac", {"-C", r + "/avrdude_mac.conf"}, ""},
        {"macOS 14.2.1: the current build", platform(PlatformKind::MacOS, "14.2.1"), r, macBuilds,
         r + "/avrdude_mac", {"-C", r + "/avrdude_mac.conf"}, ""},
        {"macOS 10.13.6: the old build", platform(PlatformKind::MacOS, "10.13.6"), r, macBuilds,
         r + "/avrdude_mac_old", {"-C", r + "/avrdude_mac_old.conf"}, ""},
        {"macOS, two parts: 10.14", platform(PlatformKind::MacOS, "10.14"), r, macBuilds, r + "/avrdude_mac",
         {"-C", r + "/avrdude_mac.conf"}, ""},
        {"macOS, two parts: 10.13", platform(PlatformKind::MacOS, "10.13"), r, macBuilds, r + "/avrdude_mac_old",
         {"-C", r + "/avrdude_mac_old.conf"}, ""},
        {"macOS, four parts: 10.14.6.1", platform(PlatformKind::MacOS, "10.14.6.1"), r, macBuilds,
         r + "/avrdude_mac", {"-C", r + "/avrdude_mac.conf"}, ""},
        {"macOS, four parts: 10.13.6.1", platform(PlatformKind::MacOS, "10.13.6.1"), r, macBuilds,
         r + "/avrdude_mac_old", {"-C", r + "/avrdude_mac_old.conf"}, ""},
        {"macOS, a garbage version: the current build", platform(PlatformKind::MacOS, "unknown"), r, macBuilds,
         r + "/avrdude_mac", {"-C", r + "/avrdude_mac.conf"}, ""},
        {"macOS, no version: the current build", platform(PlatformKind::MacOS, ""), r, macBuilds, r + "/avrdude_mac",
         {"-C", r + "/avrdude_mac.conf"}, ""},
        // macOS: Homebrew's where nothing is shipped, with its own configuration.
        {"macOS: Homebrew on Apple silicon", platform(PlatformKind::MacOS, "14.2.1"), r, {brewArm}, brewArm, {}, ""},
        {"macOS: Homebrew on Intel", platform(PlatformKind::MacOS, "14.2.1"), r, {brewIntel}, brewIntel, {}, ""},
        {"macOS: both Homebrews, Apple silicon's first", platform(PlatformKind::MacOS, "14.2.1"), r,
         {brewArm, brewIntel}, brewArm, {}, ""},
        {"macOS: a configuration without its build is not the build", platform(PlatformKind::MacOS, "14.2.1"), r,
         {r + "/avrdude_mac.conf", brewIntel}, brewIntel, {}, ""},
        {"macOS 10.13: only the current build shipped, Homebrew's runs", platform(PlatformKind::MacOS, "10.13.6"), r,
         {r + "/avrdude_mac", r + "/avrdude_mac.conf", brewIntel}, brewIntel, {}, ""},
        {"macOS: Linux's avrdude in the resources is not for it", platform(PlatformKind::MacOS, "14.2.1"), r,
         {r + "/avrdude", r + "/avrdude.conf"}, "avrdude", {}, macText},
        {"macOS: none at all, the PATH's, else brew install", platform(PlatformKind::MacOS, "14.2.1"), r, {},
         "avrdude", {}, macText},
        // Windows: the program's folder, else the PATH.
        {"Windows: shipped with its configuration", platform(PlatformKind::Windows, "10.0.19045", winPath), winFolder,
         {winFolder + "\\avrdude.exe", winFolder + "\\avrdude.conf"}, winFolder + "\\avrdude.exe",
         {"-C", winFolder + "\\avrdude.conf"}, ""},
        {"Windows: shipped alone", platform(PlatformKind::Windows, "10.0.19045", winPath), winFolder,
         {winFolder + "\\avrdude.exe"}, winFolder + "\\avrdude.exe", {}, ""},
        {"Windows: a folder ending with a backslash", platform(PlatformKind::Windows, "", winPath), "C:\\QM03\\",
         {"C:\\QM03\\avrdude.exe", "C:\\QM03\\avrdude.conf"}, "C:\\QM03\\avrdude.exe",
         {"-C", "C:\\QM03\\avrdude.conf"}, ""},
        {"Windows: the PATH's first, quotes and empty entries aside",
         platform(PlatformKind::Windows, "", winPath), winFolder,
         {"C:\\Program Files\\AVRDUDE\\avrdude.exe", "D:\\tools\\avrdude.exe"},
         "C:\\Program Files\\AVRDUDE\\avrdude.exe", {}, ""},
        {"Windows: the PATH's with its own configuration, not the shipped one",
         platform(PlatformKind::Windows, "", winPath), winFolder, {winFolder + "\\avrdude.conf", "D:\\tools\\avrdude.exe"},
         "D:\\tools\\avrdude.exe", {}, ""},
        // None: where it belongs, which fails to start and so says where to put it.
        {"Windows: none at all, where to put it", platform(PlatformKind::Windows, "", winPath), winFolder, {},
         winFolder + "\\avrdude.exe", {}, windowsText},
        {"Windows: no PATH", platform(PlatformKind::Windows, "", ""), winFolder, {}, winFolder + "\\avrdude.exe", {},
         windowsText},
        {"Windows: macOS's builds are not for it", platform(PlatformKind::Windows, "", ""), r, macBuilds,
         r + "\\avrdude.exe", {}, windowsText},
        // Linux, as before.
        {"Linux: the PATH's with its own configuration", platform(PlatformKind::Linux), r, {}, "avrdude", {}, ""},
        {"Linux: shipped with its configuration", platform(PlatformKind::Linux), r,
         {r + "/avrdude", r + "/avrdude.conf"}, r + "/avrdude", {"-C", r + "/avrdude.conf"}, ""},
        {"Linux: shipped alone", platform(PlatformKind::Linux), r, {r + "/avrdude"}, r + "/avrdude", {}, ""},
        {"Linux: a shipped configuration for the PATH's", platform(PlatformKind::Linux), r, {r + "/avrdude.conf"},
         "avrdude", {"-C", r + "/avrdude.conf"}, ""},
        {"Linux: macOS's builds are not for it", platform(PlatformKind::Linux), r, macBuilds, "avrdude", {}, ""},
        {"Linux: Homebrew's folders mean nothing", platform(PlatformKind::Linux), r, {brewIntel}, "avrdude", {}, ""},
        {"another system: as Linux", platform(PlatformKind::Other), r, {r + "/avrdude"}, r + "/avrdude", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgrammerInputs in = inputs(c.system, c.files);
        in.resourcesFolder = c.resources;
        const ProgrammerCommand command = programmerCommand(in);
        EXPECT_EQ(command.program, c.program);
        EXPECT_EQ(command.arguments, with(c.head, fw));
        EXPECT_EQ(command.missingText, c.missingText);
    }
}

TEST(ProgrammerCommand, PathsReachTheProgrammerAsOneArgumentEach) {
    const struct {
        const char* name;
        PlatformKind kind;
        std::string resources;
        std::string firmware;
        std::string device;
        std::string program;
        std::string configuration;
    } cases[] = {
        {"spaces", PlatformKind::MacOS, "/Applications/QM-03 \"tool\" $HOME `x`/Resources",
         "/home/ann/My Documents/fw v2.hex", "/dev/cu.usbserial-A50285BI",
         "/Applications/QM-03 \"tool\" $HOME `x`/Resources/avrdude_mac",
         "/Applications/QM-03 \"tool\" $HOME `x`/Resources/avrdude_mac.conf"},
        {"a quote", PlatformKind::MacOS, "/r", "/home/ann/it's/fw.hex", "/dev/cu.x", "/r/avrdude_mac",
         "/r/avrdude_mac.conf"},
        {"a command in quotes", PlatformKind::Linux, "/r", "/tmp/'$(touch /tmp/pwned)'/fw.hex", "/dev/ttyUSB0",
         "/r/avrdude", "/r/avrdude.conf"},
        {"quotes, backquotes, a semicolon, a newline", PlatformKind::Linux, "/r", "/tmp/a\"b`id`;rm -rf x\n.hex",
         "/dev/ttyUSB0", "/r/avrdude", "/r/avrdude.conf"},
        {"a colon on Linux", PlatformKind::Linux, "/r", "/tmp/fw:v2:i.hex", "/dev/ttyUSB0", "/r/avrdude",
         "/r/avrdude.conf"},
        {"Windows: a drive letter and backslashes", PlatformKind::Windows, "C:\\Program Files\\QM-03",
         "C:\\Users\\Ann\\Documents\\fw v2.hex", "\\\\.\\COM10", "C:\\Program Files\\QM-03\\avrdude.exe",
         "C:\\Program Files\\QM-03\\avrdude.conf"},
        {"Windows: a drive letter with slashes", PlatformKind::Windows, "D:/QM-03", "C:/fw/x.hex", "\\\\.\\COM3",
         "D:/QM-03\\avrdude.exe", "D:/QM-03\\avrdude.conf"},
        {"Windows: a network share", PlatformKind::Windows, "\\\\server\\share\\QM-03", "\\\\server\\fw\\x.hex",
         "\\\\.\\COM3", "\\\\server\\share\\QM-03\\avrdude.exe", "\\\\server\\share\\QM-03\\avrdude.conf"},
        {"a Windows path given on Linux", PlatformKind::Linux, "C:\\QM-03", "C:\\fw\\x.hex", "/dev/ttyUSB0",
         "C:\\QM-03/avrdude", "C:\\QM-03/avrdude.conf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgrammerInputs in = inputs(platform(c.kind, "10.14.0"), {c.program, c.configuration});
        in.resourcesFolder = c.resources;
        in.firmwarePath = c.firmware;
        in.devicePath = c.device;
        const ProgrammerCommand command = programmerCommand(in);
        EXPECT_EQ(command.program, c.program);
        EXPECT_EQ(command.arguments, with({"-C", c.configuration}, c.firmware, c.device));
        // avrdude splits -U at the last colon: the firmware path comes out whole.
        const UpdateSpec spec = asAvrdudeReadsIt(command.arguments.back());
        EXPECT_EQ(spec.filename, c.firmware);
        EXPECT_EQ(spec.format, "i");
    }
}

TEST(ProgrammerCommand, AnEmptyFirmwarePathReachesTheProgrammerAsAnEmptyName) {
    ProgrammerInputs in = inputs(platform(PlatformKind::Linux));
    in.firmwarePath.clear();
    EXPECT_EQ(programmerCommand(in).arguments.back(), "-Uflash:w::i");
}

TEST(CommandLineText, EveryPartQuotedForReading) {
    ProgrammerInputs in = inputs(platform(PlatformKind::Linux));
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
