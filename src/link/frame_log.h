// The frame log: entry texts for received frames, sent requests and discarded
// bytes, and the log text itself, newest entry first.
#pragma once

#include <cstdint>
#include <optional>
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

    // Where the log stood, for a view that copied its text then.
    struct Mark {
        std::uint64_t sets = 0;   // setText() calls so far
        std::uint64_t added = 0;  // characters put at the top so far, counted before trimming
    };
    Mark mark() const { return {sets_, added_}; }
    // What was put at the top since `then`: a copy of the text then becomes the text now by
    // inserting this at its top and cutting it to text().size(). nullopt when the whole
    // text is new (it was set, or more than all of it was put at the top).
    std::optional<std::string_view> addedSince(Mark then) const;

private:
    std::string text_;
    std::uint64_t revision_ = 0;
    std::uint64_t sets_ = 0;
    std::uint64_t added_ = 0;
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
