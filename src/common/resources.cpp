#include "common/resources.h"

#include <filesystem>
#include <system_error>

#include "common/native.h"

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
    return std::filesystem::is_directory(pathFromUtf8(path), error);
}

std::string findResourcesFolder(const std::string& executableFolder, const ResourcesFolder::Exists& exists) {
    const std::filesystem::path executable = pathFromUtf8(executableFolder);
    const std::string beside = utf8Text((executable / "resources").lexically_normal());
    const std::string installed =
        utf8Text((executable / ".." / "share" / "qm03-diagnostic" / "resources").lexically_normal());
    if (exists(beside) || !exists(installed)) return beside;
    return installed;
}

}  // namespace qm03
