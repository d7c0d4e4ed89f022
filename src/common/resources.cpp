#include "common/resources.h"

#include <filesystem>
#include <system_error>

#include "common/native.h"

namespace qm03 {

namespace {

// `relative` ("../lib/x") under the program's folder, as UTF-8 text.
std::string under(const std::filesystem::path& executable, const char* relative) {
    return utf8Text((executable / pathFromUtf8(relative)).lexically_normal());
}

}  // namespace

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

std::string findResourcesFolder(const std::string& executableFolder, PlatformKind kind,
                                const ResourcesFolder::Exists& exists) {
    const std::filesystem::path executable = pathFromUtf8(executableFolder);
    const std::string beside = under(executable, "resources");
    if (exists(beside)) return beside;
    if (kind == PlatformKind::Windows) {
        std::string folder = utf8Text(executable.lexically_normal());
        // Without a trailing separator, but a drive's root ("C:/") keeps its own.
        while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\') &&
               folder[folder.size() - 2] != ':') {
            folder.pop_back();
        }
        return folder;
    }
    if (kind == PlatformKind::MacOS) {
        const std::string bundle = under(executable, "../Resources");
        if (exists(bundle)) return bundle;
    }
    const std::string installed = under(executable, "../share/qm03-diagnostic/resources");
    return exists(installed) ? installed : beside;
}

std::string findPluginsFolder(const std::string& executableFolder, PlatformKind kind,
                              const ResourcesFolder::Exists& exists) {
    const std::filesystem::path executable = pathFromUtf8(executableFolder);
    const std::string beside = under(executable, "plugins");
    if (kind == PlatformKind::Windows || exists(beside)) return beside;
    if (kind == PlatformKind::MacOS) {
        const std::string bundle = under(executable, "../PlugIns");
        if (exists(bundle)) return bundle;
    }
    const std::string installed = under(executable, "../lib/qm03-diagnostic/plugins");
    return exists(installed) ? installed : beside;
}

}  // namespace qm03
