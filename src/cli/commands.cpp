/*
 * Holds the two constant tables behind the accessors declared in commands.h: one row per command
 * with its name, synopsis, help lines and example, and one row per exit code with its meaning. The
 * tables live in an anonymous namespace, so other code reaches them only through commandRows and
 * exitCodeRows, which return spans in table order, or through commandRow, which looks one command
 * up. commandName and plainText turn a row's views into owned strings for printing.
 */
#include "cli/commands.h"

#include <algorithm>

namespace qm03cli {

namespace {

// Row order is the order the help, the manual page and the README show. A name such as "settings
// read" is two command-line words. The summary fills one line of the command list, and the
// description opens the command's own help.
constexpr CommandRow kCommands[] = {
    {Command::Ports, "ports", "[--json]", "the serial devices, with their /dev/serial/by-id names",
     "List the serial devices, with their /dev/serial/by-id names", "qm03 ports --json"},
    {Command::Info, "info", "--port DEVICE [--json]", "serial number, firmware version and protocol version",
     "Print the serial number, firmware version and protocol version", "qm03 info --port /dev/ttyUSB0 --json"},
    {Command::Monitor, "monitor", "--port DEVICE [--port DEVICE]... [--count N | --duration S] [--csv | --json]",
     "each converter's status once a second", "Print each converter's status once a second; --count is each one's",
     "qm03 monitor --port /dev/ttyUSB0 --count 10 --csv"},
    {Command::SettingsRead, "settings read", "--port DEVICE [--out FILE | --json]",
     "every setting of the catalogue, or a settings file",
     "Read every setting of the catalogue: address, name, value, real value with unit",
     "qm03 settings read --port /dev/ttyUSB0 --out boat.txt"},
    {Command::SettingsWrite, "settings write", "--port DEVICE ADDR=VALUE...",
     "write raw whole numbers 0 to 65535 to catalogue addresses, each read back",
     "Write settings, each read back; raw whole numbers 0 to 65535, catalogue addresses only",
     "qm03 settings write --port /dev/ttyUSB0 41=14300 42=28600"},
    {Command::SettingsDiff, "settings diff", "--port DEVICE FILE [--json]",
     "the settings whose value differs from FILE's; exit code 1 when any does",
     "Print the settings whose value differs from FILE's, and FILE's addresses the catalogue lacks; exit code 1 "
     "when any differs",
     "qm03 settings diff --port /dev/ttyUSB0 boat.txt"},
    {Command::SettingsApply, "settings apply", "--port DEVICE FILE [--dry-run] [--json]",
     "write FILE's differing values, then verify them",
     "Write FILE's values that differ from the converter's, then verify them",
     "qm03 settings apply --port /dev/ttyUSB0 boat.txt --dry-run"},
    {Command::Flash, "flash", "--port DEVICE FILE.hex [--no-backup] [-v]",
     "back the settings up, then write the firmware with avrdude",
     "Back the settings up, then write the firmware with avrdude; progress on stderr",
     "qm03 flash --port /dev/ttyUSB0 qm03-v1.24.hex"},
    {Command::Record, "record", "--port DEVICE [--port DEVICE]... [--out DIR] [--duration S]",
     "each converter's CSV status log of the day, into ~/Documents unless --out",
     "Write each converter's CSV status log of the day, once a second, into ~/Documents unless --out",
     "qm03 record --port /dev/ttyUSB0 --port /dev/ttyUSB1 --out /var/log/qm03 --duration 3600"},
    {Command::Publish, "publish",
     "--port DEVICE [--port DEVICE]... [--mqtt HOST[:PORT]] [--signalk-udp HOST:PORT [--signalk-batteries]] "
     "[--mqtt-user U --mqtt-password-file F] [--mqtt-base B] [--mqtt-discovery-prefix P] "
     "[--mqtt-tls | --mqtt-tls-ca F] [--record DIR]",
     "each converter's live values and faults to MQTT (Home Assistant discovery) and Signal K (UDP) until "
     "stopped, over one MQTT connection; read-only: nothing from the network reaches a converter",
     "Publish each converter's live values and faults to MQTT (with Home Assistant discovery) and Signal K until "
     "stopped; read-only",
     "qm03 publish --port /dev/ttyUSB0 --mqtt localhost --signalk-udp 127.0.0.1:4123"},
};

// Rows run in numeric order from Done (0) to OtherFailure (7), one per ExitCode value. The
// backquoted words in each meaning are kept for the README and the manual page, and plainText
// strips them for the help.
constexpr ExitCodeRow kExitCodes[] = {
    {ExitCode::Done, "done; also `monitor`, `record` or `publish` stopped by SIGINT, SIGTERM or SIGHUP"},
    {ExitCode::Differs, "`settings diff`: the converter differs from the file"},
    {ExitCode::Refused,
     "refused before anything was sent: an unknown command or option, no `--port`, a port given twice, a value or "
     "address that is not allowed, a file that is not a settings file, a settings catalogue or Intel HEX, a password or CA file that "
     "cannot be read"},
    {ExitCode::PortUnavailable,
     "the port cannot be opened: it is missing, busy or not permitted; with several ports, none can"},
    {ExitCode::NoAnswer,
     "the converter did not answer, or a read-back did not come, within `--timeout` (never for `flash`); with "
     "several ports, none answered"},
    {ExitCode::ReadBackMismatch, "a written setting is not what the converter holds afterwards"},
    {ExitCode::FlashFailed, "flashing failed"},
    {ExitCode::OtherFailure,
     "any other failure, such as a file or the output that cannot be written, or a missing or broken plugin of "
     "`publish` (reinstall qm03)"},
};

}  // namespace

// Both spans view static constexpr arrays, so they stay valid for the whole run and copy no rows.
std::span<const CommandRow> commandRows() { return kCommands; }
std::span<const ExitCodeRow> exitCodeRows() { return kExitCodes; }

// Scans the ten rows in order and returns a reference to the first row whose command matches.
const CommandRow& commandRow(Command command) {
    // Every command has its row; the table's test sees to it.
    return *std::find_if(std::begin(kCommands), std::end(kCommands),
                         [command](const CommandRow& row) { return row.command == command; });
}

// Copies the row's view into an owned string, so Command::SettingsWrite gives "settings write".
std::string commandName(Command command) { return std::string(commandRow(command).name); }

std::string plainText(std::string_view text) {
    std::string plain(text);
    // Removes every backquote, not only matched pairs, so "`settings diff`: the converter differs"
    // becomes "settings diff: the converter differs". Text without any marks comes back unchanged,
    // and empty text stays empty.
    std::erase(plain, '`');
    return plain;
}

}  // namespace qm03cli
