// Finds the folder of shipped resources (catalogue files, programmer builds, the
// product picture). The platform half supplies how to ask for the folder. Paths are
// UTF-8 text (common/native.h).
#pragma once

#include <functional>
#include <string>

#include "common/platform.h"

namespace qm03 {

class ResourcesFolder {
public:
    using Ask = std::function<std::string()>;
    using Exists = std::function<bool(const std::string&)>;

    // `ask` returns the platform's idea of the folder; `exists` tells whether a folder is there.
    explicit ResourcesFolder(Ask ask, Exists exists = defaultExists);

    // The kept folder while it exists; otherwise asks again and keeps the answer.
    const std::string& path();

    static bool defaultExists(const std::string& path);

private:
    Ask ask_;
    Exists exists_;
    std::string kept_;
    bool asked_ = false;
};

// Where a program in `executableFolder` finds its shipped resources: "resources" beside
// it, as in the build tree, wherever it runs. Otherwise:
// - macOS: "../Resources", the Contents/Resources of the .app the program is in, else as
//   on Linux;
// - Windows: the program's folder itself, where the installer puts them;
// - Linux and others: "../share/qm03-diagnostic/resources", as when installed under a
//   prefix; when that is no folder either, the one beside the executable.
std::string findResourcesFolder(const std::string& executableFolder, PlatformKind kind = builtPlatformKind(),
                                const ResourcesFolder::Exists& exists = ResourcesFolder::defaultExists);

// Where a program in `executableFolder` finds the plugins of the features loaded on first
// use: "plugins" beside it, as in the build tree and on Windows. Otherwise:
// - macOS: "../PlugIns", in the .app the program is in, else as on Linux;
// - Linux and others: "../lib/qm03-diagnostic/plugins", as when installed under a prefix;
//   when that is no folder either, the one beside the executable.
std::string findPluginsFolder(const std::string& executableFolder, PlatformKind kind = builtPlatformKind(),
                              const ResourcesFolder::Exists& exists = ResourcesFolder::defaultExists);

}  // namespace qm03
