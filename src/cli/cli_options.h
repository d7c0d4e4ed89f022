// The command line of qm03, the converter tool for test benches and headless boat
// computers: which command with which options, checked before any port is opened. No Qt
// here; the command runners take the checked options.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/commands.h"
#include "payloads/endpoints.h"

namespace qm03cli {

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
    // Empty only for ports; more than one only for monitor, record and publish, never
    // the same path twice.
    std::vector<std::string> ports{};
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

}  // namespace qm03cli
