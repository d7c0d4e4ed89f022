#include "cli/cli_help.h"

#include <vector>

#include "cli/commands.h"

namespace qm03cli {

namespace {

constexpr std::size_t kWidth = 79;

// The words of `text` split where it may wrap: at blanks outside brackets, so that an
// option stays with its value.
std::vector<std::string> wrapUnits(std::string_view text) {
    std::vector<std::string> units;
    std::string unit;
    int depth = 0;
    for (const char c : text) {
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (c == ' ' && depth == 0) {
            if (!unit.empty()) units.push_back(unit);
            unit.clear();
        } else {
            unit += c;
        }
    }
    if (!unit.empty()) units.push_back(unit);
    return units;
}

// `text` filled into lines of kWidth, the first starting after `first`, the others
// after `indent` blanks.
std::string wrapped(const std::string& first, std::string_view text, std::size_t indent) {
    std::string out = first;
    std::size_t column = first.size();
    bool lineEmpty = true;
    for (const std::string& unit : wrapUnits(text)) {
        if (!lineEmpty && column + 1 + unit.size() > kWidth) {
            out += '\n' + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += unit;
        column += unit.size();
        lineEmpty = false;
    }
    return out + '\n';
}

}  // namespace

std::string versionText() { return std::string("qm03 ") + QM03_VERSION; }

std::string helpText() {
    std::string text = "qm03: the QM-03 converter from the command line, for test benches and boats.\n\n"
                       "Usage: qm03 COMMAND [OPTIONS]\n\n"
                       "Commands:\n";
    for (const CommandRow& row : commandRows()) {
        const std::string lead = "  " + std::string(row.name) + " ";
        text += wrapped(lead, row.usage, lead.size());
        text += wrapped(std::string(6, ' '), row.summary, 6);
    }
    text += R"(
Options of the commands that talk to a converter:
  --port DEVICE       the serial device, such as /dev/ttyUSB0 (required);
                      monitor, record and publish take one for each converter
  --timeout S         seconds to wait for an answer, more than 0 (default 10)
  --catalogue FILE    the settings catalogue to use instead of the installed one
  --json              data as JSON, one object per line

  -h, --help          this text; qm03 COMMAND --help for one command
  --version           the version

Data goes to stdout, messages to stderr. SIGINT, SIGTERM and SIGHUP end a
command cleanly; during flash the first Ctrl-C only warns, a second one stops
avrdude.

Exit codes:
)";
    for (const ExitCodeRow& row : exitCodeRows()) {
        text += wrapped("  " + std::to_string(static_cast<int>(row.code)) + "  ", plainText(row.meaning), 5);
    }
    text += "\nExamples:\n";
    for (const CommandRow& row : commandRows()) text += "  " + std::string(row.example) + "\n";
    return text;
}

}  // namespace qm03cli
