#include "firmware/programmer_command.h"

#include <cctype>

#include "firmware/run_outcome.h"

namespace qm03 {

namespace {

// The numbers of a dotted version, leading digits of each part only.
std::vector<long> versionNumbers(std::string_view text) {
    std::vector<long> numbers;
    std::size_t i = 0;
    while (i <= text.size()) {
        long value = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            if (value < 100'000'000) value = value * 10 + (text[i] - '0');
            ++i;
        }
        numbers.push_back(value);
        const std::size_t dot = text.find('.', i);
        if (dot == std::string_view::npos) break;
        i = dot + 1;
    }
    return numbers;
}

// `name` in `folder`, spelt as the platform does: with a backslash on Windows (unless
// the folder ends with a separator), with a slash elsewhere.
std::string inFolder(const Platform& platform, const std::string& folder, const char* name) {
    if (platform.kind != PlatformKind::Windows) return folder + "/" + name;
    const bool separated = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
    return folder + (separated ? "" : "\\") + name;
}

// The folders of Windows's PATH, in order: separated by semicolons, any double quotes
// around a folder taken off, empty entries skipped.
std::vector<std::string> windowsPathFolders(std::string_view path) {
    std::vector<std::string> folders;
    while (!path.empty()) {
        const std::size_t end = path.find(';');
        std::string folder;
        for (char c : path.substr(0, end)) {
            if (c != '"') folder += c;
        }
        if (!folder.empty()) folders.push_back(std::move(folder));
        path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
    }
    return folders;
}

void chooseForMac(const ProgrammerInputs& in, const std::function<bool(const std::string&)>& isFile,
                  ProgrammerCommand& command) {
    const std::string& r = in.resourcesFolder;
    const bool current = macRunsCurrentBuild(in.platform.version);
    const std::string shipped = inFolder(in.platform, r, current ? "avrdude_mac" : "avrdude_mac_old");
    if (isFile(shipped)) {
        command.program = shipped;
        command.arguments = {"-C", inFolder(in.platform, r, current ? "avrdude_mac.conf" : "avrdude_mac_old.conf")};
        return;
    }
    // Homebrew's: it finds its own configuration beside it.
    for (const char* installed : {"/opt/homebrew/bin/avrdude", "/usr/local/bin/avrdude"}) {
        if (isFile(installed)) {
            command.program = installed;
            return;
        }
    }
    // One on the PATH (MacPorts', when started from a terminal); a program started from
    // the Finder has only the system's folders there.
    command.program = "avrdude";
    command.missingText = std::string(kProgrammerMissingMacText);
}

void chooseForWindows(const ProgrammerInputs& in, const std::function<bool(const std::string&)>& isFile,
                      ProgrammerCommand& command) {
    const std::string shipped = inFolder(in.platform, in.resourcesFolder, "avrdude.exe");
    if (isFile(shipped)) {
        command.program = shipped;
        const std::string configuration = inFolder(in.platform, in.resourcesFolder, "avrdude.conf");
        if (isFile(configuration)) command.arguments = {"-C", configuration};
        return;
    }
    // Found here rather than by the system, which would look in the current folder first.
    for (const std::string& folder : windowsPathFolders(in.platform.path)) {
        const std::string candidate = inFolder(in.platform, folder, "avrdude.exe");
        if (isFile(candidate)) {
            command.program = candidate;
            return;
        }
    }
    // None: the one it would ship, which fails to start, so the command line shown says
    // where it belongs (a bare name would have Windows try the current folder too).
    command.program = shipped;
    command.missingText = std::string(kProgrammerMissingWindowsText);
}

}  // namespace

int compareVersions(std::string_view a, std::string_view b) {
    const std::vector<long> x = versionNumbers(a);
    const std::vector<long> y = versionNumbers(b);
    for (std::size_t i = 0; i < x.size() || i < y.size(); ++i) {
        const long p = i < x.size() ? x[i] : 0;
        const long q = i < y.size() ? y[i] : 0;
        if (p != q) return p < q ? -1 : 1;
    }
    return 0;
}

bool macRunsCurrentBuild(std::string_view version) {
    if (version.empty() || !std::isdigit(static_cast<unsigned char>(version.front()))) return true;
    return compareVersions(version, "10.14.0") >= 0;
}

ProgrammerCommand programmerCommand(const ProgrammerInputs& in) {
    ProgrammerCommand command;
    const std::function<bool(const std::string&)> isFile = [&in](const std::string& path) {
        return in.isFile && in.isFile(path);
    };
    switch (in.platform.kind) {
        case PlatformKind::MacOS: chooseForMac(in, isFile, command); break;
        case PlatformKind::Windows: chooseForWindows(in, isFile, command); break;
        case PlatformKind::Linux:
        case PlatformKind::Other: {
            const std::string program = inFolder(in.platform, in.resourcesFolder, "avrdude");
            const std::string configuration = inFolder(in.platform, in.resourcesFolder, "avrdude.conf");
            command.program = isFile(program) ? program : "avrdude";
            if (isFile(configuration)) command.arguments = {"-C", configuration};
            break;
        }
    }
    const std::vector<std::string> rest = {"-patmega2560", "-cwiring",  "-P", in.devicePath, "-b57600", "-D", "-V",
                                           "-Uflash:w:" + in.firmwarePath + ":i"};
    command.arguments.insert(command.arguments.end(), rest.begin(), rest.end());
    return command;
}

std::string commandLineText(const ProgrammerCommand& command) {
    std::string line;
    const auto add = [&line](const std::string& part) {
        if (!line.empty()) line += ' ';
        line += '"';
        for (char c : part) {
            switch (c) {
                case '\\': line += "\\\\"; break;
                case '"': line += "\\\""; break;
                case '\n': line += "\\n"; break;
                case '\r': line += "\\r"; break;
                case '\t': line += "\\t"; break;
                default: line += c;
            }
        }
        line += '"';
    };
    add(command.program);
    for (const std::string& argument : command.arguments) add(argument);
    return line;
}

}  // namespace qm03
