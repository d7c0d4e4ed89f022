// The settings table as data: per catalogue row, what the converter answered, what the
// user typed since, and the row's marks. The sequences, the settings files and the
// command line work on it; the Settings page only draws it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "settings/catalogue.h"
#include "settings/settings_file.h"
#include "settings/settings_values.h"

namespace qm03 {

struct SettingsRow {
    CatalogueRow catalogue;
    // Value and Real value as last drawn from the record (at first, the catalogue's).
    SettingCells held;
    // What the user typed since, shown in place of the held value until the next redraw.
    std::optional<std::string> typed;
    // Edited and not yet written: drawn bold.
    bool pending = false;
    // A written value the converter did not take: "written W, the converter holds R".
    std::optional<std::string> refusedWrite;
    // The value of a compared file that differs from this row's.
    std::optional<i64> fileValue;

    const std::string& valueText() const { return typed ? *typed : held.value; }
    const std::string& cell(SettingsColumn column) const { return qm03::cell(catalogue, column); }
};

class SettingsTable {
public:
    explicit SettingsTable(Catalogue catalogue);

    const Catalogue& catalogue() const { return catalogue_; }
    std::size_t size() const { return rows_.size(); }
    const SettingsRow& row(std::size_t index) const { return rows_[index]; }

    // The Address cells and the Value cells as shown, in row order.
    std::vector<std::string> addressCells() const;
    std::vector<std::string> valueCells() const;
    // The address a row reads and writes; nothing for a plain text row.
    std::optional<i64> address(std::size_t row) const;
    // The first row of `address`.
    std::optional<std::size_t> rowOf(i64 address) const;

    // Every row's Value and Real value from the record. A typed text gives way to what
    // the record holds; the row stays pending.
    void redraw(const ConverterRecord& record);
    // The user's text in a Value cell: the row is pending and no longer marked refused.
    // False, and nothing changes, when the cell shows that text already.
    bool type(std::size_t row, std::string text);
    void setPending(std::size_t row, bool pending);

    void markRefused(std::size_t row, i64 written, i64 held, TextLookup lookup = untranslated);
    void clearRefused();
    // Replaces the marks of an earlier comparison.
    void markDifferences(const std::vector<RowValue>& differences);
    void clearDifferences();

private:
    Catalogue catalogue_;
    std::vector<SettingsRow> rows_;
};

}  // namespace qm03
