#include "log/csv_lines.h"

#include <algorithm>
#include <array>

#include "common/text.h"

namespace qm03 {

namespace {

// Rows whose table name an end-user log shows; the table itself is hidden there,
// so these are the only columns an owner can read without the row list.
constexpr std::array<std::size_t, 10> kEndUserNamedRows{0, 7, 8, 9, 20, 21, 22, 23, 25, 26};

bool endUserNamed(std::size_t row) {
    return std::find(kEndUserNamedRows.begin(), kEndUserNamedRows.end(), row) !=
           kEndUserNamedRows.end();
}

}  // namespace

std::string csvFileName(int year, int month, int day, int portPosition) {
    return decimalText(year) + "_" + formatMask(month, "00") + "_" + formatMask(day, "00") +
           "_LogNorvane_COM" + decimalText(portPosition) + ".csv";
}

std::string csvHeaderLine(std::span<const std::string> names, bool factoryMode) {
    std::string line = "  time  ";
    for (std::size_t row = 0; row < names.size(); ++row) {
        line += ';';
        if (!factoryMode && endUserNamed(row)) {
            line += ' ';
            line += names[row];
        } else {
            line += " data ";
            line += decimalText(static_cast<std::int64_t>(row));
        }
    }
    line += ';';
    return line;
}

std::string_view csvValueField(std::string_view valueText) {
    const auto unit = valueText.find(" [");
    return unit == std::string_view::npos ? valueText : valueText.substr(0, unit + 1);
}

std::string csvDataLine(std::string_view timeText, std::span<const std::string> valueTexts) {
    std::string line(timeText);
    for (const std::string& text : valueTexts) {
        line += ';';
        line += csvValueField(text);
    }
    line += ';';
    return line;
}

}  // namespace qm03
