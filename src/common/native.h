// What differs between the systems the core is built for: how a path is spelt and how
// a line of a text file ends. Paths in the core are UTF-8 text on every system; these
// turn them into the system's own form, so that a name such as "réglages" survives on
// Windows, whose narrow file names are in the ANSI code page, not UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qm03 {

#ifdef _WIN32
inline constexpr std::string_view kNativeLineEnd = "\r\n";
inline constexpr char kNativeSeparator = '\\';
#else
inline constexpr std::string_view kNativeLineEnd = "\n";
inline constexpr char kNativeSeparator = '/';
#endif

// The path that UTF-8 `text` names. Text that is not UTF-8 gives an empty path on
// Windows, where it cannot name a file; elsewhere the bytes are the name.
std::filesystem::path pathFromUtf8(std::string_view text);

// The path as UTF-8 text, its separators as they stand.
std::string utf8Text(const std::filesystem::path& path);

// Whether `c` separates folders: "/" everywhere, and "\" on Windows too.
bool isSeparator(char c);

// `name` in `folder`, joined by the separator the folder is spelt with (its last one;
// the system's when it has none), unless it already ends with one. On Linux that is
// always "/"; on Windows "C:/QM-03" stays in forward slashes and "C:\QM-03" in backslashes.
std::string pathInFolder(std::string_view folder, std::string_view name);

}  // namespace qm03
