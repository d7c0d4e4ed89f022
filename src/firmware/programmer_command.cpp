#include "firmware/programmer_command.h"

#include <cctype>

#include "common/native.h"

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

std::string inFolder(const std::string& folder, const char* name) { return pathInFolder(folder, name); }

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

ProgrammerCommand programmerCommand(const ProgrammerInputs& in) {
    ProgrammerCommand command;
    const std::string& r = in.resourcesFolder;
    if (in.system.kind == SystemKind::MacOS) {
        const bool current = compareVersions(in.system.version, "10.14.0") >= 0;
        command.program = inFolder(r, current ? "avrdude_mac" : "avrdude_mac_old");
        command.arguments = {"-C", inFolder(r, current ? "avrdude_mac.conf" : "avrdude_mac_old.conf")};
    } else {
        const auto shipped = [&in](const std::string& path) { return in.isShipped && in.isShipped(path); };
        const std::string program = inFolder(r, "avrdude");
        const std::string configuration = inFolder(r, "avrdude.conf");
        command.program = shipped(program) ? program : "avrdude";
        if (shipped(configuration)) command.arguments = {"-C", configuration};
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
