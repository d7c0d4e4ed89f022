// The raw values table: every telemetry field of the record with its raw number
// and its converted value. The CSV status log reads the same names and cells.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "link/frame_layouts.h"
#include "link/record.h"

namespace qm03 {

inline constexpr std::size_t rawRowCount = 42;

inline constexpr std::array<std::string_view, 3> rawTableHeadings{"Nom", " ", "Valeur Réelle"};

// Column 0, fixed at creation.
std::array<std::string_view, rawRowCount> rawRowNames();

struct RawTableCells {
    std::array<std::string, rawRowCount> raw;        // column 1
    std::array<std::string, rawRowCount> converted;  // column 2
    friend bool operator==(const RawTableCells&, const RawTableCells&) = default;
};

RawTableCells rawTableCells(const ConverterRecord& record);

// The record field a row shows, and the factor between its raw and converted
// values (1 for the rows that repeat the decimal value).
FieldRef rawRowField(std::size_t row);
double rawRowScale(std::size_t row);

}  // namespace qm03
