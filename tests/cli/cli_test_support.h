// Printing of the command line's results for failure messages, and a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "cli/cli_options.h"

namespace qm03cli {

inline void PrintTo(const Options& o, std::ostream* os) {
    *os << "Options{" << commandName(o.command) << ", ports=[";
    for (const std::string& port : o.ports) *os << "\"" << port << "\" ";
    *os << "], timeout=" << o.timeout.count()
        << "ms, catalogue=" << (o.catalogue ? "\"" + *o.catalogue + "\"" : "-") << ", json=" << o.json
        << ", count=" << (o.count ? std::to_string(*o.count) : "-")
        << ", duration=" << (o.duration ? std::to_string(o.duration->count()) + "ms" : "-") << ", csv=" << o.csv
        << ", out=" << (o.out ? "\"" + *o.out + "\"" : "-") << ", assignments=[";
    for (const Assignment& a : o.assignments) *os << a.address << "=" << a.value << " ";
    *os << "], file=\"" << o.file << "\", dryRun=" << o.dryRun << ", noBackup=" << o.noBackup
        << ", verbose=" << o.verbose << "}";
}

inline void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "Outcome{" << static_cast<int>(o.code) << ", \"" << o.text << "\"}";
}

namespace test {

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm03-cli-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        // Resolved, as the ports listing resolves links to devices in it.
        path_ = std::filesystem::canonical(pattern);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes `bytes` to `name` in the folder and returns the file's path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

}  // namespace test
}  // namespace qm03cli
