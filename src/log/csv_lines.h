// Text of the CSV status log: the day's file name, the header line and one data line.
// Pure functions of the raw values table's names and value texts.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/native.h"

namespace qm03 {

// Every line of the log ends as the system's text files do: "\r\n" on Windows, "\n"
// elsewhere. The functions below return lines without it.
inline constexpr std::string_view kCsvLineEnd = kNativeLineEnd;

// "2024_03_07_LogNorvane_COM0.csv": year as it is, month and day on two digits,
// then the position of the selected serial-port entry.
std::string csvFileName(int year, int month, int day, int portPosition);

// "  time  ", then one ";"-led field per row name, then ";". In end-user mode a few
// rows keep their table name; every other row (all of them in factory mode) is
// " data " and its row number. No line end.
std::string csvHeaderLine(std::span<const std::string> names, bool factoryMode);

// A value text without its unit: cut after the blank of the first " [", so
// "12.345 [V]" gives "12.345 "; a text without " [" is returned whole.
std::string_view csvValueField(std::string_view valueText);

// The time text, then one ";"-led field per value (unit cut off), then ";". No line end.
std::string csvDataLine(std::string_view timeText, std::span<const std::string> valueTexts);

}  // namespace qm03
