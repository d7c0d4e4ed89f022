#include "firmware/hex_file.h"

#include <cctype>

namespace qm03 {

bool isHexFile(std::string_view path) {
    if (path.size() < kHexExtension.size()) return false;
    const std::string_view end = path.substr(path.size() - kHexExtension.size());
    for (std::size_t i = 0; i < end.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(end[i])) != kHexExtension[i]) return false;
    }
    return true;
}

std::string hexDialogFilter() {
    std::string upper(kHexExtension);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::string(kHexTypeName) + " (*" + std::string(kHexExtension) + " *" + upper + ")";
}

std::optional<std::string> droppedHexFile(const std::vector<std::string>& files) {
    if (files.empty() || !isHexFile(files.front())) return std::nullopt;
    return files.front();
}

}  // namespace qm03
