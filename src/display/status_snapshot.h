// What one status refresh shows, computed from the record without any window:
// the raw table cells, the eight value texts, the identity texts and the lamps.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/translatable.h"
#include "display/indicators.h"
#include "display/raw_table.h"
#include "link/record.h"

namespace qm03 {

// The eight live values, in the order they are shown.
enum class StatusValue : std::size_t { Uin, Uout_1, Iout_1, Uout_2, Iout_2, Pout, T, RPM };
inline constexpr std::size_t statusValueCount = 8;

struct StatusSnapshot {
    RawTableCells rawTable;
    std::array<std::string, statusValueCount> values;  // indexed by StatusValue
    std::string firmware;
    std::string serial;
    std::array<IndicatorState, indicatorCount> indicators;

    const std::string& value(StatusValue which) const { return values[static_cast<std::size_t>(which)]; }
    friend bool operator==(const StatusSnapshot&, const StatusSnapshot&) = default;
};

// Writes the derived fields (U_in ... P_out) into the record, then returns the texts.
StatusSnapshot computeStatusSnapshot(ConverterRecord& record, TextLookup lookup = untranslated);

// "QM Firmware Version : 1.23 V1" for version 123 and protocol "V1".
std::string firmwareText(i64 version, std::string_view protocol, TextLookup lookup = untranslated);

// "Serial number : QM-03-0042" for 42.
std::string serialText(i64 serialNumber, TextLookup lookup = untranslated);

}  // namespace qm03
