#include <gtest/gtest.h>

#include <algorithm>

#include "settings/settings_file.h"
#include "settings/settings_values.h"

namespace qm03 {
namespace {

// The built-in catalogue's table as a read leaves it, for a record.
struct Table {
    std::vector<std::string> addresses;
    std::vector<std::string> values;
    explicit Table(const ConverterRecord& record) {
        for (const CatalogueRow& row : builtInCatalogue().rows) {
            addresses.push_back(cell(row, SettingsColumn::Address));
            values.push_back(settingCells(record, addresses.back(), cell(row, SettingsColumn::Unit)).value);
        }
    }
};

ConverterRecord converter() {
    ConverterRecord r;
    r.SYS_NoEnsembleUS = 42;
    r.CHA_VAbsCharge12VUS = 14300;
    r.CHA_VAbsCharge24VUS = 28600;
    r.CHA_TempsAbsUS = 360;
    return r;
}

TEST(SettingsFile, Name) {
    EXPECT_EQ(settingsFileName(42, 2026, 12, 12, 15, 30), "QM-03-0042_settings_2026-12-12_1530.txt");
    EXPECT_EQ(settingsFileName(12345, 2027, 1, 2, 3, 4), "QM-03-12345_settings_2027-01-02_0304.txt");
}

TEST(SettingsFile, BackupNameIsToTheSecondWithACopyNumber) {
    const struct {
        i64 serial;
        BackupTime time;
        int copy;
        const char* name;
    } cases[] = {
        {42, {2026, 12, 12, 15, 30, 9}, 1, "QM-03-0042_settings_2026-12-12_153009.txt"},
        {42, {2026, 12, 12, 15, 30, 9}, 2, "QM-03-0042_settings_2026-12-12_153009_2.txt"},
        {12345, {2027, 1, 2, 3, 4, 0}, 10, "QM-03-12345_settings_2027-01-02_030400_10.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(backupFileName(c.serial, c.time, c.copy), c.name);
}

TEST(SettingsFile, TextIsTheCatalogueWithTheConvertersValues) {
    const std::string text = settingsFileText(builtInCatalogue(), converter());
    EXPECT_TRUE(text.starts_with("Adresse\tNom\tDescription\tMin\tMax\tDefaut\tUnité\tValue\tReal value\r\n"
                                 "29\tSYS_NoEnsembleUS\tNo de série du boitier\t0\t9999\t0\t-\t42\t42 [-]\r\n"));
    EXPECT_NE(text.find("\r\n41\tCHA_VAbsCharge12VUS\tABS Voltage 12V\t0\t32988\t14300\tmV\t14300\t14.300 [V]\r\n"),
              std::string::npos);
    // It serves as a catalogue file too.
    const auto asCatalogue = parseCatalogue(text);
    ASSERT_TRUE(asCatalogue.has_value());
    EXPECT_EQ(asCatalogue->rows.size(), builtInCatalogue().rows.size());
}

TEST(SettingsFile, RoundTrips) {
    const ConverterRecord saved = converter();
    const std::string text = settingsFileText(builtInCatalogue(), saved);

    // Loaded into the table it came from: nothing to change.
    const Table same(saved);
    EXPECT_TRUE(planLoad(readSettingsFile(text), same.addresses, same.values).changes.empty());

    // Loaded into a converter changed since: exactly the changed rows, in file order.
    ConverterRecord changed = saved;
    changed.CHA_TempsAbsUS = 400;       // row 18
    changed.CHA_VAbsCharge24VUS = 27000;  // row 13
    changed.SYS_NoEnsembleUS = 7;       // row 0
    const Table table(changed);
    const LoadPlan plan = planLoad(readSettingsFile(text), table.addresses, table.values);
    EXPECT_EQ(plan.changes, (std::vector<RowValue>{{0, 42}, {13, 28600}, {18, 360}}));
    EXPECT_TRUE(plan.unknownAddresses.empty());
    EXPECT_TRUE(plan.refused.empty());
    EXPECT_EQ(compareWithFile(readSettingsFile(text), table.addresses, table.values),
              (std::vector<RowValue>{{0, 42}, {13, 28600}, {18, 360}}));
}

// The program writes the same bytes on every system, CR LF after every line as earlier
// versions did, not the system's own line end: a file saved on one system is read on
// the other, and by earlier versions, as it stands.
TEST(SettingsFile, TheSameBytesOnEverySystem) {
    const std::string text = settingsFileText(builtInCatalogue(), converter());
    std::size_t lines = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        ++lines;
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a line feed without its carriage return at " << at;
    }
    EXPECT_EQ(lines, builtInCatalogue().rows.size() + 1);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), static_cast<std::ptrdiff_t>(lines));
    EXPECT_TRUE(text.ends_with("\r\n"));
    EXPECT_FALSE(text.starts_with("\xEF\xBB\xBF"));
}

// A saved file as the other system's tools may leave it: Windows' Notepad adds a
// byte-order mark, a Linux editor may turn the line ends into line feeds (and back).
// Every one loads the same values.
TEST(SettingsFile, ReadAfterTheOtherSystemsEditors) {
    const std::string saved = settingsFileText(builtInCatalogue(), converter());
    const auto withLineEnd = [&saved](std::string_view end) {
        std::string text;
        for (std::size_t start = 0, at; (at = saved.find("\r\n", start)) != std::string::npos; start = at + 2) {
            text += saved.substr(start, at - start);
            text += end;
        }
        return text;
    };
    const SettingsFileContent expected = readSettingsFile(saved);
    ASSERT_EQ(expected.problem, SettingsFileProblem::None);
    ASSERT_EQ(expected.values.size(), builtInCatalogue().rows.size());
    EXPECT_EQ(expected.values.front(), (FileValue{29, 42}));
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a byte-order mark", "\xEF\xBB\xBF" + saved},
        {"line feeds", withLineEnd("\n")},
        {"a byte-order mark and line feeds", "\xEF\xBB\xBF" + withLineEnd("\n")},
        {"carriage returns", withLineEnd("\r")},
        {"no line end after the last line", saved.substr(0, saved.size() - 2)},
    };
    for (const auto& c : cases) {
        const SettingsFileContent content = readSettingsFile(c.text);
        EXPECT_EQ(content.problem, SettingsFileProblem::None) << c.name;
        EXPECT_EQ(content.values, expected.values) << c.name;
        EXPECT_EQ(content.refused, expected.refused) << c.name;
        const auto catalogue = parseCatalogue(c.text);
        ASSERT_TRUE(catalogue.has_value()) << c.name;
        EXPECT_EQ(*catalogue, *parseCatalogue(saved)) << c.name << ": as a catalogue file too";
    }
}

TEST(SettingsFile, LineEndsAndOtherCatalogues) {
    const Table table(converter());
    const struct {
        const char* name;
        std::string text;
        std::vector<RowValue> changes;
        std::vector<i64> unknown;
        std::vector<std::string> refused;
    } cases[] = {
        {"carriage returns", "h\r41\tx\t\t\t\t\t\t14400\r42\tx\t\t\t\t\t\t28800", {{12, 14400}, {13, 28800}}, {}, {}},
        {"line feeds", "h\n41\tx\t\t\t\t\t\t14400\n", {{12, 14400}}, {}, {}},
        {"carriage return line feeds", "h\r\n41\tx\t\t\t\t\t\t14400\r\n", {{12, 14400}}, {}, {}},
        {"file order, not table order", "h\r42\t\t\t\t\t\t\t1\r41\t\t\t\t\t\t\t2", {{13, 1}, {12, 2}}, {}, {}},
        {"the last line for an address wins", "h\r41\t\t\t\t\t\t\t1\r41\t\t\t\t\t\t\t2", {{12, 2}}, {}, {}},
        {"rows without a value are left out", "h\r41\tx\r42\t\t\t\t\t\t\t1", {{13, 1}}, {}, {}},
        {"addresses the table lacks", "h\r100\t\t\t\t\t\t\t5\r41\t\t\t\t\t\t\t1\r100\t\t\t\t\t\t\t6", {{12, 1}}, {100}, {}},
        {"values no converter takes", "h\r41\t\t\t\t\t\t\t14.4\r42\t\t\t\t\t\t\t-1\r44\t\t\t\t\t\t\t70000\r45\t\t\t\t\t\t\t1",
         {{15, 1}}, {}, {"41 = 14.4", "42 = -1", "44 = 70000"}},
    };
    for (const auto& c : cases) {
        const SettingsFileContent content = readSettingsFile(c.text);
        EXPECT_EQ(content.problem, SettingsFileProblem::None) << c.name;
        const LoadPlan plan = planLoad(content, table.addresses, table.values);
        EXPECT_EQ(plan.changes, c.changes) << c.name;
        EXPECT_EQ(plan.unknownAddresses, c.unknown) << c.name;
        EXPECT_EQ(plan.refused, c.refused) << c.name;
    }
}

TEST(SettingsFile, FilesThatCannotBeUsed) {
    const struct {
        const char* name;
        std::string bytes;
        SettingsFileProblem problem;
    } cases[] = {
        {"empty", "", SettingsFileProblem::Empty},
        {"a NUL byte", std::string("h\r41\t\t\t\t\t\t\t1\0", 13), SettingsFileProblem::NotText},
        {"not UTF-8", "h\r41\t\xff\xfe\t\t\t\t\t\t1", SettingsFileProblem::NotText},
        {"a CSV status log", "  time  ; RPM hydro; data 1;\r\n10:00:00;1.5 ;2;\r\n", SettingsFileProblem::NoValues},
        {"a catalogue without values", "h\r41\tx\t\t0\t1\t2\tmV\r", SettingsFileProblem::NoValues},
        {"headings only", "Adresse\tNom\r\n", SettingsFileProblem::NoValues},
    };
    for (const auto& c : cases) EXPECT_EQ(readSettingsFile(c.bytes).problem, c.problem) << c.name;
    EXPECT_EQ(problemText(SettingsFileProblem::Empty, "a.txt"), "The file a.txt is empty.");
}

TEST(SettingsFile, LoadReport) {
    LoadPlan plan;
    EXPECT_EQ(loadReport(plan, "f.txt"), std::nullopt);
    plan.unknownAddresses = {100, 120};
    plan.refused = {"41 = 14.4", "42 = -1"};
    EXPECT_EQ(loadReport(plan, "f.txt"),
              "Some settings of f.txt were not loaded.\n"
              "Not in the settings table, addresses: 100 120\n"
              "Not whole numbers from 0 to 65535: 41 = 14.4, 42 = -1\n"
              "The other values are in the table, in bold: press Write Settings to send them.");
}

}  // namespace
}  // namespace qm03
