// The seven lamps of the "Warnings and Errors" group: which texts, lamp and colour
// each one shows for the converter's six fault bytes and its alarm-LED byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm03 {

struct Rgb {
    int red;
    int green;
    int blue;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

namespace lampColour {
inline constexpr Rgb amber{255, 204, 102};
inline constexpr Rgb red{255, 102, 102};
inline constexpr Rgb green{204, 255, 102};
inline constexpr Rgb blue{102, 204, 255};
}  // namespace lampColour

// One lamp and its text. With no bit set the colour stays the lamps' design colour (red).
struct IndicatorState {
    std::string text;
    bool lampShown = false;
    Rgb colour = lampColour::red;
    friend bool operator==(const IndicatorState&, const IndicatorState&) = default;
};

// Positions in the result: fault groups 0 to 5, then the info group.
inline constexpr std::size_t indicatorCount = 7;
inline constexpr std::size_t infoIndicator = 6;

// Red lamps are alarms, amber ones warnings; green and blue only report what the charger is doing.
enum class BitSeverity { Alarm, Warning, State };

// Value of IndicatorBit::byte for the alarm-LED byte.
inline constexpr std::size_t alarmLedByte = 6;

// One listed bit. `name` is fixed for outside users (MQTT topics, ids, paths):
// lower case letters, digits and underscores only.
struct IndicatorBit {
    std::size_t indicator;  // position in computeIndicators' result
    std::size_t byte;       // 0 to 5: fault byte; alarmLedByte: the alarm-LED byte
    int bit;
    std::string_view text;  // appended to the lamp's text as it stands, separator included
    Rgb colour;
    std::string_view name;
    BitSeverity severity;
    friend constexpr bool operator==(const IndicatorBit&, const IndicatorBit&) = default;
};

// Every listed bit, by indicator; within an indicator the last lit row sets the lamp's colour.
std::span<const IndicatorBit> indicatorBits();

// Bits are those of the two's-complement form, so the no-data marker -1 sets them all.
std::array<IndicatorState, indicatorCount> computeIndicators(const std::array<std::int64_t, 6>& faultBytes,
                                                             std::int64_t alarmLedByte);

}  // namespace qm03
