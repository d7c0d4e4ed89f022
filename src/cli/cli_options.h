// The command line of qm03, the converter tool for test benches and headless boat
// computers: which command with which options, checked before any port is opened, and
// the exit codes it ends with. No Qt here; the command runners take the checked options.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "payloads/endpoints.h"
#include "settings/catalogue.h"
#include "settings/settings_file.h"

namespace qm03cli {

// What qm03 returns to the shell; `qm03 --help`, the manual page and the README list them.
enum class ExitCode : int {
    Done = 0,              // also monitor, record or publish stopped by SIGINT, SIGTERM or SIGHUP
    Differs = 1,           // settings diff: the converter differs from the file
    Refused = 2,           // nothing was sent: bad command line, address or file
    PortUnavailable = 3,   // missing, busy or not permitted
    NoAnswer = 4,          // nothing, or no read-back, within --timeout (never for flash)
    ReadBackMismatch = 5,  // a written setting is not what the converter holds afterwards
    FlashFailed = 6,
    OtherFailure = 7,  // such as a file that cannot be written
};

enum class Command { Ports, Info, Monitor, SettingsRead, SettingsWrite, SettingsDiff, SettingsApply, Flash, Record, Publish };

// "settings write": the words that name the command on the command line.
std::string commandName(Command command);

// One ADDR=VALUE of settings write; the address is not yet checked against a catalogue.
struct Assignment {
    std::int64_t address = 0;
    std::int64_t value = 0;
    friend bool operator==(const Assignment&, const Assignment&) = default;
};

inline constexpr std::chrono::milliseconds kDefaultTimeout{10000};

// A command line that passed every check that needs neither a file nor a converter.
// Fields a command does not take keep their defaults.
struct Options {
    Command command = Command::Ports;
    std::string port{};  // empty only for ports
    std::chrono::milliseconds timeout = kDefaultTimeout;
    std::optional<std::string> catalogue{};
    bool json = false;
    std::optional<std::int64_t> count{};                  // monitor
    std::optional<std::chrono::milliseconds> duration{};  // monitor, record
    bool csv = false;                                     // monitor
    std::optional<std::string> out{};                     // settings read: a FILE; record, publish (--record): a DIR
    std::vector<Assignment> assignments{};                // settings write, in command-line order
    std::string file{};                                   // settings diff and apply; flash (the HEX file)
    bool dryRun = false;                                  // settings apply
    bool noBackup = false;                                // flash
    bool verbose = false;                                 // flash: avrdude's output on stderr
    // publish: at least one of mqtt and signalK.
    std::optional<qm03::Endpoint> mqtt{};
    std::optional<std::string> mqttUser{};
    std::optional<std::string> mqttPasswordFile{};
    std::string mqttBase{"qm03"};
    std::string discoveryPrefix{"homeassistant"};
    bool mqttTls = false;                   // also with mqttTlsCa
    std::optional<std::string> mqttTlsCa{};
    std::optional<qm03::Endpoint> signalK{};
    bool signalKBatteries = false;  // also the outputs' voltages as electrical.batteries.*
    friend bool operator==(const Options&, const Options&) = default;
};

// How qm03 ends without running a command, or after one: its code and its text, for
// stdout when the code is Done (help, version) and for stderr otherwise (one line).
struct Outcome {
    ExitCode code = ExitCode::Done;
    std::string text{};
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Prints the outcome's text where it belongs, with a line end, and returns the code for main.
int finish(const Outcome& outcome, std::ostream& out, std::ostream& err);

using ParseResult = std::variant<Options, Outcome>;

// `args` are the arguments after the program name. Every value is taken verbatim (no
// shell, no quote or $ handling). Help and --version give Done with the text; any mistake
// gives Refused with one line that names it.
ParseResult parseCommandLine(const std::vector<std::string>& args);

// argv without argv[0], for parseCommandLine.
std::vector<std::string> argumentsOf(int argc, const char* const* argv);

// "qm03 2.0.9", the build's version.
std::string versionText();

// `qm03 --help`: the commands, the common options, the exit codes and an example of each.
std::string helpText();

// Checks of the files a command names, made before the port is opened; a refusal is
// Refused with one line naming the file.

// settings diff and apply: the file, read as a settings file. Apply also refuses a file
// with values no converter can take; diff leaves them in `refused` to report.
std::variant<qm03::SettingsFileContent, Outcome> checkSettingsFile(Command command, const std::string& path);

// flash: a readable file named *.hex (the window's rule) that holds Intel HEX records with
// good checksums, data and the end-of-file record, so a truncated copy is never flashed.
std::optional<Outcome> checkFirmwareFile(const std::string& path);

// publish: the first line of --mqtt-password-file (nothing without one), after checking
// that --mqtt-tls-ca exists.
std::variant<std::optional<std::string>, Outcome> checkPublishFiles(const Options& options);

// --catalogue: a text file with at least one row of a setting's address.
std::variant<qm03::Catalogue, Outcome> checkCatalogueFile(Command command, const std::string& path);

}  // namespace qm03cli
