/*
 * Tests the qm03 command-line layer. parseCommandLine turns the arguments after the program name
 * into a ParseResult, which holds either a filled Options or a finished Outcome (a one-line
 * refusal, or help or version text). checkPublishFiles then reads the publish password file and
 * checks the CA file, and finish prints an Outcome to stdout or stderr and returns its exit code.
 * argumentsOf strips the program name from argv before any of this runs. Most tests are tables of
 * Case rows checked by expectAll, so adding a case means adding one row.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/cli_checks.h"
#include "cli/cli_help.h"
#include "cli/cli_options.h"
#include "cli_test_support.h"

namespace qm03cli {
namespace {

using namespace std::chrono_literals;

// Default serial device used in most rows. Rows that need a second converter declare their own
// path beside it.
constexpr const char* P = "/dev/ttyUSB0";

// One table row: the argument list as the shell would pass it, and the exact ParseResult expected
// back, either an Options or an Outcome.
struct Case {
    // Arguments only; the program name is already removed, as argumentsOf does.
    std::vector<std::string> args;
    // Compared with operator== against the parser's result, so every Options field and the full
    // refusal text must match.
    ParseResult expected;
};

// Builds the Outcome a bad command line should yield: ExitCode::Refused with exactly this text.
// finish maps that code to 2.
Outcome refusal(const std::string& text) { return {ExitCode::Refused, text}; }

// Formats arguments for failure output. Each one is bracketed so empty and space-holding arguments
// stay visible: {"info","--port",""} shows as qm03 [info] [--port] [].
std::string label(const std::vector<std::string>& args) {
    std::string text = "qm03";
    for (const std::string& arg : args) text += " [" + arg + "]";
    return text;
}

// Uses EXPECT rather than ASSERT so one failing row doesn't hide the rows after it. Each failure
// is tagged with its command line.
void expectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(parseCommandLine(c.args), c.expected) << label(c.args);
}

// Each command parsed with valid options. Fields left out of an expected Options keep their
// defaults, so the row also checks that the parser sets nothing else.
TEST(CommandLine, EachCommandWithItsOptions) {
    // Seconds are decimal and converted to milliseconds: "2.5" gives 2500ms and "0.5" gives 500ms.
    // Option order doesn't matter, and "--port=VALUE" works like "--port VALUE". "42=007" reads as
    // address 42, value 7.
    expectAll({
        {{"ports"}, Options{.command = Command::Ports}},
        {{"ports", "--json"}, Options{.command = Command::Ports, .json = true}},
        {{"info", "--port", P}, Options{.command = Command::Info, .ports = {P}}},
        {{"info", "--port=/dev/ttyACM1", "--timeout", "2.5", "--catalogue", "cat.txt", "--json"},
         Options{.command = Command::Info,
                 .ports = {"/dev/ttyACM1"},
                 .timeout = 2500ms,
                 .catalogue = "cat.txt",
                 .json = true}},
        {{"monitor", "--port", P}, Options{.command = Command::Monitor, .ports = {P}}},
        {{"monitor", "--port", P, "--count", "5", "--csv"},
         Options{.command = Command::Monitor, .ports = {P}, .count = 5, .csv = true}},
        {{"monitor", "--duration", "0.5", "--json", "--port", P},
         Options{.command = Command::Monitor, .ports = {P}, .json = true, .duration = 500ms}},
        {{"settings", "read", "--port", P}, Options{.command = Command::SettingsRead, .ports = {P}}},
        {{"settings", "read", "--port", P, "--json"},
         Options{.command = Command::SettingsRead, .ports = {P}, .json = true}},
        {{"settings", "read", "--port", P, "--out", "boat.txt", "--timeout", "30"},
         Options{.command = Command::SettingsRead, .ports = {P}, .timeout = 30s, .out = "boat.txt"}},
        {{"settings", "write", "--port", P, "41=14300", "29=0", "98=65535", "42=007"},
         Options{.command = Command::SettingsWrite,
                 .ports = {P},
                 .assignments = {{41, 14300}, {29, 0}, {98, 65535}, {42, 7}}}},
        {{"settings", "diff", "--port", P, "boat.txt", "--json"},
         Options{.command = Command::SettingsDiff, .ports = {P}, .json = true, .file = "boat.txt"}},
        {{"settings", "apply", "--port", P, "boat.txt"},
         Options{.command = Command::SettingsApply, .ports = {P}, .file = "boat.txt"}},
        {{"settings", "apply", "--dry-run", "--port", P, "boat.txt", "--catalogue", "f.txt"},
         Options{
             .command = Command::SettingsApply, .ports = {P}, .catalogue = "f.txt", .file = "boat.txt", .dryRun = true}},
        {{"flash", "--port", P, "fw.hex"}, Options{.command = Command::Flash, .ports = {P}, .file = "fw.hex"}},
        {{"flash", "--port", P, "fw.hex", "--no-backup", "-v", "--timeout", "60"},
         Options{.command = Command::Flash,
                 .ports = {P},
                 .timeout = 60s,
                 .file = "fw.hex",
                 .noBackup = true,
                 .verbose = true}},
        {{"flash", "--verbose", "--port", P, "fw.hex"},
         Options{.command = Command::Flash, .ports = {P}, .file = "fw.hex", .verbose = true}},
        {{"record", "--port", P}, Options{.command = Command::Record, .ports = {P}}},
        {{"record", "--port", P, "--out", "/var/log/qm03", "--duration", "3600"},
         Options{.command = Command::Record, .ports = {P}, .duration = 3600s, .out = "/var/log/qm03"}},
    });
}

// The parser copies file, port and directory arguments unchanged. Spaces, quotes, commas, '=', '$'
// and backticks are neither expanded nor split, because the strings never reach a shell.
TEST(CommandLine, PathsAreTakenVerbatim) {
    // The last row shows "--" ends option parsing, so "-fw.hex" is taken as the file and not
    // refused as an unknown option.
    expectAll({
        {{"settings", "diff", "--port", P, "my boat/settings 2024.txt"},
         Options{.command = Command::SettingsDiff, .ports = {P}, .file = "my boat/settings 2024.txt"}},
        {{"settings", "apply", "--port", P, "it's \"the\" boat.txt"},
         Options{.command = Command::SettingsApply, .ports = {P}, .file = "it's \"the\" boat.txt"}},
        {{"flash", "--port", P, "$(reboot)`id`;ls.hex"},
         Options{.command = Command::Flash, .ports = {P}, .file = "$(reboot)`id`;ls.hex"}},
        {{"settings", "read", "--port", P, "--out", "$HOME/a b.txt"},
         Options{.command = Command::SettingsRead, .ports = {P}, .out = "$HOME/a b.txt"}},
        {{"record", "--port", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "--out",
          "'; rm -rf /'"},
         Options{.command = Command::Record,
                 .ports = {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
                 .out = "'; rm -rf /'"}},
        {{"info", "--port", "/tmp/a,b c", "--catalogue", "x=y.txt"},
         Options{.command = Command::Info, .ports = {"/tmp/a,b c"}, .catalogue = "x=y.txt"}},
        // A file may be named like a command, and start with a dash after "--".
        {{"settings", "diff", "--port", P, "read"},
         Options{.command = Command::SettingsDiff, .ports = {P}, .file = "read"}},
        {{"settings", "apply", "--port", P, "ports"},
         Options{.command = Command::SettingsApply, .ports = {P}, .file = "ports"}},
        {{"flash", "--port", P, "--", "-fw.hex"}, Options{.command = Command::Flash, .ports = {P}, .file = "-fw.hex"}},
    });
}

// monitor, record and publish collect repeated --port flags into Options::ports in the order
// given, one per converter. The other commands refuse a second --port.
TEST(CommandLine, MonitorRecordAndPublishTakeOnePortPerConverter) {
    // Second converter's device, distinct from P, so the duplicate checks below can tell the two
    // paths apart.
    constexpr const char* Q = "/dev/ttyUSB1";
    // The refusals name the first repeated path. An empty --port counts as no port. --csv needs
    // exactly one port, because a CSV stream has a single converter.
    expectAll({
        {{"monitor", "--port", P, "--port", Q, "--json", "--count", "3"},
         Options{.command = Command::Monitor, .ports = {P, Q}, .json = true, .count = 3}},
        {{"record", "--port=/dev/ttyACM0", "--out", "logs", "--port", Q, "--port", P},
         Options{.command = Command::Record, .ports = {"/dev/ttyACM0", Q, P}, .out = "logs"}},
        {{"publish", "--port", P, "--mqtt", "h", "--port", Q},
         Options{.command = Command::Publish, .ports = {P, Q}, .mqtt = qm03::Endpoint{"h", 1883}}},
        // One value per --port: a second path is not a second converter.
        {{"monitor", "--port", P, Q}, refusal("qm03: monitor: unexpected argument \"/dev/ttyUSB1\"")},
        {{"monitor", "--port", P, "--port", Q, "--port", P},
         refusal("qm03: monitor: --port \"/dev/ttyUSB0\" is given twice; give each converter's port once")},
        {{"record", "--port", Q, "--port", Q},
         refusal("qm03: record: --port \"/dev/ttyUSB1\" is given twice; give each converter's port once")},
        {{"publish", "--port", P, "--port", "", "--mqtt", "h"},
         refusal("qm03: publish: --port DEVICE is required, such as --port /dev/ttyUSB0")},
        {{"monitor", "--port", P, "--port", Q, "--csv"},
         refusal("qm03: monitor: --csv takes one --port; qm03 record writes one status log per converter")},
        {{"settings", "read", "--port", P, "--port", Q}, refusal("qm03: settings read: --port is given more than once")},
        {{"flash", "--port", P, "fw.hex", "--port", Q}, refusal("qm03: flash: --port is given more than once")},
    });
}

// Shows how --timeout and --duration read seconds. They accept any positive decimal, including
// exponent form ("1e1" gives 10s). A tiny value like "0.0001" gives 1ms, not zero.
TEST(CommandLine, SecondsAreNumbersAboveZero) {
    expectAll({
        {{"info", "--port", P, "--timeout", "1e1"}, Options{.command = Command::Info, .ports = {P}, .timeout = 10s}},
        {{"info", "--port", P, "--timeout", "0.0001"}, Options{.command = Command::Info, .ports = {P}, .timeout = 1ms}},
        {{"record", "--port", P, "--duration", "0.25"},
         Options{.command = Command::Record, .ports = {P}, .duration = 250ms}},
    });
    // Each of these is refused for both options. That covers zero, negatives, non-numbers, the
    // empty string, units, leading spaces, "inf", "nan", a value too large to hold as milliseconds
    // ("1e300"), and hex.
    for (const std::string bad : {"0", "-1", "abc", "", "10s", " 5", "inf", "nan", "1e300", "0x10"}) {
        // The refusal quotes the raw text exactly as given, so the empty case prints "" between
        // the quotes.
        EXPECT_EQ(parseCommandLine({"info", "--port", P, "--timeout", bad}),
                  ParseResult(refusal("qm03: info: --timeout \"" + bad +
                                      "\": the timeout must be a number of seconds greater than 0")))
            << bad;
        // --duration reuses the same seconds rule, so a change to the shared check must keep both
        // messages in step.
        EXPECT_EQ(parseCommandLine({"record", "--port", P, "--duration", bad}),
                  ParseResult(refusal("qm03: record: --duration \"" + bad +
                                      "\": the duration must be a number of seconds greater than 0")))
            << bad;
    }
}

// Every refusal is one line that starts with "qm03:", then the command's name once the command is
// known. Options known to one command are still refused on others: --port on ports, --json on
// settings write, --count on record.
TEST(CommandLine, MistakesAreRefusedWithOneLine) {
    // Order of checks shown here: a missing or unknown command comes first, then unknown options,
    // stray arguments, a missing --port, missing values, range errors, conflicting pairs, and
    // finally the required FILE. --count must be a whole number from 1 up that fits. 20 digits are
    // refused, not wrapped.
    expectAll({
        {{}, refusal("qm03: no command given; see qm03 --help")},
        {{"prots"}, refusal("qm03: unknown command \"prots\"; see qm03 --help")},
        {{"--frobnicate", "ports"}, refusal("qm03: unknown option \"--frobnicate\"")},
        {{"settings"}, refusal("qm03: settings: no command given; choose read, write, diff or apply")},
        {{"settings", "delete", "--port", P},
         refusal("qm03: settings: unknown command \"delete\"; choose read, write, diff or apply")},
        {{"info", "--port", P, "--foo"}, refusal("qm03: info: unknown option \"--foo\"")},
        {{"info", "--port", P, "-x"}, refusal("qm03: info: unknown option \"-x\"")},
        {{"info", "--port", P, "extra"}, refusal("qm03: info: unexpected argument \"extra\"")},
        {{"ports", "--port", P}, refusal("qm03: ports: unknown option \"--port\"")},
        {{"settings", "write", "--port", P, "--json", "41=1"},
         refusal("qm03: settings write: unknown option \"--json\"")},
        {{"record", "--port", P, "--count", "3"}, refusal("qm03: record: unknown option \"--count\"")},
        {{"info", "--port", P, "--version"}, refusal("qm03: info: unknown option \"--version\"")},
        {{"flash", "--port", P, "a.hex", "b.hex"}, refusal("qm03: flash: unexpected argument \"b.hex\"")},
        {{"info"}, refusal("qm03: info: --port DEVICE is required, such as --port /dev/ttyUSB0")},
        {{"info", "--port", ""}, refusal("qm03: info: --port DEVICE is required, such as --port /dev/ttyUSB0")},
        {{"settings", "write", "41=1"},
         refusal("qm03: settings write: --port DEVICE is required, such as --port /dev/ttyUSB0")},
        {{"info", "--port"}, refusal("qm03: info: --port needs a value")},
        {{"info", "--port", P, "--timeout"}, refusal("qm03: info: --timeout needs a value")},
        {{"info", "--port", P, "--port", "/dev/ttyUSB1"}, refusal("qm03: info: --port is given more than once")},
        {{"info", "--port", P, "--json=maybe"}, refusal("qm03: info: --json takes no value")},
        {{"info", "--port", P, "--catalogue", ""}, refusal("qm03: info: --catalogue needs a FILE")},
        {{"settings", "read", "--port", P, "--out", ""}, refusal("qm03: settings read: --out needs a FILE")},
        {{"record", "--port", P, "--out", ""}, refusal("qm03: record: --out needs a DIR")},
        {{"monitor", "--port", P, "--count", "0"},
         refusal("qm03: monitor: --count \"0\": the count must be a whole number from 1 up")},
        {{"monitor", "--port", P, "--count", "2.5"},
         refusal("qm03: monitor: --count \"2.5\": the count must be a whole number from 1 up")},
        {{"monitor", "--port", P, "--count", "-3"},
         refusal("qm03: monitor: --count \"-3\": the count must be a whole number from 1 up")},
        {{"monitor", "--port", P, "--count", "99999999999999999999"},
         refusal("qm03: monitor: --count \"99999999999999999999\": the count must be a whole number from 1 up")},
        {{"monitor", "--port", P, "--count", "5", "--duration", "60"},
         refusal("qm03: monitor: --count and --duration cannot be used together; give one")},
        {{"monitor", "--port", P, "--csv", "--json"},
         refusal("qm03: monitor: --csv and --json cannot be used together; give one")},
        {{"settings", "read", "--port", P, "--out", "a.txt", "--json"},
         refusal("qm03: settings read: --out and --json cannot be used together: --out writes a settings file")},
        {{"settings", "diff", "--port", P}, refusal("qm03: settings diff: the settings FILE is required")},
        {{"settings", "apply", "--port", P, "--dry-run"},
         refusal("qm03: settings apply: the settings FILE is required")},
        {{"flash", "--port", P}, refusal("qm03: flash: the firmware FILE.hex is required")},
    });
}

// publish needs --mqtt, --signalk-udp or both. --mqtt takes HOST[:PORT] and defaults to 1883,
// while --signalk-udp requires an explicit port from 1 to 65535. "[::1]:1884" gives host "::1",
// port 1884. Giving --mqtt-tls-ca alone sets mqttTls. The log directory comes from --record into
// Options::out, which is why --out itself is refused for publish.
TEST(CommandLine, PublishNeedsAnEndpointAndRefusesBadOnes) {
    // Prefix shared by every publish refusal below.
    const std::string name = "qm03: publish: ";
    // Dependent options are refused without their parent: discovery prefix and --mqtt-user need
    // --mqtt, the password file needs --mqtt-user, and --signalk-batteries needs --signalk-udp. A
    // discovery prefix may hold neither MQTT wildcard '#' or '+', nor start with '/'.
    expectAll({
        {{"publish", "--port", P, "--mqtt", "boat.local"},
         Options{.command = Command::Publish, .ports = {P}, .mqtt = qm03::Endpoint{"boat.local", 1883}}},
        {{"publish", "--port", P, "--mqtt", "[::1]:1884", "--mqtt-user", "crew", "--mqtt-password-file", "pw",
          "--mqtt-base", "boat/power", "--mqtt-tls-ca", "ca.pem", "--signalk-udp", "10.0.0.2:4123", "--record", "logs"},
         Options{.command = Command::Publish,
                 .ports = {P},
                 .out = "logs",
                 .mqtt = qm03::Endpoint{"::1", 1884},
                 .mqttUser = "crew",
                 .mqttPasswordFile = "pw",
                 .mqttBase = "boat/power",
                 .mqttTls = true,
                 .mqttTlsCa = "ca.pem",
                 .signalK = qm03::Endpoint{"10.0.0.2", 4123}}},
        // TLS without a port means MQTT's TLS port.
        {{"publish", "--port", P, "--mqtt", "boat.local", "--mqtt-tls"},
         Options{.command = Command::Publish, .ports = {P}, .mqtt = qm03::Endpoint{"boat.local", 8883}, .mqttTls = true}},
        {{"publish", "--port", P, "--mqtt", "boat.local", "--mqtt-discovery-prefix", "ha/boat"},
         Options{.command = Command::Publish,
                 .ports = {P},
                 .mqtt = qm03::Endpoint{"boat.local", 1883},
                 .discoveryPrefix = "ha/boat"}},
        {{"publish", "--port", P, "--mqtt", "h", "--mqtt-discovery-prefix", "home/#"},
         refusal(name + "--mqtt-discovery-prefix \"home/#\": the discovery prefix holds the wildcard '#'")},
        {{"publish", "--port", P, "--mqtt", "h", "--mqtt-discovery-prefix", "+"},
         refusal(name + "--mqtt-discovery-prefix \"+\": the discovery prefix holds the wildcard '+'")},
        {{"publish", "--port", P, "--mqtt", "h", "--mqtt-discovery-prefix", "/homeassistant"},
         refusal(name + "--mqtt-discovery-prefix \"/homeassistant\": the discovery prefix starts with '/'")},
        {{"publish", "--port", P, "--signalk-udp", "127.0.0.1:4123", "--mqtt-discovery-prefix", "ha"},
         refusal(name + "--mqtt-discovery-prefix needs --mqtt")},
        {{"publish", "--port", P, "--signalk-udp", "localhost:4123", "--timeout", "30"},
         Options{.command = Command::Publish, .ports = {P}, .timeout = 30s, .signalK = qm03::Endpoint{"localhost", 4123}}},
        {{"publish", "--port", P, "--signalk-udp", "localhost:4123", "--signalk-batteries"},
         Options{.command = Command::Publish,
                 .ports = {P},
                 .signalK = qm03::Endpoint{"localhost", 4123},
                 .signalKBatteries = true}},
        {{"publish", "--port", P, "--mqtt", "h", "--signalk-batteries"},
         refusal(name + "--signalk-batteries needs --signalk-udp")},
        {{"publish", "--port", P}, refusal(name + "give --mqtt HOST[:PORT], --signalk-udp HOST:PORT or both")},
        {{"publish", "--mqtt", "localhost"}, refusal(name + "--port DEVICE is required, such as --port /dev/ttyUSB0")},
        {{"publish", "--port", P, "--mqtt", "boat server"},
         refusal(name + "--mqtt \"boat server\": the host holds a space")},
        {{"publish", "--port", P, "--signalk-udp", "localhost"},
         refusal(name + "--signalk-udp \"localhost\": the port is missing: give HOST:PORT")},
        {{"publish", "--port", P, "--signalk-udp", "localhost:0"},
         refusal(name + "--signalk-udp \"localhost:0\": the port 0 is outside 1 to 65535")},
        {{"publish", "--port", P, "--signalk-udp", "localhost:4123", "--mqtt-user", "crew"},
         refusal(name + "--mqtt-user needs --mqtt")},
        {{"publish", "--port", P, "--mqtt", "h", "--mqtt-password-file", "pw"},
         refusal(name + "--mqtt-password-file needs --mqtt-user")},
        {{"publish", "--port", P, "--mqtt", "h", "--record", ""}, refusal(name + "--record needs a DIR")},
        {{"publish", "--port", P, "--mqtt", "h", "--out", "x"}, refusal(name + "unknown option \"--out\"")},
    });
}

// checkPublishFiles runs on parsed Options, not on argv. It returns either the password read from
// the file (nullopt when no file is set) or a refusal Outcome naming the option whose file is
// absent.
TEST(CommandLine, PublishReadsThePasswordFileAndChecksTheCaFile) {
    const std::string dir = ::testing::TempDir();
    const std::string password = dir + "/qm03_password";
    {
        // Binary mode keeps "\r\n" as written, so the test sees whether the reader strips a
        // carriage return.
        std::ofstream file(password, std::ios::binary);
        // Only the first line is the password, with its "\r" dropped. "s3cret pass\r\nsecond
        // line\n" yields "s3cret pass", and the inner space is kept.
        file << "s3cret pass\r\nsecond line\n";
    }
    // A valid publish setup with a user but no password file. Each case below copies it and
    // changes one field.
    const Options base{.command = Command::Publish, .ports = {P}, .mqtt = qm03::Endpoint{"h", 1883}, .mqttUser = "u"};
    Options withPassword = base;
    withPassword.mqttPasswordFile = password;
    EXPECT_EQ(std::get<std::optional<std::string>>(checkPublishFiles(withPassword)), "s3cret pass");
    // With no password file set, the result is an empty optional rather than a refusal.
    EXPECT_EQ(std::get<std::optional<std::string>>(checkPublishFiles(base)), std::nullopt);

    Options missingPassword = base;
    missingPassword.mqttPasswordFile = dir + "/qm03_no_such_password";
    EXPECT_EQ(std::get<Outcome>(checkPublishFiles(missingPassword)),
              refusal("qm03: publish: --mqtt-password-file: The file " + dir +
                      "/qm03_no_such_password does not exist."));
    // Built from withPassword so the password file exists. The refusal must then come from the CA
    // check.
    Options missingCa = withPassword;
    missingCa.mqttTlsCa = dir + "/qm03_no_such_ca.pem";
    // Set by hand because these Options skip parseCommandLine, which would otherwise set mqttTls
    // from --mqtt-tls-ca.
    missingCa.mqttTls = true;
    EXPECT_EQ(std::get<Outcome>(checkPublishFiles(missingCa)),
              refusal("qm03: publish: --mqtt-tls-ca: The file " + dir + "/qm03_no_such_ca.pem does not exist."));
}

// ADDR=VALUE pairs must be plain decimal: no sign, fraction, hex, space or second '='. Both sides
// range from 0 to 65535. The refusal quotes the whole pair and says whether the address or the
// value broke the rule.
TEST(CommandLine, SettingsWriteTakesWholeRawValuesAtWholeAddresses) {
    const std::string where = "qm03: settings write: ";
    // Shared tail of every value refusal. The quoted pair is put in front of it.
    const std::string valueRule = "\": the value must be a whole raw number from 0 to 65535";
    const std::string addressRule = "\": the address must be a whole number from 0 to 65535";
    // "41=5=6" fails on the value because the address is taken before the first '='. A repeated
    // address is refused by naming its later pair, "41=3". Without any pair the usage example
    // 41=14300 is given.
    expectAll({
        {{"settings", "write", "--port", P}, refusal(where + "no ADDR=VALUE given, such as 41=14300")},
        {{"settings", "write", "--port", P, "41=14.4"}, refusal(where + "\"41=14.4" + valueRule)},
        {{"settings", "write", "--port", P, "41=65536"}, refusal(where + "\"41=65536" + valueRule)},
        {{"settings", "write", "--port", P, "41=-1"}, refusal(where + "\"41=-1" + valueRule)},
        {{"settings", "write", "--port", P, "41=x"}, refusal(where + "\"41=x" + valueRule)},
        {{"settings", "write", "--port", P, "41="}, refusal(where + "\"41=" + valueRule)},
        {{"settings", "write", "--port", P, "41=0x10"}, refusal(where + "\"41=0x10" + valueRule)},
        {{"settings", "write", "--port", P, "41= 5"}, refusal(where + "\"41= 5" + valueRule)},
        {{"settings", "write", "--port", P, "41=5=6"}, refusal(where + "\"41=5=6" + valueRule)},
        {{"settings", "write", "--port", P, "x=5"}, refusal(where + "\"x=5" + addressRule)},
        {{"settings", "write", "--port", P, "=5"}, refusal(where + "\"=5" + addressRule)},
        {{"settings", "write", "--port", P, "41.0=5"}, refusal(where + "\"41.0=5" + addressRule)},
        {{"settings", "write", "--port", P, "41"}, refusal(where + "\"41\": expected ADDR=VALUE, such as 41=14300")},
        // The first bad one is named, even after good ones.
        {{"settings", "write", "--port", P, "41=14300", "42=28.6", "43=x"}, refusal(where + "\"42=28.6" + valueRule)},
        {{"settings", "write", "--port", P, "41=1", "42=2", "41=3"},
         refusal(where + "\"41=3\": address 41 is given more than once")},
    });
}

// Help and version stop parsing with ExitCode::Done, and the text goes to stdout.
TEST(CommandLine, HelpAndVersionGoToStdoutWithCodeZero) {
    const ParseResult version = parseCommandLine({"--version"});
    // The version text is "qm03 " plus the build's QM03_VERSION plus a newline.
    EXPECT_EQ(version, ParseResult(Outcome{ExitCode::Done, std::string("qm03 ") + QM03_VERSION + "\n"}));
    // "-h" wins even over a misspelled command, so {"-h","prots"} yields the general help rather
    // than an unknown-command refusal.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-h"}, {"-h", "prots"}}) {
        EXPECT_EQ(parseCommandLine(args), ParseResult(Outcome{ExitCode::Done, helpText()})) << label(args);
    }
    // Each command's own help: its usage line, options and example, even with mistakes beside it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> commands = {
        {{"ports", "--help"}, "ports"},
        {{"info", "-h"}, "info"},
        {{"monitor", "--help", "--count", "0"}, "monitor"},
        {{"settings", "read", "--help"}, "settings read"},
        {{"settings", "write", "--help"}, "settings write"},
        {{"settings", "diff", "--help"}, "settings diff"},
        {{"settings", "apply", "--help"}, "settings apply"},
        {{"flash", "--help"}, "flash"},
        {{"record", "--help"}, "record"},
    };
    // A command's own --help likewise wins over later mistakes, as in monitor with --count 0. Only
    // the usage and example lines are checked, not the whole text, so help wording can change
    // without breaking this test.
    for (const auto& [args, name] : commands) {
        const ParseResult result = parseCommandLine(args);
        ASSERT_TRUE(std::holds_alternative<Outcome>(result)) << label(args);
        const Outcome& help = std::get<Outcome>(result);
        EXPECT_EQ(help.code, ExitCode::Done) << label(args);
        EXPECT_NE(help.text.find("Usage: qm03 " + name + " "), std::string::npos) << help.text;
        EXPECT_NE(help.text.find("Example: qm03 " + name + " "), std::string::npos) << help.text;
        // ports opens no converter, so it is the one help text without --port DEVICE.
        if (name != "ports") {
            EXPECT_NE(help.text.find("--port DEVICE"), std::string::npos) << help.text;
        }
    }
}

// Both streams are shared across the three calls, so the final checks show where each text went
// and in what order.
TEST(CommandLine, FinishPrintsHelpOnStdoutAndMistakesOnStderr) {
    std::ostringstream out;
    std::ostringstream err;
    // Done maps to exit code 0 and its text goes to stdout unchanged, since it already ends in a
    // newline.
    EXPECT_EQ(finish({ExitCode::Done, "qm03 1.2.3\n"}, out, err), 0);
    // Refused maps to 2 and OtherFailure to 7. Both texts go to stderr, each given a trailing
    // newline.
    EXPECT_EQ(finish({ExitCode::Refused, "qm03: info: --port DEVICE is required"}, out, err), 2);
    EXPECT_EQ(finish({ExitCode::OtherFailure, "qm03: record: cannot write"}, out, err), 7);
    EXPECT_EQ(out.str(), "qm03 1.2.3\n");
    EXPECT_EQ(err.str(), "qm03: info: --port DEVICE is required\nqm03: record: cannot write\n");
}

// argumentsOf(argc, argv) drops argv[0]. With argc 1 only the program name exists, so the list is
// empty and parseCommandLine reports no command.
TEST(CommandLine, ArgumentsLeaveOutTheProgramName) {
    const char* argv[] = {"/usr/bin/qm03", "settings", "write", "41=1"};
    EXPECT_EQ(argumentsOf(4, argv), (std::vector<std::string>{"settings", "write", "41=1"}));
    EXPECT_EQ(argumentsOf(1, argv), std::vector<std::string>{});
}

}  // namespace
}  // namespace qm03cli
