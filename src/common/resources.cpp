#include "common/resources.h"

#include <filesystem>
#include <system_error>

namespace qm03 {

ResourcesFolder::ResourcesFolder(Ask ask, Exists exists) : ask_(std::move(ask)), exists_(std::move(exists)) {}

const std::string& ResourcesFolder::path() {
    if (!asked_ || !exists_(kept_)) {
        kept_ = ask_();
        asked_ = true;
    }
    return kept_;
}

bool ResourcesFolder::defaultExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

std::string findResourcesFolder(const std::string& executableFolder, const ResourcesFolder::Exists& exists) {
    const std::filesystem::path executable(executableFolder);
    const std::string beside = (executable / "resources").lexically_normal().string();
    const std::string installed =
        (executable / ".." / "share" / "qm03-diagnostic" / "resources").lexically_normal().string();
    if (exists(beside) || !exists(installed)) return beside;
    return installed;
}

}  // namespace qm03
