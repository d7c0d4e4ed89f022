// Finds the folder of shipped resources (catalogue files, programmer builds, the
// product picture). The platform half supplies how to ask for the folder. Paths are
// UTF-8 text (common/native.h).
#pragma once

#include <functional>
#include <string>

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
// it, as in the build tree, else "../share/qm03-diagnostic/resources", as when installed
// under a prefix. When neither is a folder, the one beside the executable.
std::string findResourcesFolder(const std::string& executableFolder,
                                const ResourcesFolder::Exists& exists = ResourcesFolder::defaultExists);

}  // namespace qm03
