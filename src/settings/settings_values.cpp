#include "settings/settings_values.h"

#include "common/text.h"

namespace qm03 {

namespace {

struct UnitFormat {
    std::string_view unit;
    double scale;
    std::string_view mask;
    std::string_view shown;
    i64 example;  // a raw value for the refusal hint, 0 when the unit is not scaled
};

// Tested in this order; the last row stands for every other unit text.
constexpr UnitFormat unitFormats[] = {
    {"mV", 0.001, "0.000", " [V]", 14400}, {"mA", 0.001, "0.000", " [A]", 10000}, {"W", 1.0, "0", " [W]", 0},
    {"0,1°C", 0.1, "0.0", " [°C]", 250},   {"0,1Hz", 1.5, "0.0", " [RPM]", 100},  {"ms", 1.0, "0", " [ms]", 0},
    {"s", 1.0, "0", " [s]", 0},            {"min", 1.0, "0", " [min]", 0},        {"Ah", 1.0, "0", " [Ah]", 0},
    {{}, 1.0, "0", " [-]", 0},
};

const UnitFormat& unitFormat(std::string_view unit) {
    for (const UnitFormat& format : unitFormats) {
        if (format.unit == unit) return format;
    }
    return unitFormats[std::size(unitFormats) - 1];
}

}  // namespace

i64 tableSettingValue(const ConverterRecord& record, i64 address) {
    const bool shown = (address >= 29 && address <= 85) || address == 98;
    if (!shown) return -1;
    return settingValue(record, static_cast<int>(address)).value_or(-1);
}

std::string realValueText(i64 value, std::string_view unit) {
    const UnitFormat& format = unitFormat(unit);
    return formatMask(static_cast<double>(value) * format.scale, format.mask) + std::string(format.shown);
}

SettingCells settingCells(const ConverterRecord& record, std::string_view addressCell, std::string_view unit) {
    if (addressCell.empty()) return {};
    const i64 value = tableSettingValue(record, integerValue(addressCell));
    return {decimalText(value), realValueText(value, unit)};
}

std::optional<i64> settingAddress(std::string_view addressCell) {
    if (numericValue(addressCell) < 29) return std::nullopt;
    return integerValue(addressCell);
}

std::vector<i64> readRequests(std::span<const std::string> addressCells) {
    std::vector<i64> requests{kSerialNumberAddress, kFirmwareVersionAddress};
    for (const std::string& cell : addressCells) {
        if (const auto address = settingAddress(cell)) requests.push_back(*address);
    }
    return requests;
}

std::optional<i64> settingValueFromText(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    i64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 65535) return std::nullopt;
    return value;
}

std::string refusedValueHint(std::string_view unit, std::string_view defaultCell, TextLookup lookup) {
    const UnitFormat& format = unitFormat(unit);
    if (format.example == 0) return lookup(QT_TRANSLATE_NOOP("qm03", "Only whole raw numbers from 0 to 65535 are accepted."));

    // A default of 0 would show no scale at all.
    const std::optional<i64> fallback = settingValueFromText(defaultCell);
    const i64 raw = fallback.value_or(0) != 0 ? *fallback : format.example;
    std::string real = formatMask(static_cast<double>(raw) * format.scale, format.mask);
    if (real.find('.') != std::string::npos) {
        real.erase(real.find_last_not_of('0') + 1);
        if (real.ends_with('.')) real.pop_back();
    }
    // " [V]" without its brackets.
    const std::string_view shown = format.shown.substr(2, format.shown.size() - 3);
    return fill(lookup(QT_TRANSLATE_NOOP("qm03", "Only whole raw numbers from 0 to 65535 are accepted, such as %1 for %2 %3.")),
                {decimalText(raw), real, shown});
}

std::string valueTooltip(std::string_view min, std::string_view max, std::string_view defaultValue, TextLookup lookup) {
    std::string text;
    if (!min.empty() || !max.empty()) text = fill(lookup(QT_TRANSLATE_NOOP("qm03", "range %1 to %2")), {min, max});
    if (!defaultValue.empty()) {
        text += (text.empty() ? "" : ", ") + fill(lookup(QT_TRANSLATE_NOOP("qm03", "default %1")), {defaultValue});
    }
    return text;
}

}  // namespace qm03
