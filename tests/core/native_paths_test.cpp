#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/native.h"
#include "common/resources.h"
#include "firmware/hex_check.h"
#include "firmware/hex_file.h"
#include "firmware/programmer_command.h"
#include "log/csv_lines.h"
#include "settings/settings_file.h"
#include "trends/log_reader.h"

namespace qm03 {
namespace {

#ifdef _WIN32
constexpr bool onWindows = true;
#else
constexpr bool onWindows = false;
#endif

TEST(NativeText, LinesEndAsTheSystemsTextFiles) {
    EXPECT_EQ(kNativeLineEnd, onWindows ? "\r\n" : "\n");
    EXPECT_EQ(kCsvLineEnd, kNativeLineEnd);
}

TEST(NativePaths, NameInFolder) {
    struct Case {
        const char* folder;
        const char* windows;    // the path on Windows
        const char* elsewhere;  // and on Linux
    };
    const Case cases[] = {
        {"/home/anne/Documents", "/home/anne/Documents/n.csv", "/home/anne/Documents/n.csv"},
        {"/home/anne/Documents/", "/home/anne/Documents/n.csv", "/home/anne/Documents/n.csv"},
        {"C:\\Users\\Anne\\Documents", "C:\\Users\\Anne\\Documents\\n.csv", "C:\\Users\\Anne\\Documents/n.csv"},
        {"C:\\Users\\Anne\\Documents\\", "C:\\Users\\Anne\\Documents\\n.csv", "C:\\Users\\Anne\\Documents\\/n.csv"},
        {"C:/Users/Anne/Documents", "C:/Users/Anne/Documents/n.csv", "C:/Users/Anne/Documents/n.csv"},
        {"C:/Users/Anne\\Documents", "C:/Users/Anne\\Documents\\n.csv", "C:/Users/Anne\\Documents/n.csv"},
        {"Documents", "Documents\\n.csv", "Documents/n.csv"},
        {"", "\\n.csv", "/n.csv"},
    };
    for (const Case& c : cases) EXPECT_EQ(pathInFolder(c.folder, "n.csv"), onWindows ? c.windows : c.elsewhere) << c.folder;
}

// UTF-8 text names the same file as the system's own form of it, both ways; on
// Windows a drive letter and backslashes make the parts, elsewhere they are one name.
TEST(NativePaths, Utf8TextAndTheSystemsPath) {
    const std::string windowsPath = "C:\\Users\\Anne\\Documents\\réglages.txt";
    const std::filesystem::path path = pathFromUtf8(windowsPath);
    EXPECT_EQ(utf8Text(path), windowsPath);
    EXPECT_EQ(path.filename(), std::filesystem::path(onWindows ? u8"réglages.txt" : u8"C:\\Users\\Anne\\Documents\\réglages.txt"));
    EXPECT_EQ(path.has_root_name(), onWindows);
    EXPECT_EQ(utf8Text(path.parent_path()), onWindows ? "C:\\Users\\Anne\\Documents" : "");

    const std::string linuxPath = "/home/anne/réglages.txt";
    EXPECT_EQ(utf8Text(pathFromUtf8(linuxPath)), linuxPath);
    // Text that is not UTF-8 names no file on Windows; elsewhere the bytes are the name.
    const std::string latin1 = "r\xe9glages.txt";
    EXPECT_EQ(pathFromUtf8(latin1).empty(), onWindows);
}

// A Windows path (drive letter, backslashes, a name beyond ASCII), as a pick from a
// dialog, a drop or the program's folder on Windows gives it, through every core
// function that takes a path: each keeps it whole, or refuses it with a sentence that
// names it whole. On Linux a backslash is part of a name, and the path is taken so.
TEST(WindowsPaths, ThroughEveryFunctionThatTakesAPath) {
    const std::string settings = "C:\\Users\\Anne\\Documents\\réglages.txt";
    const std::string firmware = "C:\\Users\\Anne\\Documents\\QM-03 v2.1.HEX";
    const std::string resources = "C:\\Program Files\\QM-03\\resources";
    const std::string log = "C:\\Users\\Anne\\Documents\\2024_03_07_LogNorvane_COM3.csv";

    ProgrammerInputs in;
    in.resourcesFolder = resources;
    in.platform.kind = builtPlatformKind();
    in.devicePath = "\\\\.\\COM12";
    in.firmwarePath = firmware;
    in.isFile = [](const std::string&) { return false; };
    const ProgrammerCommand plain = programmerCommand(in);
    in.isFile = [](const std::string&) { return true; };
    const ProgrammerCommand shipped = programmerCommand(in);

    const auto date = logDateFromFileName(log);
    const auto never = [](const std::string&) { return false; };
    const LogReading missing = readStatusLogFile(settings);

    struct Case {
        const char* name;
        std::string got;
        std::string windows;    // what it gives on Windows
        std::string elsewhere;  // and on Linux
    };
    const Case cases[] = {
        {"a settings file that cannot be used", problemText(SettingsFileProblem::Empty, settings),
         "The file C:\\Users\\Anne\\Documents\\réglages.txt is empty.", "The file C:\\Users\\Anne\\Documents\\réglages.txt is empty."},
        {"a settings file dropped as firmware", droppedHexFile({settings}).value_or("refused"), "refused", "refused"},
        {"a firmware file dropped", droppedHexFile({firmware}).value_or("refused"), firmware, firmware},
        {"a firmware file that is no HEX", notIntelHexText(firmware, "it holds no data"),
         "The file " + firmware + " is not an Intel HEX file: it holds no data.",
         "The file " + firmware + " is not an Intel HEX file: it holds no data."},
        {"the programmer's firmware argument: the drive's colon and all", plain.arguments.back(),
         "-Uflash:w:" + firmware + ":i", "-Uflash:w:" + firmware + ":i"},
        {"the programmer's port", plain.arguments[3], "\\\\.\\COM12", "\\\\.\\COM12"},
        {"the programmer shipped in the resources folder", shipped.program, resources + "\\avrdude.exe",
         resources + "/avrdude"},
        {"its configuration", shipped.arguments[1], resources + "\\avrdude.conf", resources + "/avrdude.conf"},
        {"no resources beside the program", findResourcesFolder("C:\\Program Files\\QM-03", builtPlatformKind(), never),
         "C:\\Program Files\\QM-03", "C:\\Program Files\\QM-03/resources"},
        {"a resources folder that is a file", ResourcesFolder::defaultExists(settings) ? "a folder" : "none", "none",
         "none"},
        {"the status log's day, from its name", date ? csvFileName(date->year, date->month, date->day, 3) : "none",
         "2024_03_07_LogNorvane_COM3.csv", "2024_03_07_LogNorvane_COM3.csv"},
        {"a status log that is not there", missing.problem, "No such file or directory", "No such file or directory"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, onWindows ? c.windows : c.elsewhere) << c.name;
}

}  // namespace
}  // namespace qm03
