// Receiving frames: cutting the byte stream into frames ("type, N, N bytes, 0x0A 0x0D")
// and decoding a received frame into the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/frame_log.h"
#include "link/record.h"

namespace qm03 {

// The port's receive queue as the frame extractor sees it.
class ByteQueue {
public:
    virtual ~ByteQueue() = default;
    virtual std::size_t bytesAvailable() const = 0;
    // Every waiting byte, none removed.
    virtual std::vector<std::uint8_t> peekAll() const = 0;
    // Removes and returns up to `count` bytes (fewer when fewer are waiting).
    virtual std::vector<std::uint8_t> take(std::size_t count) = 0;
};

// 1-based position of the 0x0A of the first 0x0A 0x0D pair, 0 when there is none.
std::size_t terminatorPosition(const std::vector<std::uint8_t>& bytes);

// Frame extraction state 0: with the terminator at P, takes a header into TrameBuffer
// (state 2 when its length is known), or discards a queue of more than 20 bytes
// that holds no frame at its head (with an entry in `log`). Returns the bytes taken.
std::size_t extractHeader(ConverterRecord& record, ByteQueue& queue, std::size_t terminator, FrameLog& log);

// Frame extraction state 2: takes the rest of the frame; a missing byte reads as 0.
// Returns the bytes taken.
std::size_t extractRest(ConverterRecord& record, ByteQueue& queue);

// Decodes the frame in TrameBuffer: data frames (N 7, 8, 16) stamp timeLastDataQM
// with `nowMilliseconds` and fill telemetry; settings responses (N 2) fill the mirror.
void decodeTrameRS232(ConverterRecord& record, std::int64_t nowMilliseconds);

}  // namespace qm03
