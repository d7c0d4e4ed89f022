#include "link/frame.h"

#include <algorithm>

#include "link/frame_layouts.h"

namespace qm03 {

std::size_t terminatorPosition(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0x0A && bytes[i + 1] == 0x0D) return i + 1;
    }
    return 0;
}

namespace {

// Payload lengths a header may announce: read request, settings frame, data frames.
bool isKnownPayloadLength(std::int64_t length) {
    return length == 0 || length == 2 || length == 7 || length == 8 || length == 16;
}

// A complete frame of payload 2, 7, 8 or 16 at the head of the queue has its 0x0A at N + 3.
bool frameAtHead(std::size_t terminator) {
    return terminator == 5 || terminator == 10 || terminator == 11 || terminator == 19;
}

// A byte that is not there reads as 0; reading never waits.
std::int64_t takeByte(ByteQueue& queue, std::size_t& taken) {
    const auto bytes = queue.take(1);
    taken += bytes.size();
    return bytes.empty() ? 0 : bytes.front();
}

}  // namespace

std::size_t extractHeader(ConverterRecord& record, ByteQueue& queue, std::size_t terminator, FrameLog& log) {
    std::size_t taken = 0;
    if (frameAtHead(terminator)) {
        record.TrameBuffer[0] = takeByte(queue, taken);
        record.TrameBuffer[1] = takeByte(queue, taken);
        if (isKnownPayloadLength(record.TrameBuffer[1])) {
            record.TrameBufferSize = record.TrameBuffer[1] + 4;
            record.StatutRS232 = 2;
        }
    } else if (queue.bytesAvailable() > 20) {
        const auto discarded = queue.take(queue.bytesAvailable());
        taken = discarded.size();
        log.putAtTop(discardedBytesEntry(discarded, static_cast<long>(terminator) - 1));
    }
    return taken;
}

std::size_t extractRest(ConverterRecord& record, ByteQueue& queue) {
    std::size_t taken = 0;
    // The size comes from a known payload length (at most 20); the bound is a guard.
    const auto end = std::min<std::int64_t>(record.TrameBufferSize, static_cast<std::int64_t>(record.TrameBuffer.size()));
    for (std::int64_t i = 2; i < end; ++i) record.TrameBuffer[static_cast<std::size_t>(i)] = takeByte(queue, taken);
    record.StatutRS232 = 3;
    return taken;
}

namespace {

// bK:bL, high byte first.
std::int64_t word(const ConverterRecord& r, std::size_t high) {
    return r.TrameBuffer[high] * 256 + r.TrameBuffer[high + 1];
}

std::int64_t slotValue(const ConverterRecord& r, const FrameLayout& layout, const FieldSlot& slot) {
    const auto& b = r.TrameBuffer;
    std::int64_t value = slot.width == FieldWidth::Word ? word(r, slot.offset) : b[slot.offset];
    switch (slot.rule) {
    case FieldRule::None:
        break;
    case FieldRule::Bit17FromB9Bit0:
        if (layout.carriesBit17) value += (b[bit17Offset] & 1) * 65536;
        break;
    case FieldRule::Bit17FromB9High:
        if (layout.carriesBit17) value += (b[bit17Offset] >> 1) * 65536;
        break;
    case FieldRule::DoubledUnderV2:
        if (r.ProtocoleVersion == "V2") value *= 2;
        break;
    }
    return value;
}

void decodeData(ConverterRecord& r) {
    const FrameLayout* layout = findFrameLayout(r.TrameBuffer[0], r.TrameBuffer[1]);
    if (!layout) return;  // the time stamp alone
    if (!layout->protocolVersion.empty()) r.ProtocoleVersion = layout->protocolVersion;
    for (const FieldSlot& slot : layout->fields) slot.field.write(r, slotValue(r, *layout, slot));
}

}  // namespace

void decodeTrameRS232(ConverterRecord& record, std::int64_t nowMilliseconds) {
    const std::int64_t length = record.TrameBuffer[1];
    if (length == 7 || length == 8 || length == 16) {
        record.timeLastDataQM = nowMilliseconds;
        decodeData(record);
    } else if (length == 2) {
        storeSetting(record, static_cast<int>(record.TrameBuffer[0]), word(record, 2));
    }
}

}  // namespace qm03
