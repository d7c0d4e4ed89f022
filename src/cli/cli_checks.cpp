#include "cli/cli_checks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cli/refusal.h"
#include "common/platform.h"
#include "firmware/hex_check.h"
#include "firmware/hex_file.h"
#include "settings/settings_values.h"

namespace qm03cli {

namespace {

// Why `path` cannot be read, as a sentence; nothing when `file` is open on it.
std::optional<std::string> openProblem(const std::string& path, std::ifstream& file) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return "The file " + path + " is a folder.";
    file.open(path, std::ios::binary);
    if (file) return std::nullopt;
    const int cause = errno;
    if (cause == ENOENT) return "The file " + path + " does not exist.";
    return "The file " + path + " cannot be read: " + std::strerror(cause) + ".";
}

// Up to `limit` bytes, and one more when the file is longer.
std::optional<std::string> readStart(std::ifstream& file, const std::string& path, std::string& bytes,
                                     std::size_t limit) {
    bytes.clear();
    char chunk[65536];
    while (bytes.size() <= limit && (file.read(chunk, sizeof chunk) || file.gcount() > 0)) {
        bytes.append(chunk, static_cast<std::size_t>(file.gcount()));
    }
    if (file.bad()) return "The file " + path + " cannot be read.";
    if (bytes.size() > limit) bytes.resize(limit + 1);
    return std::nullopt;
}

// Reads at most `limit` bytes; a longer file is refused rather than held in memory.
std::optional<std::string> readFile(const std::string& path, std::string& bytes, std::size_t limit) {
    std::ifstream file;
    if (auto problem = openProblem(path, file)) return problem;
    if (auto problem = readStart(file, path, bytes, limit)) return problem;
    if (bytes.size() > limit) return "The file " + path + " is too large for settings.";
    return std::nullopt;
}

// Settings files and catalogues hold a few hundred rows; this is far beyond any.
constexpr std::size_t kSettingsFileLimit = 64u << 20;

}  // namespace

std::variant<qm03::SettingsFileContent, Outcome> checkSettingsFile(Command command, const std::string& path) {
    const std::string name = commandName(command);
    std::string bytes;
    if (const auto problem = readFile(path, bytes, kSettingsFileLimit)) return refused(name, *problem);
    qm03::SettingsFileContent content = qm03::readSettingsFile(bytes);
    if (content.problem != qm03::SettingsFileProblem::None) {
        return refused(name, qm03::problemText(content.problem, path));
    }
    if (command == Command::SettingsApply && !content.refused.empty()) {
        std::string list;
        for (const std::string& entry : content.refused) list += (list.empty() ? "" : ", ") + entry;
        return refused(name,
                       "The file " + path + " holds values that are not whole numbers from 0 to 65535: " + list + ".");
    }
    return content;
}

std::optional<Outcome> checkFirmwareFile(const std::string& path) {
    const std::string name = commandName(Command::Flash);
    std::ifstream file;
    if (const auto problem = openProblem(path, file)) return refused(name, *problem);
    if (!qm03::isHexFile(path)) return refused(name, qm03::notIntelHexText(path, "its name does not end in .hex"));
    std::string text;
    if (const auto problem = readStart(file, path, text, qm03::kLargestHexText)) return refused(name, *problem);
    const qm03::HexCheck check = qm03::checkHexText(text);
    if (check.problem == qm03::HexProblem::None) return std::nullopt;
    return refused(name, qm03::notIntelHexText(path, qm03::hexProblemText(check)));
}

std::variant<std::optional<std::string>, Outcome> checkPublishFiles(const Options& options) {
    const std::string name = commandName(Command::Publish);
    if (options.mqttTlsCa) {
        std::ifstream file;
        if (const auto problem = openProblem(*options.mqttTlsCa, file)) return refused(name, "--mqtt-tls-ca: " + *problem);
    }
    if (!options.mqttPasswordFile) return std::optional<std::string>();
    std::string bytes;
    // A password is one line; a large file is not a password file.
    if (const auto problem = readFile(*options.mqttPasswordFile, bytes, 4096)) {
        return refused(name, "--mqtt-password-file: " + *problem);
    }
    std::string password = bytes.substr(0, bytes.find('\n'));
    if (password.ends_with('\r')) password.pop_back();
    return std::optional<std::string>(std::move(password));
}

std::variant<qm03::Catalogue, Outcome> checkCatalogueFile(Command command, const std::string& path) {
    const std::string name = commandName(command);
    std::string bytes;
    if (const auto problem = readFile(path, bytes, kSettingsFileLimit)) return refused(name, *problem);
    if (qm03::readSettingsFile(bytes).problem == qm03::SettingsFileProblem::NotText) {
        return refused(name, "The file " + path + " is not a settings catalogue: it is not text.");
    }
    std::optional<qm03::Catalogue> catalogue = qm03::parseCatalogue(bytes);
    const bool hasSetting =
        catalogue && std::any_of(catalogue->rows.begin(), catalogue->rows.end(), [](const qm03::CatalogueRow& row) {
            return qm03::settingAddress(qm03::cell(row, qm03::SettingsColumn::Address)).has_value();
        });
    if (!hasSetting) {
        return refused(
            name, "The file " + path + " is not a settings catalogue: no row has a setting's address (29 or more).");
    }
    return std::move(*catalogue);
}

std::optional<Outcome> checkDistinctPorts(const Options& options) {
    std::vector<std::filesystem::path> devices;
    qm03::Platform platform;
    platform.kind = qm03::builtPlatformKind();
    for (const std::string& port : options.ports) {
        std::error_code error;
        // As opened, so macOS's /dev/tty.X and /dev/cu.X are one device.
        devices.push_back(std::filesystem::canonical(qm03::deviceToOpen(platform, port), error));
        if (error) devices.back().clear();
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (devices[i].empty() || devices[i] != devices[j]) continue;
            return refused(commandName(options.command), "--port " + inQuotes(options.ports[j]) + " and --port " +
                                                             inQuotes(options.ports[i]) + " are the same device, " +
                                                             devices[i].string());
        }
    }
    return std::nullopt;
}

}  // namespace qm03cli
