#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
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

}  // namespace
}  // namespace qm03
