/*
 * Builds the EEPROM image from factory defaults, overlays words from an "address value" text file,
 * and saves the whole image back through a temporary file and a rename. main takes defaultEeprom
 * first and then loadEeprom, so file lines override the defaults word by word.
 */
#include "eeprom.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "steady_values.h"

namespace qm03sim {
namespace {

// One catalogued setting: its word address and factory value.
struct Default {
    int address;
    std::uint16_t value;
};

// Factory defaults of the settings the program's built-in catalogue lists.
constexpr Default kSettingDefaults[] = {
    {29, 0},     {30, 0},     {31, 0},     {33, 40000}, {37, 600},   {34, 120},   {35, 5},     {36, 0},
    {74, 5},     {75, 120},   {76, 5},     {77, 0},     {41, 14300}, {42, 28600}, {44, 13800}, {45, 27600},
    {47, 12800}, {48, 25600}, {38, 360},   {70, 300},   {62, 800},   {98, 0},
};

}  // namespace

EepromImage defaultEeprom() {
    // Value-initialised, so every word not in the table or set below is 0.
    EepromImage image{};
    for (const Default& d : kSettingDefaults) image[static_cast<std::size_t>(d.address)] = d.value;
    image[kSerialNumberAddress] = kSerialNumber;
    image[kFirmwareVersionAddress] = kFirmwareVersion;
    return image;
}

bool loadEeprom(const std::string& path, EepromImage& image) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long long address = -1;
        long long value = -1;
        std::string rest;
        // Only lines of exactly two integers pass: "33 40000" is taken, while "33 40000 x" and
        // "33" are skipped.
        if (!(fields >> address >> value) || (fields >> rest)) continue;
        // Out-of-range lines such as "256 1" or "10 70000" are skipped, not clamped.
        if (address < 0 || address >= kEepromWords || value < 0 || value > 0xFFFF) continue;
        image[static_cast<std::size_t>(address)] = static_cast<std::uint16_t>(value);
    }
    // True once the file opened, even if no line was used.
    return true;
}

bool saveEeprom(const std::string& path, const EepromImage& image) {
    // The temporary file sits beside the target, so the rename stays within one directory.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) return false;
        for (int a = 0; a < kEepromWords; ++a) out << a << ' ' << image[static_cast<std::size_t>(a)] << '\n';
        out.flush();
        // A failed write or flush leaves the target untouched.
        if (!out) return false;
    }
    // Renamed into place so that a crash mid-write never leaves half an image.
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace qm03sim
