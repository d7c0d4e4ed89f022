// Number-to-text and text-to-number helpers shared by every display, the CSV log
// and the settings table. Locale-independent: the decimal point is always ".".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm03 {

// Formats `value` with a mask of "0" digits and an optional "." (e.g. "000", "0.00").
// The integer part gets at least as many digits as the mask has before the point,
// the fraction exactly as many as it has after it.
//  - Halfway cases round away from zero on the shortest decimal form of the value
//    (2.675 -> "2.68", 0.125 -> "0.13"), so binary floating point never rounds them down.
//  - A negative value keeps its sign even when it rounds to zero: -0.001 with "0.00"
//    gives "-0.00" (as printf does); -0.0 gives no sign.
//    The no-data marker (-1) produces such values, and the sign tells them from a real 0.
//  - NaN and infinities, which no record value produces, give "NaN", "Inf" and "-Inf".
std::string formatMask(double value, std::string_view mask);

// Decimal digits of an integer, with a minus sign when negative and nothing else.
std::string decimalText(std::int64_t value);

// The leading number of a text: optional blanks, optional sign, digits, optional
// fraction, optional exponent. 0 when the text does not start with a number.
double numericValue(std::string_view text);

// numericValue with the fraction dropped, clamped to the 64-bit range.
std::int64_t integerValue(std::string_view text);

}  // namespace qm03
