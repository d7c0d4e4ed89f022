#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/resources.h"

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
        char pattern[] = "/tmp/qm03_resources_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        const fs::path root = pattern;
        for (const char* folder : c.folders) fs::create_directories(root / folder);
        for (const char* file : c.files) {
            fs::create_directories((root / file).parent_path());
            std::ofstream(root / file).put('\n');
        }

        EXPECT_EQ(findResourcesFolder((root / c.executableFolder).string()), (root / c.expected).string());
        fs::remove_all(root);
    }
}

// By platform, with the folders there described rather than made: paths are spelt as Qt
// gives the program's folder (slashes, also on Windows) and compared as the host's
// std::filesystem writes them, so the table holds on any machine.
TEST(FindResourcesFolder, ByPlatform) {
    const auto spelt = [](const std::string& path) { return fs::path(path).lexically_normal().string(); };
    const struct {
        const char* name;
        PlatformKind kind;
        std::vector<std::string> folders;  // the folders that exist
        std::string executableFolder;
        std::string expected;
    } cases[] = {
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> present;
        for (const std::string& folder : c.folders) present.insert(spelt(folder));
        const auto exists = [&present](const std::string& path) { return present.count(path) > 0; };
        EXPECT_EQ(findResourcesFolder(c.executableFolder, c.kind, exists), spelt(c.expected));
    }
}

}  // namespace
}  // namespace qm03
