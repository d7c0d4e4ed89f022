// What a settings table row shows, from the record: the raw value and the value in
// engineering units. Also what may be typed into a Value cell and sent.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/translatable.h"
#include "link/record.h"

namespace qm03 {

// The record's value for a row's address: the settings field of 29 to 85 (78 is the
// firmware version) and 98; -1 for every other address, the servo ones included.
i64 tableSettingValue(const ConverterRecord& record, i64 address);

// "14.300 [V]" for 14300 and "mV": the value scaled and masked by its unit, then the
// unit in brackets; units the table does not know show the raw number and " [-]".
std::string realValueText(i64 value, std::string_view unit);

struct SettingCells {
    std::string value;
    std::string realValue;
    friend bool operator==(const SettingCells&, const SettingCells&) = default;
};

// A row's Value and Real value cells; both empty when its address cell is empty.
SettingCells settingCells(const ConverterRecord& record, std::string_view addressCell, std::string_view unit);

// The address of a row that can be read and written: its address cell's number, fraction
// dropped, when it is 29 or more; nothing for a plain text row or a lower address.
std::optional<i64> settingAddress(std::string_view addressCell);

// The addresses a read sequence requests: 29 and 78 first, then every row's address of
// 29 or more in row order, duplicates kept.
std::vector<i64> readRequests(std::span<const std::string> addressCells);

// A raw value the converter can take: a whole number from 0 to 65535, digits only.
std::optional<i64> settingValueFromText(std::string_view text);

// "range 0 to 32988, default 14300": what the catalogue says of a row, for its Value cell.
std::string valueTooltip(std::string_view min, std::string_view max, std::string_view defaultValue,
                         TextLookup lookup = untranslated);

// Said when a Value cell refuses a keystroke: the accepted range, and for a scaled unit
// (mV, mA, 0,1°C, 0,1Hz) an example in the row's own scale, "14300 for 14.3 V", taken
// from the default cell when it holds a nonzero value the rule accepts, else fixed.
std::string refusedValueHint(std::string_view unit, std::string_view defaultCell, TextLookup lookup = untranslated);

}  // namespace qm03
