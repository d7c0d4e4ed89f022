// A folder of a test's own under the system's temporary folder, removed with all it
// holds when the test is done. Portable: no mkdtemp on Windows.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace qm03::test {

class TempFolder {
public:
    explicit TempFolder(std::string_view stem) {
        static unsigned made = 0;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        // The clock's ticks keep parallel test processes apart; create_directory refuses
        // a name that is taken, and the next one is tried.
        for (;;) {
            const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
            path_ = base / (std::string(stem) + "_" + std::to_string(ticks) + "_" + std::to_string(++made));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace qm03::test
