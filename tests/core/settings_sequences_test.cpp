#include <gtest/gtest.h>

#include "settings/catalogue.h"
#include "settings/sequences.h"
#include "settings/settings_values.h"

namespace qm03 {
namespace {

TEST(SettingsValues, RealValueByUnit) {
    const struct {
        i64 value;
        const char* unit;
        const char* shown;
    } cases[] = {
        {14300, "mV", "14.300 [V]"}, {40000, "mA", "40.000 [A]"}, {600, "W", "600 [W]"},
        {800, "0,1°C", "80.0 [°C]"}, {100, "0,1Hz", "150.0 [RPM]"}, {120, "ms", "120 [ms]"},
        {300, "s", "300 [s]"},       {360, "min", "360 [min]"},     {90, "Ah", "90 [Ah]"},
        {5, "-", "5 [-]"},           {5, "", "5 [-]"},              {5, "MV", "5 [-]"},
        {-1, "mV", "-0.001 [V]"},    {-1, "-", "-1 [-]"},           {0, "mV", "0.000 [V]"},
    };
    for (const auto& c : cases) EXPECT_EQ(realValueText(c.value, c.unit), c.shown) << c.value << " " << c.unit;
}

TEST(SettingsValues, RowCellsFromTheRecord) {
    ConverterRecord r;
    r.CHA_VAbsCharge12VUS = 14300;
    r.SYS_Version = 123;
    r.COM_protocoleRS485 = 2;
    r.SYS_NoEnsembleUS = 42;
    storeSetting(r, 100, 7);
    const struct {
        const char* address;
        const char* unit;
        SettingCells cells;
    } cases[] = {
        {"41", "mV", {"14300", "14.300 [V]"}},
        {"41.9", "mV", {"14300", "14.300 [V]"}},
        {"29", "-", {"42", "42 [-]"}},
        {"78", "-", {"123", "123 [-]"}},
        {"98", "-", {"2", "2 [-]"}},
        {"85", "-", {"0", "0 [-]"}},
        {"100", "-", {"-1", "-1 [-]"}},
        {"86", "mV", {"-1", "-0.001 [V]"}},
        {"28", "-", {"-1", "-1 [-]"}},
        {"abc", "-", {"-1", "-1 [-]"}},
        {"", "mV", {"", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(settingCells(r, c.address, c.unit), c.cells) << c.address;
}

TEST(SettingsValues, ReadRequestsOfTheBuiltInCatalogue) {
    std::vector<std::string> addresses;
    for (const CatalogueRow& row : builtInCatalogue().rows) addresses.push_back(cell(row, SettingsColumn::Address));
    EXPECT_EQ(readRequests(addresses), (std::vector<i64>{29, 78, 29, 30, 31, 33, 37, 34, 35, 36, 74, 75, 76, 77, 41,
                                                          42, 44, 45, 47, 48, 38, 70, 62, 98}));
    EXPECT_EQ(readRequests(std::vector<std::string>{"", "abc", "28", "28.9", "29.5", "100", "41"}),
              (std::vector<i64>{29, 78, 29, 100, 41}));
}

TEST(SettingsValues, ReadRequestsAreNotCappedAtTwoHundred) {
    std::vector<std::string> addresses(300, "41");
    EXPECT_EQ(readRequests(addresses).size(), 302u);
}

TEST(SettingsValues, ValueRule) {
    const struct {
        const char* text;
        std::optional<i64> value;
    } cases[] = {
        {"0", 0},           {"14400", 14400},     {"65535", 65535},     {"00042", 42},
        {"abc", {}},        {"14.4", {}},         {"70000", {}},        {"65536", {}},
        {"-1", {}},         {"", {}},             {" 12", {}},          {"12 ", {}},
        {"+5", {}},         {"000001", {}},       {"1e3", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(settingValueFromText(c.text), c.value) << '"' << c.text << '"';
}

TEST(SettingsValues, ValueTooltip) {
    EXPECT_EQ(valueTooltip("0", "32988", "14300"), "range 0 to 32988, default 14300");
    EXPECT_EQ(valueTooltip("", "", "5"), "default 5");
    EXPECT_EQ(valueTooltip("", "", ""), "");
}

TEST(SettingsValues, RefusedValueHintByUnitAndDefault) {
    const std::string range = "Only whole raw numbers from 0 to 65535 are accepted";
    const struct {
        const char* unit;
        const char* defaultCell;
        std::string hint;
    } cases[] = {
        {"mV", "14300", range + ", such as 14300 for 14.3 V."},
        {"mV", "14000", range + ", such as 14000 for 14 V."},
        {"mV", "65535", range + ", such as 65535 for 65.535 V."},
        {"mV", "1", range + ", such as 1 for 0.001 V."},
        {"mV", "", range + ", such as 14400 for 14.4 V."},
        {"mV", "0", range + ", such as 14400 for 14.4 V."},
        {"mV", "14.3", range + ", such as 14400 for 14.4 V."},
        {"mV", "70000", range + ", such as 14400 for 14.4 V."},
        {"mA", "40000", range + ", such as 40000 for 40 A."},
        {"mA", "", range + ", such as 10000 for 10 A."},
        {"0,1°C", "800", range + ", such as 800 for 80 °C."},
        {"0,1°C", "805", range + ", such as 805 for 80.5 °C."},
        {"0,1°C", "", range + ", such as 250 for 25 °C."},
        {"0,1Hz", "33", range + ", such as 33 for 49.5 RPM."},
        {"0,1Hz", "", range + ", such as 100 for 150 RPM."},
        {"W", "600", range + "."},
        {"ms", "120", range + "."},
        {"s", "300", range + "."},
        {"min", "360", range + "."},
        {"Ah", "90", range + "."},
        {"-", "5", range + "."},
        {"", "", range + "."},
        {"MV", "14300", range + "."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusedValueHint(c.unit, c.defaultCell), c.hint) << c.unit << " " << c.defaultCell;
    }
}

TEST(PendingChanges, FirstEditOrderEachRowOnce) {
    PendingChanges pending;
    EXPECT_TRUE(pending.add(5));
    EXPECT_TRUE(pending.add(2));
    EXPECT_FALSE(pending.add(5));
    EXPECT_EQ(pending.rows(), (std::vector<std::size_t>{5, 2}));
    EXPECT_EQ(pending.notesText(), "2 5 nbre de changements :2\n");
    EXPECT_TRUE(pending.add(0)) << "the first row is a row like any other";
    pending.clear();
    EXPECT_EQ(pending.notesText(), "nbre de changements :0\n");
}

TEST(SettingsSequence, ReadSendsEachRequestThenCloses) {
    SettingsSequence s;
    s.startRead({29, 78, 41});
    using Step = SettingsSequence::ReadStep;
    const std::vector<std::pair<std::optional<i64>, int>> expected = {{29, 33}, {78, 66}, {41, 100}, {std::nullopt, 0}};
    for (const auto& [request, progress] : expected) {
        const Step step = s.nextReadStep();
        EXPECT_EQ(step.request, request);
        if (request) {
            EXPECT_EQ(step.progress, progress);
        }
    }
    EXPECT_TRUE(s.idle());
}

TEST(SettingsSequence, WriteThenReadBackInPendingOrderThenFinish) {
    using Action = SettingsSequence::WriteStep::Action;
    SettingsSequence s;
    s.startWrite({5, 2});
    EXPECT_EQ(s.kind(), SettingsSequence::Kind::Writing);
    const struct {
        Action action;
        std::size_t row;
        int progress;
    } expected[] = {{Action::Write, 5, 25}, {Action::Write, 2, 50}, {Action::ReadBack, 5, 75}, {Action::ReadBack, 2, 100}};
    for (const auto& e : expected) {
        const auto step = s.nextWriteStep();
        EXPECT_EQ(step.action, e.action);
        EXPECT_EQ(step.row, e.row);
        EXPECT_EQ(step.progress, e.progress);
    }
    EXPECT_EQ(s.nextWriteStep().action, Action::Finish);
    EXPECT_TRUE(s.idle());

    s.startWrite({});
    EXPECT_EQ(s.nextWriteStep().action, Action::Finish) << "nothing pending: done at the first step";
}

}  // namespace
}  // namespace qm03
