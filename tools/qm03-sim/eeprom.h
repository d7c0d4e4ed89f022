// The converter's EEPROM: 256 16-bit words, with the factory defaults and an optional text file behind it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qm03sim {

inline constexpr int kEepromWords = 256;
using EepromImage = std::array<std::uint16_t, kEepromWords>;

// Serial number, firmware version and every catalogued setting's default; all other words 0.
EepromImage defaultEeprom();

// Overrides words of `image` from "address value" lines. Lines that are not two in-range numbers are skipped.
// Returns false when the file cannot be opened (a missing file is not an error for the caller).
bool loadEeprom(const std::string& path, EepromImage& image);

// Writes all words as "address value" lines, replacing the file in one step. Returns false on failure.
bool saveEeprom(const std::string& path, const EepromImage& image);

}  // namespace qm03sim
