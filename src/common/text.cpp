#include "common/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace qm03 {

namespace {

// Adds one unit at the last position of a string of decimal digits; returns the carry.
bool incrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it == '9') {
            *it = '0';
        } else {
            ++*it;
            return false;
        }
    }
    return true;
}

}  // namespace

std::string formatMask(double value, std::string_view mask) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";

    const auto point = mask.find('.');
    const auto intPart = mask.substr(0, point);
    const auto fracPart = point == std::string_view::npos ? std::string_view{} : mask.substr(point + 1);
    const auto minIntDigits = static_cast<std::size_t>(std::count(intPart.begin(), intPart.end(), '0'));
    const auto fracDigits = static_cast<std::size_t>(std::count(fracPart.begin(), fracPart.end(), '0'));

    // Shortest fixed-notation form that reads back as the same double.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    std::string_view written(buffer, static_cast<std::size_t>(result.ptr - buffer));

    const auto dot = written.find('.');
    std::string intDigits(written.substr(0, dot));
    std::string frac = dot == std::string_view::npos ? std::string{} : std::string(written.substr(dot + 1));

    bool roundUp = frac.size() > fracDigits && frac[fracDigits] >= '5';
    frac.resize(fracDigits, '0');
    if (roundUp) {
        if (incrementDigits(frac) && incrementDigits(intDigits)) intDigits.insert(intDigits.begin(), '1');
    }

    const auto firstNonZero = intDigits.find_first_not_of('0');
    intDigits = firstNonZero == std::string::npos ? std::string{} : intDigits.substr(firstNonZero);
    if (intDigits.size() < minIntDigits) intDigits.insert(0, minIntDigits - intDigits.size(), '0');

    std::string text;
    if (value < 0) text += '-';
    text += intDigits;
    if (fracDigits > 0) {
        text += '.';
        text += frac;
    }
    return text;
}

std::string decimalText(std::int64_t value) { return std::to_string(value); }

double numericValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t mantissaStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    std::size_t digits = i - mantissaStart;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fracStart = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        digits += i - fracStart;
    }
    if (digits == 0) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t expStart = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
        if (j > expStart) i = j;
    }
    // from_chars rejects a leading '+'.
    std::size_t from = start;
    if (text[from] == '+') ++from;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + from, text.data() + i, value);
    if (result.ec == std::errc::result_out_of_range) {
        const bool neg = text[start] == '-';
        // Too large gives an infinity; too small underflows to zero.
        const auto expPos = text.substr(start, i - start).find_first_of("eE");
        const bool tiny = expPos != std::string_view::npos && text[start + expPos + 1] == '-';
        if (tiny) return neg ? -0.0 : 0.0;
        return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return value;
}

std::int64_t integerValue(std::string_view text) {
    const double value = std::trunc(numericValue(text));
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

}  // namespace qm03
