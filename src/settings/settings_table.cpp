#include "settings/settings_table.h"

namespace qm03 {

SettingsTable::SettingsTable(Catalogue catalogue) : catalogue_(std::move(catalogue)) {
    rows_.reserve(catalogue_.rows.size());
    for (const CatalogueRow& cells : catalogue_.rows) {
        SettingsRow row;
        row.catalogue = cells;
        row.held = {qm03::cell(cells, SettingsColumn::Value), qm03::cell(cells, SettingsColumn::RealValue)};
        rows_.push_back(std::move(row));
    }
}

std::vector<std::string> SettingsTable::addressCells() const {
    std::vector<std::string> cells;
    cells.reserve(rows_.size());
    for (const SettingsRow& row : rows_) cells.push_back(row.cell(SettingsColumn::Address));
    return cells;
}

std::vector<std::string> SettingsTable::valueCells() const {
    std::vector<std::string> cells;
    cells.reserve(rows_.size());
    for (const SettingsRow& row : rows_) cells.push_back(row.valueText());
    return cells;
}

std::optional<i64> SettingsTable::address(std::size_t row) const {
    return settingAddress(rows_[row].cell(SettingsColumn::Address));
}

std::optional<std::size_t> SettingsTable::rowOf(i64 address) const {
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (this->address(row) == address) return row;
    }
    return std::nullopt;
}

void SettingsTable::redraw(const ConverterRecord& record) {
    for (SettingsRow& row : rows_) {
        row.held = settingCells(record, row.cell(SettingsColumn::Address), row.cell(SettingsColumn::Unit));
        row.typed.reset();
    }
}

bool SettingsTable::type(std::size_t row, std::string text) {
    SettingsRow& r = rows_[row];
    if (text == r.valueText()) return false;
    r.typed = std::move(text);
    r.pending = true;
    r.refusedWrite.reset();
    return true;
}

void SettingsTable::setPending(std::size_t row, bool pending) { rows_[row].pending = pending; }

void SettingsTable::markRefused(std::size_t row, i64 written, i64 held, TextLookup lookup) {
    rows_[row].refusedWrite = fill(lookup(QT_TRANSLATE_NOOP("qm03", "written %1, the converter holds %2")),
                                   {std::to_string(written), std::to_string(held)});
}

void SettingsTable::clearRefused() {
    for (SettingsRow& row : rows_) row.refusedWrite.reset();
}

void SettingsTable::markDifferences(const std::vector<RowValue>& differences) {
    clearDifferences();
    for (const RowValue& difference : differences) rows_[difference.row].fileValue = difference.value;
}

void SettingsTable::clearDifferences() {
    for (SettingsRow& row : rows_) row.fileValue.reset();
}

}  // namespace qm03
