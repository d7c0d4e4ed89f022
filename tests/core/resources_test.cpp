#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/native.h"
#include "common/resources.h"
#include "temp_folder.h"

namespace qm03 {
namespace {

namespace fs = std::filesystem;

struct LayoutCase {
    const char* name;
    std::vector<const char*> folders;  // made under the temporary root
    std::vector<const char*> files;    // made under the temporary root, empty
    const char* executableFolder;      // relative to the root
    const char* expected;              // relative to the root
};

TEST(FindResourcesFolder, BuildTreeAndInstalledLayouts) {
    const LayoutCase cases[] = {
        {"build tree: beside the program", {"build/resources"}, {}, "build", "build/resources"},
        {"installed under a prefix", {"usr/bin", "usr/share/qm03-diagnostic/resources"}, {}, "usr/bin",
         "usr/share/qm03-diagnostic/resources"},
        {"both: beside the program wins",
         {"usr/bin/resources", "usr/share/qm03-diagnostic/resources"}, {}, "usr/bin", "usr/bin/resources"},
        {"neither: beside the program, as before", {"usr/bin"}, {}, "usr/bin", "usr/bin/resources"},
        {"a file named resources is no folder", {"usr/share/qm03-diagnostic/resources"}, {"usr/bin/resources"},
         "usr/bin", "usr/share/qm03-diagnostic/resources"},
        {"another program's share folder is not looked in", {"usr/bin", "usr/share/other-tool/resources"}, {},
         "usr/bin", "usr/bin/resources"},
        {"a trailing slash on the program's folder", {"opt/qm/bin/", "opt/qm/share/qm03-diagnostic/resources"}, {},
         "opt/qm/bin/", "opt/qm/share/qm03-diagnostic/resources"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempFolder temp("qm03_resources");
        const fs::path& root = temp.path();
        for (const char* folder : c.folders) fs::create_directories(root / folder);
        for (const char* file : c.files) {
            fs::create_directories((root / file).parent_path());
            std::ofstream(root / file).put('\n');
        }

        // The prefix layout on any system; Windows and macOS have their own table below.
        EXPECT_EQ(findResourcesFolder(utf8Text(root / c.executableFolder), PlatformKind::Linux),
                  utf8Text((root / c.expected).lexically_normal()));
    }
}

// By platform, with the folders there described rather than made: paths are spelt as Qt
// gives the program's folder (slashes, also on Windows) and compared as the host's
// std::filesystem writes them, so the table holds on any machine.
struct FolderCase {
    const char* name;
    PlatformKind kind;
    std::vector<std::string> folders;  // the folders that exist
    std::string executableFolder;
    std::string expected;
};

void expectFolders(std::string (*find)(const std::string&, PlatformKind, const ResourcesFolder::Exists&),
                   const std::vector<FolderCase>& cases) {
    const auto spelt = [](const std::string& path) { return fs::path(path).lexically_normal().string(); };
    for (const FolderCase& c : cases) {
        std::set<std::string> present;
        for (const std::string& folder : c.folders) present.insert(spelt(folder));
        const auto exists = [&present](const std::string& path) { return present.count(path) > 0; };
        EXPECT_EQ(find(c.executableFolder, c.kind, exists), spelt(c.expected)) << c.name;
    }
}

TEST(FindResourcesFolder, ByPlatform) {
    expectFolders(findResourcesFolder, {
        {"macOS: in the .app, Contents/Resources", PlatformKind::MacOS,
         {"/Applications/QM-03 Diagnostic.app/Contents/Resources"},
         "/Applications/QM-03 Diagnostic.app/Contents/MacOS",
         "/Applications/QM-03 Diagnostic.app/Contents/Resources"},
        {"macOS: the build tree's beside the program first", PlatformKind::MacOS,
         {"/src/build/resources", "/src/Resources"}, "/src/build", "/src/build/resources"},
        {"macOS: in a .app of the build tree", PlatformKind::MacOS,
         {"/src/build/qm03-diagnostic.app/Contents/Resources", "/src/build/resources"},
         "/src/build/qm03-diagnostic.app/Contents/MacOS", "/src/build/qm03-diagnostic.app/Contents/Resources"},
        {"macOS: installed under a prefix, as on Linux", PlatformKind::MacOS,
         {"/usr/local/share/qm03-diagnostic/resources"}, "/usr/local/bin", "/usr/local/share/qm03-diagnostic/resources"},
        {"macOS: nowhere, beside the program", PlatformKind::MacOS, {}, "/Applications/QM-03.app/Contents/MacOS",
         "/Applications/QM-03.app/Contents/MacOS/resources"},
        {"Windows: installed, the program's folder", PlatformKind::Windows, {"C:/Program Files/QM-03/bin"},
         "C:/Program Files/QM-03/bin", "C:/Program Files/QM-03/bin"},
        {"Windows: a trailing slash", PlatformKind::Windows, {}, "C:/Program Files/QM-03/bin/",
         "C:/Program Files/QM-03/bin"},
        {"Windows: a drive's root keeps its slash", PlatformKind::Windows, {}, "E:/", "E:/"},
        {"Windows: the build tree's beside the program first", PlatformKind::Windows,
         {"C:/src/build/resources"}, "C:/src/build", "C:/src/build/resources"},
        {"Windows: no share folder there", PlatformKind::Windows, {"C:/QM-03/share/qm03-diagnostic/resources"},
         "C:/QM-03/bin", "C:/QM-03/bin"},
        {"Windows: no .app there", PlatformKind::Windows, {"C:/QM-03/Resources"}, "C:/QM-03/MacOS", "C:/QM-03/MacOS"},
        {"Linux: installed under a prefix", PlatformKind::Linux, {"/usr/share/qm03-diagnostic/resources"}, "/usr/bin",
         "/usr/share/qm03-diagnostic/resources"},
        {"Linux: no .app there", PlatformKind::Linux, {"/opt/x/Resources"}, "/opt/x/MacOS", "/opt/x/MacOS/resources"},
        {"Linux: nowhere, beside the program", PlatformKind::Linux, {}, "/usr/bin", "/usr/bin/resources"},
    });
}

// The plugins' folder by platform, in the same terms as the resources' table above.
TEST(FindPluginsFolder, ByPlatform) {
    expectFolders(findPluginsFolder, {
        {"Linux: the build tree's beside the program first", PlatformKind::Linux,
         {"/src/build/plugins", "/src/lib/qm03-diagnostic/plugins"}, "/src/build", "/src/build/plugins"},
        {"Linux: installed under a prefix", PlatformKind::Linux, {"/usr/lib/qm03-diagnostic/plugins"}, "/usr/bin",
         "/usr/lib/qm03-diagnostic/plugins"},
        {"Linux: nowhere, beside the program", PlatformKind::Linux, {}, "/usr/bin", "/usr/bin/plugins"},
        {"Linux: no .app there", PlatformKind::Linux, {"/opt/x/PlugIns"}, "/opt/x/MacOS", "/opt/x/MacOS/plugins"},
        {"macOS: in the .app, Contents/PlugIns", PlatformKind::MacOS, {"/Applications/QM-03.app/Contents/PlugIns"},
         "/Applications/QM-03.app/Contents/MacOS", "/Applications/QM-03.app/Contents/PlugIns"},
        {"macOS: installed under a prefix, as on Linux", PlatformKind::MacOS,
         {"/usr/local/lib/qm03-diagnostic/plugins"}, "/usr/local/bin", "/usr/local/lib/qm03-diagnostic/plugins"},
        {"Windows: beside the program, there or not", PlatformKind::Windows, {"C:/QM-03/lib/qm03-diagnostic/plugins"},
         "C:/QM-03/bin", "C:/QM-03/bin/plugins"},
    });
}

// A Windows path, drive letter, backslashes and a name beyond ASCII, as the program's
// folder. On Windows it is a folder like any other, in either slash; elsewhere a
// backslash is part of a name, so the whole text is one relative name, taken as it stands.
TEST(FindResourcesFolder, WindowsPaths) {
    struct Case {
        const char* name;
        std::string program;
        std::set<std::string> folders;  // what `exists` finds
        std::string expected;
    };
    const std::string program = "C:\\Users\\Anne\\Documents\\réglages\\bin";
#ifdef _WIN32
    // The installer puts them in the program's folder.
    const std::string beside = program + "\\resources";
    const Case cases[] = {
        {"neither: the program's folder", program, {}, program},
        {"beside the program", program, {beside}, beside},
        {"a trailing backslash", program + "\\", {}, program},
        {"forward slashes", "C:/Users/Anne/Documents/réglages/bin", {beside}, beside},
    };
#else
    const std::string beside = program + "/resources";
    const std::string installed = "share/qm03-diagnostic/resources";
    const Case cases[] = {
        {"neither", program, {}, beside},
        {"beside the program", program, {beside}, beside},
        {"installed", program, {installed}, installed},
        {"a trailing backslash is part of the name", program + "\\", {}, program + "\\/resources"},
    };
#endif
    for (const Case& c : cases) {
        const auto exists = [&c](const std::string& path) { return c.folders.count(path) > 0; };
        EXPECT_EQ(findResourcesFolder(c.program, builtPlatformKind(), exists), c.expected) << c.name;
    }
}

// The folder lookup takes UTF-8 text on every system: a folder named beyond ASCII is
// found, and a file or a missing entry is no folder.
TEST(ResourcesFolder, DefaultExistsTakesUtf8Names) {
    const test::TempFolder temp("qm03_resources");
    const fs::path folder = temp.path() / u8"réglages";
    fs::create_directories(folder / "resources");
    std::ofstream(folder / u8"réglages.txt").put('\n');
    struct Case {
        std::string path;
        bool exists;
    };
    const Case cases[] = {
        {utf8Text(folder / "resources"), true},
        {utf8Text(folder), true},
        {utf8Text(folder / u8"réglages.txt"), false},
        {utf8Text(folder / "missing"), false},
        {"\xff\xfe not UTF-8", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ResourcesFolder::defaultExists(c.path), c.exists) << c.path;

    ResourcesFolder resources([&folder] { return utf8Text(folder / "resources"); });
    EXPECT_EQ(resources.path(), utf8Text(folder / "resources"));
}

}  // namespace
}  // namespace qm03
