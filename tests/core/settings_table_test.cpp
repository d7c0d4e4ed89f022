// The settings table as data: what typing, a redraw, a write's marks and a comparison
// do to each row, checked row by row in full.
#include <gtest/gtest.h>

#include "settings/settings_table.h"

namespace qm03 {
namespace {

Catalogue smallCatalogue() {
    Catalogue c;
    c.headings = {"Adresse", "Nom", "Description", "Min", "Max", "Defaut", "Unité", "Value", "Real value"};
    c.rows = {
        {"41", "CHA_VAbsCharge12VUS", "ABS 12V", "0", "32988", "14300", "mV", "", ""},
        {"", "", "A note", "", "", "", "", "", ""},
        {"42", "CHA_VAbsCharge24VUS", "ABS 24V", "0", "32988", "28600", "mV", "", ""},
    };
    return c;
}

// value shown, real value, typed, pending, refused mark, file value
using Row = std::tuple<std::string, std::string, std::optional<std::string>, bool, std::optional<std::string>,
                       std::optional<i64>>;

std::vector<Row> rows(const SettingsTable& table) {
    std::vector<Row> result;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const SettingsRow& r = table.row(i);
        result.emplace_back(r.valueText(), r.held.realValue, r.typed, r.pending, r.refusedWrite, r.fileValue);
    }
    return result;
}

TEST(SettingsTable, TypingARedrawAndTheMarks) {
    SettingsTable table(smallCatalogue());
    ConverterRecord record;
    record.CHA_VAbsCharge12VUS = 14300;
    record.CHA_VAbsCharge24VUS = 28600;
    table.redraw(record);
    EXPECT_EQ(table.addressCells(), (std::vector<std::string>{"41", "", "42"}));
    EXPECT_EQ(table.address(1), std::nullopt);
    EXPECT_EQ(table.rowOf(42), 2u);
    EXPECT_EQ(table.rowOf(43), std::nullopt);

    // The text the cell shows already is no edit.
    EXPECT_FALSE(table.type(0, "14300"));
    EXPECT_TRUE(table.type(0, "14400"));
    table.markRefused(2, 28800, 28600);
    table.markDifferences({{0, 14500}, {2, 28700}});
    EXPECT_EQ(rows(table), (std::vector<Row>{
                               {"14400", "14.300 [V]", "14400", true, std::nullopt, 14500},
                               {"", "", std::nullopt, false, std::nullopt, std::nullopt},
                               {"28600", "28.600 [V]", std::nullopt, false,
                                "written 28800, the converter holds 28600", 28700},
                           }));
    EXPECT_EQ(table.valueCells(), (std::vector<std::string>{"14400", "", "28600"}));

    // Typing again takes the refused mark away; a redraw replaces typed text by what the
    // record holds and leaves the row pending; a new comparison replaces the old marks.
    EXPECT_TRUE(table.type(2, "28700"));
    record.CHA_VAbsCharge24VUS = 28650;
    table.redraw(record);
    table.markDifferences({{2, 1}});
    EXPECT_EQ(rows(table), (std::vector<Row>{
                               {"14300", "14.300 [V]", std::nullopt, true, std::nullopt, std::nullopt},
                               {"", "", std::nullopt, false, std::nullopt, std::nullopt},
                               {"28650", "28.650 [V]", std::nullopt, true, std::nullopt, 1},
                           }));

    table.setPending(0, false);
    table.clearDifferences();
    table.markRefused(0, 1, 2);
    table.clearRefused();
    EXPECT_EQ(rows(table), (std::vector<Row>{
                               {"14300", "14.300 [V]", std::nullopt, false, std::nullopt, std::nullopt},
                               {"", "", std::nullopt, false, std::nullopt, std::nullopt},
                               {"28650", "28.650 [V]", std::nullopt, true, std::nullopt, std::nullopt},
                           }));
}

TEST(SettingsTable, StartsWithTheCataloguesValueCells) {
    Catalogue c = smallCatalogue();
    c.rows[0][static_cast<std::size_t>(SettingsColumn::Value)] = "7";
    c.rows[0][static_cast<std::size_t>(SettingsColumn::RealValue)] = "seven";
    const SettingsTable table(c);
    EXPECT_EQ(rows(table)[0], (Row{"7", "seven", std::nullopt, false, std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace qm03
