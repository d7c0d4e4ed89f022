#include "cli/port_names.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace qm03cli {

ByIdLinks readByIdLinks(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    ByIdLinks links;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_symlink(error)) continue;
        const fs::path device = fs::canonical(it->path(), error);
        if (error) {
            // Dangling: the adapter went away while we looked.
            error.clear();
            continue;
        }
        links[device.string()].push_back((folder / it->path().filename()).string());
    }
    for (auto& [device, names] : links) std::sort(names.begin(), names.end());
    return links;
}

std::string jsonString(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': quoted += "\\\""; break;
            case '\\': quoted += "\\\\"; break;
            case '\n': quoted += "\\n"; break;
            case '\r': quoted += "\\r"; break;
            case '\t': quoted += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    quoted += escaped;
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + '"';
}

std::string portsText(const std::vector<SerialDevice>& devices, const ByIdLinks& links, bool json) {
    static const std::vector<std::string> none;
    std::string text;
    for (const SerialDevice& device : devices) {
        const auto found = links.find(device.path);
        const std::vector<std::string>& names = found != links.end() ? found->second : none;
        if (json) {
            text += "{\"path\":" + jsonString(device.path) + ",\"name\":" + jsonString(device.name) + ",\"by_id\":[";
            for (std::size_t i = 0; i < names.size(); ++i) text += (i ? "," : "") + jsonString(names[i]);
            text += "]}\n";
        } else {
            text += device.path + '\t' + device.name;
            for (const std::string& name : names) text += '\t' + name;
            text += '\n';
        }
    }
    return text;
}

std::vector<int> logPositions(const std::vector<std::string>& given, const std::vector<std::string>& listed) {
    std::vector<int> positions;
    int nextUnlisted = given.size() == 1 ? 0 : static_cast<int>(listed.size());
    for (const std::string& port : given) {
        const auto found = port.empty() ? listed.end() : std::find(listed.begin(), listed.end(), port);
        positions.push_back(found != listed.end() ? static_cast<int>(found - listed.begin()) : nextUnlisted++);
    }
    return positions;
}

}  // namespace qm03cli
