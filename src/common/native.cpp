#include "common/native.h"

#include <algorithm>

namespace qm03 {

namespace {

std::u8string asUtf8(std::string_view text) { return {text.begin(), text.end()}; }

#ifdef _WIN32
// std::filesystem throws on text that is not UTF-8; a name it cannot hold names nothing.
bool isUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = byte < 0x80           ? 1
                                   : (byte >> 5) == 0x6  ? 2
                                   : (byte >> 4) == 0xE  ? 3
                                   : (byte >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}
#endif

}  // namespace

std::filesystem::path pathFromUtf8(std::string_view text) {
#ifdef _WIN32
    if (!isUtf8(text)) return {};
#endif
    return std::filesystem::path(asUtf8(text));
}

std::string utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

bool isSeparator(char c) { return c == '/' || c == kNativeSeparator; }

std::string pathInFolder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || !isSeparator(path.back())) {
        const auto last = std::find_if(path.rbegin(), path.rend(), isSeparator);
        path += last == path.rend() ? kNativeSeparator : *last;
    }
    path += name;
    return path;
}

}  // namespace qm03
