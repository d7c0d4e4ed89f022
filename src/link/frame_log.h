// The frame log: entry texts for received frames, sent requests and discarded
// bytes, and the log text itself, newest entry first.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm03 {

// The log's text, newest entry first, trimmed to its first 3000 characters after every
// entry whatever its kind, so that junk on the line cannot grow it without bound.
class FrameLog {
public:
    static constexpr std::size_t kept = 3000;

    void putAtTop(std::string_view entry);
    const std::string& text() const { return text_; }
    void setText(std::string text);
    // Goes up with every change, so a view can tell whether it has the latest text.
    std::uint64_t revision() const { return revision_; }

private:
    std::string text_;
    std::uint64_t revision_ = 0;
};

// "006  008  ...  013  __000 ms\n": each byte as three digits and two blanks, then the
// milliseconds since the last data frame.
std::string receivedFrameEntry(std::span<const std::int64_t> frame, double millisecondsSinceLastData);

// " sending  : 029  000  010  013  \n"
std::string sentFrameEntry(std::span<const std::int64_t> frame);

// " junk1:<hex>\nposition :<position>\n"; the position is the terminator's 1-based
// position less one (-1 when there was none).
std::string discardedBytesEntry(std::span<const std::uint8_t> bytes, long position);

}  // namespace qm03
