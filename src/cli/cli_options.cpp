#include "cli/cli_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "cli/cli_help.h"
#include "cli/refusal.h"
#include "common/text.h"
#include "payloads/mqtt.h"
#include "settings/settings_values.h"

namespace qm03cli {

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

namespace {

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
    std::vector<std::string> ports;  // of the commands that take several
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

// The chosen command as it was typed.
struct Typed {
    const Raw& raw;
    const CLI::App& app;
    std::string name;  // "settings write"

    bool given(const char* option) const {
        const CLI::Option* found = app.get_option_no_throw(option);
        return found != nullptr && found->count() > 0;
    }
    Outcome refusal(const std::string& what) const { return refused(name, what); }
};

// Each command's check fills the options it takes, or refuses the first mistake.
using Check = std::optional<Outcome> (*)(const Typed&, Options&);

// --port, --timeout and --catalogue, of every command that talks to a converter.
std::optional<Outcome> converterOptions(const Typed& t, Options& options) {
    std::vector<std::string> ports = t.raw.ports;
    if (!t.raw.port.empty()) ports.push_back(t.raw.port);
    const auto empty = std::find(ports.begin(), ports.end(), std::string());
    if (ports.empty() || empty != ports.end()) {
        return t.refusal("--port DEVICE is required, such as --port /dev/ttyUSB0");
    }
    for (auto port = ports.begin(); port != ports.end(); ++port) {
        if (std::find(ports.begin(), port, *port) != port) {
            return t.refusal("--port " + inQuotes(*port) + " is given twice; give each converter's port once");
        }
    }
    options.ports = std::move(ports);
    if (t.given("--timeout")) {
        const auto timeout = secondsFromText(t.raw.timeout);
        if (!timeout) {
            return t.refusal("--timeout " + inQuotes(t.raw.timeout) +
                             ": the timeout must be a number of seconds greater than 0");
        }
        options.timeout = *timeout;
    }
    if (t.given("--catalogue")) {
        if (t.raw.catalogue.empty()) return t.refusal("--catalogue needs a FILE");
        options.catalogue = t.raw.catalogue;
    }
    return std::nullopt;
}

std::optional<Outcome> duration(const Typed& t, Options& options) {
    if (!t.given("--duration")) return std::nullopt;
    const auto seconds = secondsFromText(t.raw.duration);
    if (!seconds) {
        return t.refusal("--duration " + inQuotes(t.raw.duration) +
                         ": the duration must be a number of seconds greater than 0");
    }
    options.duration = *seconds;
    return std::nullopt;
}

// --out of settings read and record, --record of publish: `option` needs `what`.
std::optional<Outcome> outPath(const Typed& t, Options& options, const char* option, std::string_view what) {
    if (!t.given(option)) return std::nullopt;
    if (t.raw.out.empty()) return t.refusal(std::string(option) + " needs a " + std::string(what));
    options.out = t.raw.out;
    return std::nullopt;
}

std::optional<Outcome> checkPorts(const Typed&, Options&) { return std::nullopt; }

std::optional<Outcome> checkInfo(const Typed& t, Options& options) { return converterOptions(t, options); }

std::optional<Outcome> checkMonitor(const Typed& t, Options& options) {
    if (auto refusal = converterOptions(t, options)) return refusal;
    if (auto refusal = duration(t, options)) return refusal;
    if (t.given("--count")) {
        const auto count = wholeFromText(t.raw.count);
        if (!count || *count < 1) {
            return t.refusal("--count " + inQuotes(t.raw.count) + ": the count must be a whole number from 1 up");
        }
        options.count = *count;
    }
    if (options.count && options.duration) return t.refusal("--count and --duration cannot be used together; give one");
    if (t.raw.csv && t.raw.json) return t.refusal("--csv and --json cannot be used together; give one");
    if (t.raw.csv && options.ports.size() > 1) {
        return t.refusal("--csv takes one --port; qm03 record writes one status log per converter");
    }
    options.csv = t.raw.csv;
    return std::nullopt;
}

std::optional<Outcome> checkSettingsRead(const Typed& t, Options& options) {
    if (auto refusal = converterOptions(t, options)) return refusal;
    if (auto refusal = outPath(t, options, "--out", "FILE")) return refusal;
    if (options.out && t.raw.json) {
        return t.refusal("--out and --json cannot be used together: --out writes a settings file");
    }
    return std::nullopt;
}

std::optional<Outcome> checkSettingsWrite(const Typed& t, Options& options) {
    if (auto refusal = converterOptions(t, options)) return refusal;
    if (t.raw.assignments.empty()) return t.refusal("no ADDR=VALUE given, such as 41=14300");
    for (const std::string& text : t.raw.assignments) {
        const auto equals = text.find('=');
        if (equals == std::string::npos) return t.refusal(inQuotes(text) + ": expected ADDR=VALUE, such as 41=14300");
        const auto address = qm03::settingValueFromText(std::string_view(text).substr(0, equals));
        if (!address) return t.refusal(inQuotes(text) + ": the address must be a whole number from 0 to 65535");
        const auto value = qm03::settingValueFromText(std::string_view(text).substr(equals + 1));
        if (!value) return t.refusal(inQuotes(text) + ": the value must be a whole raw number from 0 to 65535");
        const bool repeated = std::any_of(options.assignments.begin(), options.assignments.end(),
                                          [&](const Assignment& a) { return a.address == *address; });
        if (repeated) {
            return t.refusal(inQuotes(text) + ": address " + qm03::decimalText(*address) + " is given more than once");
        }
        options.assignments.push_back({*address, *value});
    }
    return std::nullopt;
}

// settings diff and apply.
std::optional<Outcome> checkSettingsFileCommand(const Typed& t, Options& options) {
    if (auto refusal = converterOptions(t, options)) return refusal;
    if (t.raw.file.empty()) return t.refusal("the settings FILE is required");
    options.file = t.raw.file;
    options.dryRun = t.raw.dryRun;
    return std::nullopt;
}

std::optional<Outcome> checkFlash(const Typed& t, Options& options) {
    if (auto refusal = converterOptions(t, options)) return refusal;
    if (t.raw.file.empty()) return t.refusal("the firmware FILE.hex is required");
    options.file = t.raw.file;
    options.noBackup = t.raw.noBackup;
    options.verbose = t.raw.verbose;
    return std::nullopt;
}

std::optional<Outcome> checkRecord(const Typed& t, Options& options) {
    if (auto refusal = converterOptions(t, options)) return refusal;
    if (auto refusal = duration(t, options)) return refusal;
    return outPath(t, options, "--out", "DIR");
}

std::optional<Outcome> endpoint(const Typed& t, const char* option, const std::string& text,
                                qm03::EndpointResult result, std::optional<qm03::Endpoint>& into) {
    if (const auto* refusal = std::get_if<qm03::Refusal>(&result)) {
        return t.refusal(std::string(option) + " " + inQuotes(text) + ": " + refusal->reason);
    }
    into = std::get<qm03::Endpoint>(result);
    return std::nullopt;
}

std::optional<Outcome> checkPublish(const Typed& t, Options& options) {
    if (auto refusal = converterOptions(t, options)) return refusal;
    if (auto refusal = outPath(t, options, "--record", "DIR")) return refusal;
    const Raw& raw = t.raw;
    // TLS decides the port a broker without one has.
    const bool tls = raw.mqttTls || t.given("--mqtt-tls-ca");
    if (t.given("--mqtt")) {
        if (auto refusal = endpoint(t, "--mqtt", raw.mqtt, qm03::parseMqttEndpoint(raw.mqtt, tls), options.mqtt)) {
            return refusal;
        }
    }
    if (t.given("--signalk-udp")) {
        if (auto refusal =
                endpoint(t, "--signalk-udp", raw.signalK, qm03::parseSignalKEndpoint(raw.signalK), options.signalK)) {
            return refusal;
        }
    }
    if (!options.mqtt && !options.signalK) return t.refusal("give --mqtt HOST[:PORT], --signalk-udp HOST:PORT or both");
    if (t.given("--signalk-batteries") && !options.signalK) return t.refusal("--signalk-batteries needs --signalk-udp");
    options.signalKBatteries = raw.signalKBatteries;
    for (const char* option : {"--mqtt-user", "--mqtt-password-file", "--mqtt-base", "--mqtt-discovery-prefix",
                               "--mqtt-tls", "--mqtt-tls-ca"}) {
        if (t.given(option) && !options.mqtt) return t.refusal(std::string(option) + " needs --mqtt");
    }
    if (t.given("--mqtt-user")) {
        if (raw.mqttUser.empty()) return t.refusal("--mqtt-user needs a USER");
        options.mqttUser = raw.mqttUser;
    }
    if (t.given("--mqtt-password-file")) {
        if (raw.mqttPasswordFile.empty()) return t.refusal("--mqtt-password-file needs a FILE");
        if (!options.mqttUser) return t.refusal("--mqtt-password-file needs --mqtt-user");
        options.mqttPasswordFile = raw.mqttPasswordFile;
    }
    if (t.given("--mqtt-base")) {
        if (const auto refusal = qm03::mqttBaseRefusal(raw.mqttBase)) {
            return t.refusal("--mqtt-base " + inQuotes(raw.mqttBase) + ": " + *refusal);
        }
        options.mqttBase = raw.mqttBase;
    }
    if (t.given("--mqtt-discovery-prefix")) {
        if (const auto refusal = qm03::discoveryPrefixRefusal(raw.discoveryPrefix)) {
            return t.refusal("--mqtt-discovery-prefix " + inQuotes(raw.discoveryPrefix) + ": " + *refusal);
        }
        options.discoveryPrefix = raw.discoveryPrefix;
    }
    if (t.given("--mqtt-tls-ca")) {
        if (raw.mqttTlsCa.empty()) return t.refusal("--mqtt-tls-ca needs a FILE");
        options.mqttTlsCa = raw.mqttTlsCa;
    }
    options.mqttTls = raw.mqttTls || options.mqttTlsCa.has_value();
    return std::nullopt;
}

constexpr std::pair<Command, Check> kChecks[] = {
    {Command::Ports, checkPorts},
    {Command::Info, checkInfo},
    {Command::Monitor, checkMonitor},
    {Command::SettingsRead, checkSettingsRead},
    {Command::SettingsWrite, checkSettingsWrite},
    {Command::SettingsDiff, checkSettingsFileCommand},
    {Command::SettingsApply, checkSettingsFileCommand},
    {Command::Flash, checkFlash},
    {Command::Record, checkRecord},
    {Command::Publish, checkPublish},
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

        addJson(leaf(app_, Command::Ports));

        CLI::App* info = leaf(app_, Command::Info);
        addConverterOptions(info);
        addJson(info);

        CLI::App* monitor = leaf(app_, Command::Monitor);
        addConverterOptions(monitor, Ports::Several);
        addJson(monitor);
        monitor->add_option("--count", raw_.count, "Stop after N statuses")->type_name("N");
        monitor->add_option("--duration", raw_.duration, "Stop after S seconds")->type_name("S");
        monitor->add_flag("--csv", raw_.csv, "Print the status log's CSV header and lines");

        settings_ = app_.add_subcommand("settings", "Read, write, compare or apply the converter's settings");
        settings_->require_subcommand(0, 1);
        settings_->allow_extras();
        settings_->footer("Example: " + std::string(commandRow(Command::SettingsRead).example));

        CLI::App* read = leaf(*settings_, Command::SettingsRead);
        addConverterOptions(read);
        addJson(read);
        read->add_option("--out", raw_.out, "Write a settings file instead of printing")->type_name("FILE");

        CLI::App* write = leaf(*settings_, Command::SettingsWrite);
        addConverterOptions(write);
        write->add_option("SETTING", raw_.assignments, "A catalogue address and a raw value, such as 41=14300")
            ->type_name("ADDR=VALUE");

        CLI::App* diff = leaf(*settings_, Command::SettingsDiff);
        addConverterOptions(diff);
        addJson(diff);
        diff->add_option("FILE", raw_.file, "A settings file")->type_name("");

        CLI::App* apply = leaf(*settings_, Command::SettingsApply);
        addConverterOptions(apply);
        addJson(apply);
        apply->add_option("FILE", raw_.file, "A settings file")->type_name("");
        apply->add_flag("--dry-run", raw_.dryRun, "Only print what would be written");

        CLI::App* flash = leaf(app_, Command::Flash);
        addConverterOptions(flash);
        flash->add_option("FILE.hex", raw_.file, "The firmware, an Intel HEX file")->type_name("");
        flash->add_flag("--no-backup", raw_.noBackup, "Do not save the settings first");
        flash->add_flag("-v,--verbose", raw_.verbose, "Also print avrdude's output on stderr");

        CLI::App* record = leaf(app_, Command::Record);
        addConverterOptions(record, Ports::Several);
        record->add_option("--out", raw_.out, "The folder of the log")->type_name("DIR");
        record->add_option("--duration", raw_.duration, "Stop after S seconds")->type_name("S");

        CLI::App* publish = leaf(app_, Command::Publish);
        addConverterOptions(publish, Ports::Several);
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
    // The command's own subcommand of `parent`, named by the last word of its name.
    CLI::App* leaf(CLI::App& parent, Command command) {
        const CommandRow& row = commandRow(command);
        const std::string_view word = row.name.substr(row.name.rfind(' ') + 1);
        CLI::App* app = parent.add_subcommand(std::string(word), std::string(row.description));
        app->allow_extras();
        app->footer("Example: " + std::string(row.example));
        leaves_.push_back({app, command});
        return app;
    }

    enum class Ports { One, Several };

    void addConverterOptions(CLI::App* app, Ports ports = Ports::One) {
        if (ports == Ports::One) {
            app->add_option("--port", raw_.port, "The serial device, such as /dev/ttyUSB0 (required)")->type_name("DEVICE");
        } else {
            // One value per --port, so that a path after it is never taken as a second one.
            app->add_option("--port", raw_.ports,
                            "The serial device, such as /dev/ttyUSB0 (required); once per converter")
                ->type_name("DEVICE")
                ->allow_extra_args(false);
        }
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
        const Typed typed{raw_, *chosen->app, commandName(chosen->command)};
        if (const auto unknown = extras(typed.app, typed.name)) return *unknown;

        Options options;
        options.command = chosen->command;
        options.json = raw_.json;
        const auto check = std::find_if(std::begin(kChecks), std::end(kChecks),
                                        [&](const auto& row) { return row.first == chosen->command; });
        if (auto refusal = check->second(typed, options)) return *refusal;
        return options;
    }

    CLI::App app_;
    CLI::App* settings_ = nullptr;
    std::vector<Leaf> leaves_;
    Raw raw_;
};

}  // namespace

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

}  // namespace qm03cli
