#include "link/frame_log.h"

#include <cmath>

#include "common/text.h"

namespace qm03 {

void FrameLog::putAtTop(std::string_view entry) {
    text_.insert(0, entry);
    if (text_.size() > kept) text_.resize(kept);
    ++revision_;
    added_ += entry.size();
}

void FrameLog::setText(std::string text) {
    text_ = std::move(text);
    ++revision_;
    ++sets_;
}

std::optional<std::string_view> FrameLog::addedSince(Mark then) const {
    if (then.sets != sets_ || then.added > added_) return std::nullopt;
    const std::uint64_t count = added_ - then.added;
    if (count >= text_.size() && count > 0) return std::nullopt;
    return std::string_view(text_).substr(0, static_cast<std::size_t>(count));
}

namespace {

void appendBytes(std::string& text, std::span<const std::int64_t> frame) {
    for (std::int64_t byte : frame) {
        // What formatMask gives for "000", without its general machinery: this runs for
        // every byte of every frame while the log is on screen.
        if (byte >= 0 && byte <= 999) {
            const char digits[] = {static_cast<char>('0' + byte / 100), static_cast<char>('0' + byte / 10 % 10),
                                   static_cast<char>('0' + byte % 10), ' ', ' '};
            text.append(digits, sizeof digits);
            continue;
        }
        text += formatMask(static_cast<double>(byte), "000");
        text += "  ";
    }
}

// What formatMask gives for "000" when that is three digits, the usual case, again
// without its general machinery. A double's fraction is exact, so comparing it with
// one half rounds half up as formatMask's shortest decimal form does.
void appendMilliseconds(std::string& text, double milliseconds) {
    if (milliseconds >= 0 && milliseconds < 999.5) {
        const double whole = std::floor(milliseconds);
        const int rounded = static_cast<int>(whole) + (milliseconds - whole >= 0.5 ? 1 : 0);
        const char digits[] = {static_cast<char>('0' + rounded / 100), static_cast<char>('0' + rounded / 10 % 10),
                               static_cast<char>('0' + rounded % 10)};
        text.append(digits, sizeof digits);
        return;
    }
    text += formatMask(milliseconds, "000");
}

}  // namespace

std::string receivedFrameEntry(std::span<const std::int64_t> frame, double millisecondsSinceLastData) {
    std::string text;
    text.reserve(frame.size() * 5 + 16);
    appendBytes(text, frame);
    text += "__";
    appendMilliseconds(text, millisecondsSinceLastData);
    text += " ms\n";
    return text;
}

std::string sentFrameEntry(std::span<const std::int64_t> frame) {
    std::string text = " sending  : ";
    appendBytes(text, frame);
    text += '\n';
    return text;
}

std::string discardedBytesEntry(std::span<const std::uint8_t> bytes, long position) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = " junk1:";
    text.reserve(bytes.size() * 2 + 32);
    for (std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    text += "\nposition :";
    text += std::to_string(position);
    text += '\n';
    return text;
}

}  // namespace qm03
