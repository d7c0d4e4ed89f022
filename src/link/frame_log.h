// The frame log: entry texts for received frames, sent requests and discarded
// bytes, and the log text itself, newest entry first.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm03 {

// Where the link puts its entries.
class FrameLog {
public:
    virtual ~FrameLog() = default;
    // Puts an entry at the top, no trimming (sent frames, discarded bytes).
    virtual void putAtTop(std::string_view entry) = 0;
    // Puts a received-frame entry at the top, then keeps only the newest part.
    virtual void putReceivedAtTop(std::string_view entry) = 0;
};

// The log's text, newest first; received-frame entries trim it to its first 3000 characters.
class FrameLogText : public FrameLog {
public:
    static constexpr std::size_t kept = 3000;

    void putAtTop(std::string_view entry) override { text_.insert(0, entry); }
    void putReceivedAtTop(std::string_view entry) override;
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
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
