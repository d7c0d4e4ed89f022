// The firmware file type "hexType": an Intel HEX file, known by its extension ".hex"
// alone (letters in any case) when it is chosen or dropped; hex_check.h looks into it
// before a run. It is the open dialog's filter and the only kind of file the path field
// takes from a drop.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm03 {

inline constexpr std::string_view kHexTypeName = "hexType";
inline constexpr std::string_view kHexExtension = ".hex";

// Whether `path` names a hexType file: it ends in ".hex", letters in any case.
bool isHexFile(std::string_view path);

// The open dialog's filter, in the "name (patterns)" form of file dialogs:
// "hexType (*.hex *.HEX)".
std::string hexDialogFilter();

// What a drop of `files` (in the drag's order) puts into the path field: the first
// file, when it is a hexType file; nothing otherwise (the drop is refused).
std::optional<std::string> droppedHexFile(const std::vector<std::string>& files);

}  // namespace qm03
