#include "cli/cli_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/text.h"
#include "firmware/hex_file.h"
#include "payloads/mqtt.h"
#include "settings/settings_values.h"

namespace qm03cli {

namespace {

constexpr std::string_view kProgram = "qm03";

Outcome refused(std::string_view where, const std::string& what) {
    std::string text(kProgram);
    text += ": ";
    if (!where.empty()) {
        text += where;
        text += ": ";
    }
    return {ExitCode::Refused, text + what};
}

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Seconds as typed ("10", "0.5", "2e3"), more than 0, in whole milliseconds; a
// positive value below one millisecond counts as one.
std::optional<std::chrono::milliseconds> secondsFromText(std::string_view text) {
    double seconds = 0;
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, seconds);
    if (error != std::errc() || next != end || !std::isfinite(seconds) || seconds <= 0) return std::nullopt;
    // Beyond this the milliseconds no longer fit in 64 bits.
    if (seconds > 1e15) return std::nullopt;
    return std::chrono::milliseconds(std::max<std::int64_t>(1, std::llround(seconds * 1000)));
}

std::optional<std::int64_t> wholeFromText(std::string_view text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [next, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || next != text.data() + text.size()) return std::nullopt;
    return value;
}

// The values CLI11 fills; every check and conversion is ours, so every message is too.
struct Raw {
    std::string port;
    std::string timeout;
    std::string catalogue;
    std::string count;
    std::string duration;
    std::string out;
    std::string file;
    std::vector<std::string> assignments;
    bool json = false;
    bool csv = false;
    bool dryRun = false;
    bool noBackup = false;
    bool verbose = false;
    bool version = false;
    std::string mqtt;
    std::string mqttUser;
    std::string mqttPasswordFile;
    std::string mqttBase;
    std::string discoveryPrefix;
    std::string mqttTlsCa;
    std::string signalK;
    bool mqttTls = false;
    bool signalKBatteries = false;
};

struct Leaf {
    CLI::App* app;
    Command command;
};

class Parser {
public:
    Parser() {
        app_.name(std::string(kProgram));
        // Limits of 1 keep a path named like a command ("read", "ports") a path.
        app_.require_subcommand(0, 1);
        app_.allow_extras();
        app_.add_flag("--version", raw_.version, "Print the version and exit");

        CLI::App* ports = leaf(app_, "ports", Command::Ports,
                               "List the serial devices, with their /dev/serial/by-id names", "qm03 ports --json");
        addJson(ports);

        CLI::App* info =
            leaf(app_, "info", Command::Info, "Print the serial number, firmware version and protocol version",
                 "qm03 info --port /dev/ttyUSB0");
        addConverterOptions(info);
        addJson(info);

        CLI::App* monitor = leaf(app_, "monitor", Command::Monitor, "Print the converter's status once a second",
                                 "qm03 monitor --port /dev/ttyUSB0 --count 10 --csv");
        addConverterOptions(monitor);
        addJson(monitor);
        monitor->add_option("--count", raw_.count, "Stop after N statuses")->type_name("N");
        monitor->add_option("--duration", raw_.duration, "Stop after S seconds")->type_name("S");
        monitor->add_flag("--csv", raw_.csv, "Print the status log's CSV header and lines");

        settings_ = app_.add_subcommand("settings", "Read, write, compare or apply the converter's settings");
        settings_->require_subcommand(0, 1);
        settings_->allow_extras();
        settings_->footer("Example: qm03 settings read --port /dev/ttyUSB0");

        CLI::App* read = leaf(*settings_, "read", Command::SettingsRead,
                              "Read every setting of the catalogue: address, name, value, real value with unit",
                              "qm03 settings read --port /dev/ttyUSB0 --out boat.txt");
        addConverterOptions(read);
        addJson(read);
        read->add_option("--out", raw_.out, "Write a settings file instead of printing")->type_name("FILE");

        CLI::App* write = leaf(*settings_, "write", Command::SettingsWrite,
                               "Write settings, each read back; raw whole numbers 0 to 65535, catalogue addresses only",
                               "qm03 settings write --port /dev/ttyUSB0 41=14300 42=28600");
        addConverterOptions(write);
        write->add_option("SETTING", raw_.assignments, "A catalogue address and a raw value, such as 41=14300")
            ->type_name("ADDR=VALUE");

        CLI::App* diff = leaf(*settings_, "diff", Command::SettingsDiff,
                              "Print the settings whose value differs from FILE's, and FILE's addresses the catalogue "
                              "lacks; exit code 1 when any differs",
                              "qm03 settings diff --port /dev/ttyUSB0 boat.txt");
        addConverterOptions(diff);
        addJson(diff);
        diff->add_option("FILE", raw_.file, "A settings file")->type_name("");

        CLI::App* apply = leaf(*settings_, "apply", Command::SettingsApply,
                               "Write FILE's values that differ from the converter's, then verify them",
                               "qm03 settings apply --port /dev/ttyUSB0 boat.txt --dry-run");
        addConverterOptions(apply);
        addJson(apply);
        apply->add_option("FILE", raw_.file, "A settings file")->type_name("");
        apply->add_flag("--dry-run", raw_.dryRun, "Only print what would be written");

        CLI::App* flash = leaf(app_, "flash", Command::Flash,
                               "Back the settings up, then write the firmware with avrdude; progress on stderr",
                               "qm03 flash --port /dev/ttyUSB0 qm03-v1.24.hex");
        addConverterOptions(flash);
        flash->add_option("FILE.hex", raw_.file, "The firmware, an Intel HEX file")->type_name("");
        flash->add_flag("--no-backup", raw_.noBackup, "Do not save the settings first");
        flash->add_flag("-v,--verbose", raw_.verbose, "Also print avrdude's output on stderr");

        CLI::App* record = leaf(app_, "record", Command::Record,
                                "Write the day's CSV status log, once a second, into ~/Documents unless --out",
                                "qm03 record --port /dev/ttyUSB0 --out /var/log/qm03 --duration 3600");
        addConverterOptions(record);
        record->add_option("--out", raw_.out, "The folder of the log")->type_name("DIR");
        record->add_option("--duration", raw_.duration, "Stop after S seconds")->type_name("S");

        CLI::App* publish = leaf(app_, "publish", Command::Publish,
                                 "Publish the live values and faults to MQTT (with Home Assistant discovery) and "
                                 "Signal K until stopped; read-only",
                                 "qm03 publish --port /dev/ttyUSB0 --mqtt localhost --signalk-udp 127.0.0.1:4123");
        addConverterOptions(publish);
        publish->add_option("--mqtt", raw_.mqtt, "The MQTT broker, port 1883 (8883 with TLS) unless given")
            ->type_name("HOST[:PORT]");
        publish->add_option("--mqtt-user", raw_.mqttUser, "The broker's user name")->type_name("USER");
        publish->add_option("--mqtt-password-file", raw_.mqttPasswordFile, "A file whose first line is the password")
            ->type_name("FILE");
        publish->add_option("--mqtt-base", raw_.mqttBase, "The base topic (default qm03)")->type_name("TOPIC");
        publish->add_option("--mqtt-discovery-prefix", raw_.discoveryPrefix,
                            "Home Assistant's discovery prefix (default homeassistant)")
            ->type_name("PREFIX");
        publish->add_flag("--mqtt-tls", raw_.mqttTls, "Connect with TLS, checked against the system's certificates");
        publish->add_option("--mqtt-tls-ca", raw_.mqttTlsCa, "Connect with TLS, checked against this CA file")
            ->type_name("FILE");
        publish->add_option("--signalk-udp", raw_.signalK, "The Signal K server's UDP input")->type_name("HOST:PORT");
        publish->add_flag("--signalk-batteries", raw_.signalKBatteries,
                          "Also the outputs' voltages under electrical.batteries (off: a battery monitor may own them)");
        publish->add_option("--record", raw_.out, "Also write the day's CSV status log into DIR")->type_name("DIR");
    }

    ParseResult parse(const std::vector<std::string>& args) {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        try {
            app_.parse(reversed);
        } catch (const CLI::CallForHelp&) {
            if (app_.get_subcommands().empty()) return Outcome{ExitCode::Done, helpText()};
            return Outcome{ExitCode::Done, app_.help()};
        } catch (const CLI::ParseError& error) {
            return refused(where(), parseErrorText(error));
        }
        return check();
    }

private:
    CLI::App* leaf(CLI::App& parent, const std::string& name, Command command, const std::string& description,
                   const std::string& example) {
        CLI::App* app = parent.add_subcommand(name, description);
        app->allow_extras();
        app->footer("Example: " + example);
        leaves_.push_back({app, command});
        return app;
    }

    void addConverterOptions(CLI::App* app) {
        app->add_option("--port", raw_.port, "The serial device, such as /dev/ttyUSB0 (required)")->type_name("DEVICE");
        app->add_option("--timeout", raw_.timeout, "Seconds to wait for an answer, more than 0 (default 10)")
            ->type_name("S");
        app->add_option("--catalogue", raw_.catalogue, "The settings catalogue to use instead of the installed one")
            ->type_name("FILE");
    }

    void addJson(CLI::App* app) { app->add_flag("--json", raw_.json, "Print the data as JSON, one object per line"); }

    // The command given, as far as it got: "settings write", "settings", or nothing.
    std::string where() const {
        std::string words;
        for (const CLI::App* app = &app_; !app->get_subcommands().empty();) {
            app = app->get_subcommands().front();
            if (!words.empty()) words += ' ';
            words += app->get_name();
        }
        return words;
    }

    static std::string parseErrorText(const CLI::ParseError& error) {
        std::string text = error.what();
        // CLI11 names the missing value by its type; ours say what to give.
        const auto missing = text.find(" required ");
        if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && missing != std::string::npos &&
            text.ends_with(" missing")) {
            const std::string option = text.substr(0, text.find(':'));
            return option + " needs a value";
        }
        if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && text.find(": At Most ") != std::string::npos) {
            return text.substr(0, text.find(':')) + " is given more than once";
        }
        // Only flags are converted by CLI11, and only when given "=value".
        if (dynamic_cast<const CLI::ConversionError*>(&error) && text.starts_with("Could not convert: ")) {
            const std::string rest = text.substr(std::string_view("Could not convert: ").size());
            return rest.substr(0, rest.find(' ')) + " takes no value";
        }
        return text;
    }

    // What CLI11 left over at one level, less the "--" that ends the options, which it keeps.
    static std::vector<std::string> leftOver(const CLI::App& app) {
        std::vector<std::string> left = app.remaining();
        std::erase(left, "--");
        return left;
    }

    // Options no command of this level has, or one argument too many.
    static std::optional<Outcome> extras(const CLI::App& app, std::string_view where) {
        const std::vector<std::string> left = leftOver(app);
        if (left.empty()) return std::nullopt;
        return refused(where,
                       (isOption(left.front()) ? "unknown option " : "unexpected argument ") + inQuotes(left.front()));
    }

    static bool isOption(const std::string& arg) { return arg.size() > 1 && arg.front() == '-'; }

    // Left over before a command was recognised: a misspelt command, or an option of none.
    static std::optional<Outcome> beforeCommand(const CLI::App& app, std::string_view where, std::string_view hint) {
        const std::vector<std::string> left = leftOver(app);
        if (left.empty()) return std::nullopt;
        if (isOption(left.front())) return refused(where, "unknown option " + inQuotes(left.front()));
        return refused(where, "unknown command " + inQuotes(left.front()) + "; " + std::string(hint));
    }

    ParseResult check() {
        if (const auto unknown = beforeCommand(app_, "", "see qm03 --help")) return *unknown;
        if (raw_.version) return Outcome{ExitCode::Done, versionText() + "\n"};
        if (app_.get_subcommands().empty()) return refused("", "no command given; see qm03 --help");
        if (settings_->parsed()) {
            constexpr std::string_view choices = "choose read, write, diff or apply";
            if (settings_->get_subcommands().empty()) {
                if (const auto unknown = beforeCommand(*settings_, "settings", choices)) return *unknown;
                return refused("settings", "no command given; " + std::string(choices));
            }
            if (const auto unknown = extras(*settings_, "settings")) return *unknown;
        }

        const auto chosen = std::find_if(leaves_.begin(), leaves_.end(), [](const Leaf& l) { return l.app->parsed(); });
        const Leaf& leaf = *chosen;
        const std::string name = commandName(leaf.command);
        if (const auto unknown = extras(*leaf.app, name)) return *unknown;
        return checkLeaf(leaf, name);
    }

    ParseResult checkLeaf(const Leaf& leaf, const std::string& name) {
        const CLI::App& app = *leaf.app;
        const auto given = [&app](const char* option) {
            const CLI::Option* found = app.get_option_no_throw(option);
            return found != nullptr && found->count() > 0;
        };

        Options options;
        options.command = leaf.command;
        options.json = raw_.json;

        if (leaf.command != Command::Ports) {
            if (raw_.port.empty()) return refused(name, "--port DEVICE is required, such as --port /dev/ttyUSB0");
            options.port = raw_.port;
            if (given("--timeout")) {
                const auto timeout = secondsFromText(raw_.timeout);
                if (!timeout) {
                    return refused(name, "--timeout " + inQuotes(raw_.timeout) +
                                             ": the timeout must be a number of seconds greater than 0");
                }
                options.timeout = *timeout;
            }
            if (given("--catalogue")) {
                if (raw_.catalogue.empty()) return refused(name, "--catalogue needs a FILE");
                options.catalogue = raw_.catalogue;
            }
        }

        if (given("--duration")) {
            const auto duration = secondsFromText(raw_.duration);
            if (!duration) {
                return refused(name, "--duration " + inQuotes(raw_.duration) +
                                         ": the duration must be a number of seconds greater than 0");
            }
            options.duration = *duration;
        }
        if (given("--out") || given("--record")) {
            if (raw_.out.empty()) {
                if (leaf.command == Command::Publish) return refused(name, "--record needs a DIR");
                return refused(name, leaf.command == Command::Record ? "--out needs a DIR" : "--out needs a FILE");
            }
            options.out = raw_.out;
        }

        switch (leaf.command) {
            case Command::Monitor:
                if (given("--count")) {
                    const auto count = wholeFromText(raw_.count);
                    if (!count || *count < 1) {
                        return refused(
                            name, "--count " + inQuotes(raw_.count) + ": the count must be a whole number from 1 up");
                    }
                    options.count = *count;
                }
                if (options.count && options.duration) {
                    return refused(name, "--count and --duration cannot be used together; give one");
                }
                if (raw_.csv && raw_.json) return refused(name, "--csv and --json cannot be used together; give one");
                options.csv = raw_.csv;
                break;
            case Command::SettingsRead:
                if (options.out && raw_.json) {
                    return refused(name, "--out and --json cannot be used together: --out writes a settings file");
                }
                break;
            case Command::SettingsWrite:
                if (raw_.assignments.empty()) return refused(name, "no ADDR=VALUE given, such as 41=14300");
                for (const std::string& text : raw_.assignments) {
                    const auto equals = text.find('=');
                    if (equals == std::string::npos) {
                        return refused(name, inQuotes(text) + ": expected ADDR=VALUE, such as 41=14300");
                    }
                    const auto address = qm03::settingValueFromText(std::string_view(text).substr(0, equals));
                    if (!address) {
                        return refused(name, inQuotes(text) + ": the address must be a whole number from 0 to 65535");
                    }
                    const auto value = qm03::settingValueFromText(std::string_view(text).substr(equals + 1));
                    if (!value) {
                        return refused(name, inQuotes(text) + ": the value must be a whole raw number from 0 to 65535");
                    }
                    const bool repeated = std::any_of(options.assignments.begin(), options.assignments.end(),
                                                      [&](const Assignment& a) { return a.address == *address; });
                    if (repeated) {
                        return refused(name, inQuotes(text) + ": address " + qm03::decimalText(*address) +
                                                 " is given more than once");
                    }
                    options.assignments.push_back({*address, *value});
                }
                break;
            case Command::SettingsDiff:
            case Command::SettingsApply:
                if (raw_.file.empty()) return refused(name, "the settings FILE is required");
                options.file = raw_.file;
                options.dryRun = raw_.dryRun;
                break;
            case Command::Flash:
                if (raw_.file.empty()) return refused(name, "the firmware FILE.hex is required");
                options.file = raw_.file;
                options.noBackup = raw_.noBackup;
                options.verbose = raw_.verbose;
                break;
            case Command::Publish:
                if (auto problem = checkPublish(name, given, options)) return *problem;
                break;
            case Command::Ports:
            case Command::Info:
            case Command::Record: break;
        }
        return options;
    }

    template <typename Given>
    std::optional<Outcome> checkPublish(const std::string& name, const Given& given, Options& options) {
        const auto endpoint = [&](const char* option, const std::string& text,
                                  qm03::EndpointResult result) -> std::variant<qm03::Endpoint, Outcome> {
            if (const auto* refusal = std::get_if<qm03::Refusal>(&result)) {
                return refused(name, std::string(option) + " " + inQuotes(text) + ": " + refusal->reason);
            }
            return std::get<qm03::Endpoint>(result);
        };
        // TLS decides the port a broker without one has.
        const bool tls = raw_.mqttTls || given("--mqtt-tls-ca");
        if (given("--mqtt")) {
            auto mqtt = endpoint("--mqtt", raw_.mqtt, qm03::parseMqttEndpoint(raw_.mqtt, tls));
            if (auto* outcome = std::get_if<Outcome>(&mqtt)) return *outcome;
            options.mqtt = std::get<qm03::Endpoint>(mqtt);
        }
        if (given("--signalk-udp")) {
            auto signalK = endpoint("--signalk-udp", raw_.signalK, qm03::parseSignalKEndpoint(raw_.signalK));
            if (auto* outcome = std::get_if<Outcome>(&signalK)) return *outcome;
            options.signalK = std::get<qm03::Endpoint>(signalK);
        }
        if (!options.mqtt && !options.signalK) {
            return refused(name, "give --mqtt HOST[:PORT], --signalk-udp HOST:PORT or both");
        }
        if (given("--signalk-batteries") && !options.signalK) return refused(name, "--signalk-batteries needs --signalk-udp");
        options.signalKBatteries = raw_.signalKBatteries;
        for (const char* option : {"--mqtt-user", "--mqtt-password-file", "--mqtt-base", "--mqtt-discovery-prefix",
                                   "--mqtt-tls", "--mqtt-tls-ca"}) {
            if (given(option) && !options.mqtt) return refused(name, std::string(option) + " needs --mqtt");
        }
        if (given("--mqtt-user")) {
            if (raw_.mqttUser.empty()) return refused(name, "--mqtt-user needs a USER");
            options.mqttUser = raw_.mqttUser;
        }
        if (given("--mqtt-password-file")) {
            if (raw_.mqttPasswordFile.empty()) return refused(name, "--mqtt-password-file needs a FILE");
            if (!options.mqttUser) return refused(name, "--mqtt-password-file needs --mqtt-user");
            options.mqttPasswordFile = raw_.mqttPasswordFile;
        }
        if (given("--mqtt-base")) {
            if (const auto refusal = qm03::mqttBaseRefusal(raw_.mqttBase)) {
                return refused(name, "--mqtt-base " + inQuotes(raw_.mqttBase) + ": " + *refusal);
            }
            options.mqttBase = raw_.mqttBase;
        }
        if (given("--mqtt-discovery-prefix")) {
            if (const auto refusal = qm03::discoveryPrefixRefusal(raw_.discoveryPrefix)) {
                return refused(name, "--mqtt-discovery-prefix " + inQuotes(raw_.discoveryPrefix) + ": " + *refusal);
            }
            options.discoveryPrefix = raw_.discoveryPrefix;
        }
        if (given("--mqtt-tls-ca")) {
            if (raw_.mqttTlsCa.empty()) return refused(name, "--mqtt-tls-ca needs a FILE");
            options.mqttTlsCa = raw_.mqttTlsCa;
        }
        options.mqttTls = raw_.mqttTls || options.mqttTlsCa.has_value();
        return std::nullopt;
    }

    CLI::App app_;
    CLI::App* settings_ = nullptr;
    std::vector<Leaf> leaves_;
    Raw raw_;
};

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

// Reads at most `limit` bytes; a longer file is refused rather than held in memory.
std::optional<std::string> readFile(const std::string& path, std::string& bytes, std::size_t limit) {
    std::ifstream file;
    if (auto problem = openProblem(path, file)) return problem;
    bytes.clear();
    char chunk[65536];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(file.gcount()));
        if (bytes.size() > limit) return "The file " + path + " is too large for settings.";
    }
    if (file.bad()) return "The file " + path + " cannot be read.";
    return std::nullopt;
}

// Settings files and catalogues hold a few hundred rows; this is far beyond any.
constexpr std::size_t kSettingsFileLimit = 64u << 20;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

enum class RecordCheck { Data, EndOfFile, Other, NotARecord, BadChecksum };

// ":LLAAAATT<data>CC", LL data bytes, record types 00 to 05, all bytes summing to 0.
RecordCheck checkRecord(std::string_view line) {
    if (line.size() < 11 || line.front() != ':' || line.size() % 2 == 0) return RecordCheck::NotARecord;
    std::vector<int> bytes;
    for (std::size_t i = 1; i < line.size(); i += 2) {
        const int high = hexDigit(line[i]);
        const int low = hexDigit(line[i + 1]);
        if (high < 0 || low < 0) return RecordCheck::NotARecord;
        bytes.push_back(high * 16 + low);
    }
    const int type = bytes[3];
    if (static_cast<std::size_t>(bytes[0]) + 5 != bytes.size() || type > 5) return RecordCheck::NotARecord;
    int sum = 0;
    for (const int byte : bytes) sum += byte;
    if (sum % 256 != 0) return RecordCheck::BadChecksum;
    if (type == 1) return RecordCheck::EndOfFile;
    return type == 0 && bytes[0] > 0 ? RecordCheck::Data : RecordCheck::Other;
}

}  // namespace

std::string commandName(Command command) {
    switch (command) {
        case Command::Ports: return "ports";
        case Command::Info: return "info";
        case Command::Monitor: return "monitor";
        case Command::SettingsRead: return "settings read";
        case Command::SettingsWrite: return "settings write";
        case Command::SettingsDiff: return "settings diff";
        case Command::SettingsApply: return "settings apply";
        case Command::Flash: return "flash";
        case Command::Record: return "record";
        case Command::Publish: return "publish";
    }
    return {};
}

int finish(const Outcome& outcome, std::ostream& out, std::ostream& err) {
    std::ostream& stream = outcome.code == ExitCode::Done ? out : err;
    stream << outcome.text;
    if (!outcome.text.empty() && !outcome.text.ends_with('\n')) stream << '\n';
    stream.flush();
    return static_cast<int>(outcome.code);
}

ParseResult parseCommandLine(const std::vector<std::string>& args) { return Parser().parse(args); }

std::vector<std::string> argumentsOf(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

std::string versionText() { return std::string(kProgram) + " " + QM03_VERSION; }

std::string helpText() {
    return R"(qm03: the QM-03 converter from the command line, for test benches and boats.

Usage: qm03 COMMAND [OPTIONS]

Commands:
  ports [--json]
      the serial devices, with their /dev/serial/by-id names
  info --port DEVICE [--json]
      serial number, firmware version and protocol version
  monitor --port DEVICE [--count N | --duration S] [--csv | --json]
      the converter's status once a second
  settings read --port DEVICE [--out FILE | --json]
      every setting of the catalogue, or a settings file
  settings write --port DEVICE ADDR=VALUE...
      write raw whole numbers 0 to 65535 to catalogue addresses, each read back
  settings diff --port DEVICE FILE [--json]
      the settings whose value differs from FILE's; exit code 1 when any does
  settings apply --port DEVICE FILE [--dry-run] [--json]
      write FILE's differing values, then verify them
  flash --port DEVICE FILE.hex [--no-backup] [-v]
      back the settings up, then write the firmware with avrdude
  record --port DEVICE [--out DIR] [--duration S]
      the day's CSV status log, into ~/Documents unless --out
  publish --port DEVICE [--mqtt HOST[:PORT]] [--signalk-udp HOST:PORT [--signalk-batteries]]
          [--mqtt-user U --mqtt-password-file F] [--mqtt-base B]
          [--mqtt-discovery-prefix P] [--mqtt-tls | --mqtt-tls-ca F] [--record DIR]
      the live values and faults to MQTT (Home Assistant discovery) and Signal
      K (UDP) until stopped; read-only: nothing from the network reaches the
      converter

Options of the commands that talk to a converter:
  --port DEVICE       the serial device, such as /dev/ttyUSB0 (required)
  --timeout S         seconds to wait for an answer, more than 0 (default 10)
  --catalogue FILE    the settings catalogue to use instead of the installed one
  --json              data as JSON, one object per line

  -h, --help          this text; qm03 COMMAND --help for one command
  --version           the version

Data goes to stdout, messages to stderr. SIGINT, SIGTERM and SIGHUP end a
command cleanly; during flash the first Ctrl-C only warns, a second one stops
avrdude.

Exit codes:
  0  done; also monitor, record or publish stopped by SIGINT, SIGTERM or SIGHUP
  1  settings diff: the converter differs from the file
  2  refused before anything was sent: unknown command or option, missing
     --port, a value or address that is not allowed, a file that is not a
     settings file or not Intel HEX, a password file that cannot be read
  3  the port cannot be opened: missing, busy or not permitted
  4  the converter did not answer, or a read-back did not come, within --timeout
     (never for flash)
  5  a written setting is not what the converter holds afterwards
  6  flashing failed
  7  any other failure, such as a file that cannot be written

Examples:
  qm03 ports
  qm03 info --port /dev/ttyUSB0 --json
  qm03 monitor --port /dev/ttyUSB0 --count 10 --csv
  qm03 settings read --port /dev/ttyUSB0 --out boat.txt
  qm03 settings write --port /dev/ttyUSB0 41=14300 42=28600
  qm03 settings diff --port /dev/ttyUSB0 boat.txt
  qm03 settings apply --port /dev/ttyUSB0 boat.txt --dry-run
  qm03 flash --port /dev/ttyUSB0 qm03-v1.24.hex
  qm03 record --port /dev/ttyUSB0 --out /var/log/qm03 --duration 3600
  qm03 publish --port /dev/ttyUSB0 --mqtt localhost --signalk-udp 127.0.0.1:4123
)";
}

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
    const auto lineText = [](std::size_t number) { return qm03::decimalText(static_cast<std::int64_t>(number)); };
    const auto notHex = [&](const std::string& why) {
        return refused(name, "The file " + path + " is not an Intel HEX file: " + why + ".");
    };
    std::ifstream file;
    if (const auto problem = openProblem(path, file)) return refused(name, *problem);
    if (!qm03::isHexFile(path)) return notHex("its name does not end in .hex");

    // Line by line, each held to a record's longest, so a large file of another kind
    // fails at its first line.
    constexpr std::size_t longestRecord = 1 + 2 * (5 + 255);
    bool data = false;
    std::size_t lineNumber = 0;
    std::string line;
    while (true) {
        line.clear();
        int c = 0;
        while ((c = file.get()) != EOF && c != '\n') {
            if (line.size() <= longestRecord) line += static_cast<char>(c);
        }
        if (c == EOF && line.empty()) break;
        ++lineNumber;
        if (line.ends_with('\r')) line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        switch (checkRecord(line)) {
            case RecordCheck::NotARecord: return notHex("line " + lineText(lineNumber) + " is not a HEX record");
            case RecordCheck::BadChecksum: return notHex("line " + lineText(lineNumber) + " has a wrong checksum");
            case RecordCheck::EndOfFile:
                if (!data) return notHex("it holds no data");
                return std::nullopt;
            case RecordCheck::Data: data = true; break;
            case RecordCheck::Other: break;
        }
    }
    if (file.bad()) return refused(name, "The file " + path + " cannot be read.");
    if (!data) return notHex("it holds no data");
    return notHex("it has no end-of-file record, so it may be cut short");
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

}  // namespace qm03cli
