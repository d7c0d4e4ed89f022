#include "settings/settings_file.h"

#include <algorithm>

#include "common/text.h"
#include "settings/settings_values.h"

namespace qm03 {

namespace {

// "QM-03-0042_settings_2026-12-12_1530"
std::string toTheMinute(i64 serialNumber, int year, int month, int day, int hour, int minute) {
    return "QM-03-" + formatMask(static_cast<double>(serialNumber), "0000") + "_settings_" + decimalText(year) + "-" +
           formatMask(month, "00") + "-" + formatMask(day, "00") + "_" + formatMask(hour, "00") +
           formatMask(minute, "00");
}

}  // namespace

std::string settingsFileName(i64 serialNumber, int year, int month, int day, int hour, int minute) {
    return toTheMinute(serialNumber, year, month, day, hour, minute) + ".txt";
}

std::string backupFileName(i64 serialNumber, const BackupTime& time, int copy) {
    std::string name = toTheMinute(serialNumber, time.year, time.month, time.day, time.hour, time.minute) +
                       formatMask(time.second, "00");
    if (copy > 1) name += "_" + decimalText(copy);
    return name + ".txt";
}

namespace {

void appendLine(std::string& text, const CatalogueRow& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) text += '\t';
        text += cells[i];
    }
    text += "\r\n";
}

// Valid UTF-8 with no NUL byte: what a text file of settings can hold.
bool looksLikeText(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0) return false;
        const std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

// The table's value of a row, when it holds one the converter can take.
std::optional<i64> tableValue(const std::string& cell) { return settingValueFromText(cell); }

}  // namespace

std::string settingsFileText(const Catalogue& catalogue, const ConverterRecord& record) {
    std::string text;
    appendLine(text, catalogue.headings);
    for (CatalogueRow row : catalogue.rows) {
        const SettingCells cells = settingCells(record, cell(row, SettingsColumn::Address), cell(row, SettingsColumn::Unit));
        row[static_cast<std::size_t>(SettingsColumn::Value)] = cells.value;
        row[static_cast<std::size_t>(SettingsColumn::RealValue)] = cells.realValue;
        appendLine(text, row);
    }
    return text;
}

SettingsFileContent readSettingsFile(std::string_view bytes) {
    SettingsFileContent content;
    if (!looksLikeText(bytes)) {
        content.problem = SettingsFileProblem::NotText;
        return content;
    }
    const std::optional<Catalogue> catalogue = parseCatalogue(bytes);
    if (!catalogue) {
        content.problem = SettingsFileProblem::Empty;
        return content;
    }
    for (const CatalogueRow& row : catalogue->rows) {
        const auto address = settingAddress(cell(row, SettingsColumn::Address));
        const std::string& text = cell(row, SettingsColumn::Value);
        if (!address || text.empty()) continue;
        if (const auto value = settingValueFromText(text)) {
            content.values.push_back({*address, *value});
        } else {
            content.refused.push_back(decimalText(*address) + " = " + text);
        }
    }
    if (content.values.empty() && content.refused.empty()) content.problem = SettingsFileProblem::NoValues;
    return content;
}

std::string problemText(SettingsFileProblem problem, std::string_view fileName, TextLookup lookup) {
    switch (problem) {
        case SettingsFileProblem::None: return {};
        case SettingsFileProblem::Empty: return fill(lookup(QT_TRANSLATE_NOOP("qm03", "The file %1 is empty.")), {fileName});
        case SettingsFileProblem::NotText:
            return fill(lookup(QT_TRANSLATE_NOOP("qm03", "The file %1 is not a settings file: it is not text. Choose a file "
                                                     "saved with Save Settings.")),
                        {fileName});
        case SettingsFileProblem::NoValues:
            return fill(lookup(QT_TRANSLATE_NOOP("qm03", "The file %1 holds no settings values. Choose a file saved with "
                                                     "Save Settings, or a catalogue file whose Value column is filled "
                                                     "in.")),
                        {fileName});
    }
    return {};
}

LoadPlan planLoad(const SettingsFileContent& file, std::span<const std::string> addressCells,
                  std::span<const std::string> valueCells) {
    LoadPlan plan;
    plan.refused = file.refused;
    for (const FileValue& entry : file.values) {
        bool inTable = false;
        for (std::size_t row = 0; row < addressCells.size(); ++row) {
            if (settingAddress(addressCells[row]) != entry.address) continue;
            inTable = true;
            if (tableValue(valueCells[row]) == entry.value) continue;
            // A later line of the file for the same row wins, in the place of the first.
            const auto earlier = std::find_if(plan.changes.begin(), plan.changes.end(),
                                              [row](const RowValue& change) { return change.row == row; });
            if (earlier != plan.changes.end()) {
                earlier->value = entry.value;
            } else {
                plan.changes.push_back({row, entry.value});
            }
        }
        if (!inTable && std::find(plan.unknownAddresses.begin(), plan.unknownAddresses.end(), entry.address) ==
                            plan.unknownAddresses.end()) {
            plan.unknownAddresses.push_back(entry.address);
        }
    }
    return plan;
}

std::optional<std::string> loadReport(const LoadPlan& plan, std::string_view fileName, TextLookup lookup) {
    if (plan.unknownAddresses.empty() && plan.refused.empty()) return std::nullopt;
    std::string text = fill(lookup(QT_TRANSLATE_NOOP("qm03", "Some settings of %1 were not loaded.")), {fileName});
    if (!plan.unknownAddresses.empty()) {
        text += "\n" + lookup(QT_TRANSLATE_NOOP("qm03", "Not in the settings table, addresses:"));
        for (i64 address : plan.unknownAddresses) text += " " + decimalText(address);
    }
    if (!plan.refused.empty()) {
        text += "\n" + lookup(QT_TRANSLATE_NOOP("qm03", "Not whole numbers from 0 to 65535:"));
        for (std::size_t i = 0; i < plan.refused.size(); ++i) text += (i ? ", " : " ") + plan.refused[i];
    }
    text += "\n" + lookup(QT_TRANSLATE_NOOP("qm03", "The other values are in the table, in bold: press Write Settings to "
                                                "send them."));
    return text;
}

std::vector<RowValue> compareWithFile(const SettingsFileContent& file, std::span<const std::string> addressCells,
                                      std::span<const std::string> valueCells) {
    std::vector<RowValue> differences;
    for (std::size_t row = 0; row < addressCells.size(); ++row) {
        const auto address = settingAddress(addressCells[row]);
        if (!address) continue;
        // The file's last word on an address counts.
        std::optional<i64> fileValue;
        for (const FileValue& entry : file.values) {
            if (entry.address == *address) fileValue = entry.value;
        }
        if (fileValue && tableValue(valueCells[row]) != fileValue) differences.push_back({row, *fileValue});
    }
    return differences;
}

}  // namespace qm03
