// What qm03 does and how it ends: its commands and its exit codes, one row each. The
// parser, `qm03 --help` and the tests that hold the manual page and the README to them
// all read these rows, so that nothing is written twice.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qm03cli {

// What qm03 returns to the shell; kExitCodes says what each means.
enum class ExitCode : int {
    Done = 0,
    Differs = 1,
    Refused = 2,
    PortUnavailable = 3,
    NoAnswer = 4,
    ReadBackMismatch = 5,
    FlashFailed = 6,
    OtherFailure = 7,
};

enum class Command { Ports, Info, Monitor, SettingsRead, SettingsWrite, SettingsDiff, SettingsApply, Flash, Record, Publish };

struct CommandRow {
    Command command;
    std::string_view name;         // "settings write"
    std::string_view usage;        // what follows the name, as in a synopsis
    std::string_view summary;      // one line of `qm03 --help`
    std::string_view description;  // the first line of `qm03 COMMAND --help`
    std::string_view example;      // a whole command line
};

struct ExitCodeRow {
    ExitCode code;
    // Words to type (commands, options) stand in `backquotes`: the help drops the marks,
    // the README keeps them and the manual page sets the words in bold.
    std::string_view meaning;
};

// In the order of the help, the manual page and the README.
std::span<const CommandRow> commandRows();
std::span<const ExitCodeRow> exitCodeRows();

const CommandRow& commandRow(Command command);

// "settings write": the words that name the command on the command line.
std::string commandName(Command command);

// `text` without its backquote marks.
std::string plainText(std::string_view text);

}  // namespace qm03cli
