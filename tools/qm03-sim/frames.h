// Bytes the converter puts on the line: data frames, settings responses, and what a wrong line speed makes of them.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "fields.h"

namespace qm03sim {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kLf = 0x0A;
inline constexpr std::uint8_t kCr = 0x0D;
inline constexpr int kDataFrameTypes = 9;  // types 0 to 8, streamed in turn

// Data frame of `type` (0 to 8). Version 2 gives types 1 and 2 an eighth payload byte with the 17th bits.
Bytes encodeDataFrame(int type, const Telemetry& values, int protocolVersion);

// Answer to a read request: address, 2, high, low, LF, CR.
Bytes encodeSettingsResponse(std::uint8_t address, std::uint16_t value);

// What a receiver at the wrong speed makes of `frame`: same length, and never a LF byte, so never a terminator.
Bytes garble(const Bytes& frame);

// One burst of junk bytes; holds no LF byte, so it cannot end or hold a frame terminator.
Bytes junkBurst(std::mt19937& rng, std::size_t length = 30);

}  // namespace qm03sim
