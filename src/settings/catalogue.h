// The settings catalogue: which EEPROM settings the settings table lists, in which
// order, under which description and unit. Built in, or read from a catalogue file
// (tab-separated cells, one heading line, then one row per line).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/translatable.h"

namespace qm03 {

// The settings table's nine columns; only Description, Value and Real value are shown.
enum class SettingsColumn : std::size_t { Address, Name, Description, Min, Max, Default, Unit, Value, RealValue };
inline constexpr std::size_t settingsColumnCount = 9;

using CatalogueRow = std::array<std::string, settingsColumnCount>;

inline const std::string& cell(const CatalogueRow& row, SettingsColumn column) {
    return row[static_cast<std::size_t>(column)];
}

struct Catalogue {
    CatalogueRow headings;
    std::vector<CatalogueRow> rows;
    friend bool operator==(const Catalogue&, const Catalogue&) = default;
};

// Cells split at tabs, lines at CR, LF or CR LF; missing cells are empty, cells past the
// ninth are dropped, a UTF-8 byte-order mark is skipped, and the line end after the last
// line adds no row. A text with no line at all gives nothing: the table keeps what it held.
std::optional<Catalogue> parseCatalogue(std::string_view text);

// The catalogue the program carries, for when no catalogue file is shipped.
const Catalogue& builtInCatalogue();

// The Description cell's tooltip: the battery voltages for addresses 41, 42, 44 and 45
// (matched by the cell's exact numeric value), "edit value" for every other row.
std::string descriptionTooltip(std::string_view addressCell);

// One catalogue file as the platform found it.
struct CatalogueFile {
    enum class State { Missing, Unreadable, Read };
    State state = State::Missing;
    std::string text;
};

inline constexpr std::string_view endUserCatalogueName = "eeprom_enduser.txt";
inline constexpr std::string_view factoryCatalogueName = "eeprom_usine.txt";
// Shown when the end-user file cannot be read. The wording names the factory file; it
// is the program's fixed text.
inline constexpr std::string_view catalogueErrorText = QT_TRANSLATE_NOOP("qm03", "Error accessing file eeprom_usine.txt.");

struct CatalogueChoice {
    Catalogue catalogue;
    std::optional<std::string> message;  // for the user, when a file could not be read
};

// The factory file wins over the end-user file, which wins over the built-in catalogue;
// a file that cannot be read, or holds nothing, leaves the one before it in place.
CatalogueChoice chooseCatalogue(const CatalogueFile& endUser, const CatalogueFile& factory);

}  // namespace qm03
