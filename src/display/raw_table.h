// The raw values table: every telemetry field of the record with its raw number
// and its converted value. The CSV status log reads the same names and cells.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "link/record.h"

namespace qm03 {

inline constexpr std::size_t rawRowCount = 42;

inline constexpr std::array<std::string_view, 3> rawTableHeadings{"Nom", " ", "Valeur Réelle"};

// Where a row's value lives: a plain field, or an element of DEF_DefautUC.
struct RawField {
    i64 ConverterRecord::*member = nullptr;
    std::size_t faultIndex = 0;

    i64 read(const ConverterRecord& record) const {
        return member ? record.*member : record.DEF_DefautUC[faultIndex];
    }
};

// Decimal: the converted column repeats the decimal text.
// Scaled: value x scale formatted with the mask, then the unit (which starts with a blank).
enum class RawConversion { Decimal, Scaled };

struct RawRow {
    std::string_view name;
    RawField field;
    RawConversion conversion = RawConversion::Decimal;
    double scale = 1.0;
    std::string_view mask;
    std::string_view unit;
};

// The 42 rows in table order.
const std::array<RawRow, rawRowCount>& rawRows();

// Column 0, fixed at creation.
std::array<std::string_view, rawRowCount> rawRowNames();

struct RawTableCells {
    std::array<std::string, rawRowCount> raw;        // column 1
    std::array<std::string, rawRowCount> converted;  // column 2
    friend bool operator==(const RawTableCells&, const RawTableCells&) = default;
};

RawTableCells rawTableCells(const ConverterRecord& record);

}  // namespace qm03
