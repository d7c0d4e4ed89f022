// Settings files: the settings as the converter answered them, saved in the
// catalogue's own tab-separated nine-column format, and read back to restore them into
// the table or to compare them with it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/translatable.h"
#include "link/record.h"
#include "settings/catalogue.h"

namespace qm03 {

// "QM-03-0042_settings_2026-12-12_1530.txt"
std::string settingsFileName(i64 serialNumber, int year, int month, int day, int hour, int minute);

// The local date and time a backup is named after.
struct BackupTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// A backup's name, to the second: "QM-03-0042_settings_2026-12-12_153009.txt" for the
// first copy, then "..._153009_2.txt" and on, so that a backup never takes another's name.
std::string backupFileName(i64 serialNumber, const BackupTime& time, int copy);

// The catalogue's headings, then every catalogue row with the Value and Real value the
// table shows for the record. CR LF line ends, so spreadsheets and catalogue readers
// both take it.
std::string settingsFileText(const Catalogue& catalogue, const ConverterRecord& record);

enum class SettingsFileProblem { None, Empty, NotText, NoValues };

struct FileValue {
    i64 address;
    i64 value;
    friend bool operator==(const FileValue&, const FileValue&) = default;
};

// What a settings file (or any catalogue file with values) holds: the rows with a
// setting's address and a value, in file order, and the value texts no converter can
// take, as "41 = 14.4". Rows with an empty Value cell are left out.
struct SettingsFileContent {
    SettingsFileProblem problem = SettingsFileProblem::None;
    std::vector<FileValue> values;
    std::vector<std::string> refused;
};

SettingsFileContent readSettingsFile(std::string_view bytes);

// A sentence for the user about a file that cannot be used, naming it.
std::string problemText(SettingsFileProblem problem, std::string_view fileName, TextLookup lookup = untranslated);

struct RowValue {
    std::size_t row;
    i64 value;
    friend bool operator==(const RowValue&, const RowValue&) = default;
};

// What loading a file into the table does: the rows whose Value differs from the
// file's, with the file's value, in file order; the file's addresses the table lacks.
struct LoadPlan {
    std::vector<RowValue> changes;
    std::vector<i64> unknownAddresses;
    std::vector<std::string> refused;
};

LoadPlan planLoad(const SettingsFileContent& file, std::span<const std::string> addressCells,
                  std::span<const std::string> valueCells);

// One message for what a load could not take; nothing when it took everything.
std::optional<std::string> loadReport(const LoadPlan& plan, std::string_view fileName,
                                      TextLookup lookup = untranslated);

// The rows whose Value differs from the file's, with the file's value, in table order.
std::vector<RowValue> compareWithFile(const SettingsFileContent& file, std::span<const std::string> addressCells,
                                      std::span<const std::string> valueCells);

}  // namespace qm03
