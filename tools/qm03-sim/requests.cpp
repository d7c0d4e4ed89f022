/*
 * Splits the raw byte stream into read and write requests. feed appends bytes to pending_ and
 * calls examine at a moving offset. Each call reports a full request with its length, too few
 * bytes, or a byte that cannot start a request. A full request is consumed whole, and a bad byte
 * is skipped by one. Everything before the offset is then erased, so a partial frame waits for the
 * next feed.
 */
#include "requests.h"

#include "frames.h"

namespace qm03sim {

RequestParser::Head RequestParser::examine(std::size_t from, std::optional<Request>& out,
                                           std::size_t& length) const {
    const std::size_t available = pending_.size() - from;
    if (available < 2) return Head::Incomplete;
    const std::uint8_t* p = pending_.data() + from;
    const std::uint8_t n = p[1];
    // The second byte is the count of value bytes, and only 0 (read) or 2 (write) is accepted.
    if (n != 0 && n != 2) return Head::Invalid;
    // For example, n = 2 gives 6 bytes: address, 2, high, low, LF, CR.
    length = n + 4U;
    // Decided only once the whole length is in: a write may carry LF CR as its value bytes.
    if (available < length) return Head::Incomplete;
    if (p[length - 2] != kLf || p[length - 1] != kCr) return Head::Invalid;
    if (n == 0) {
        out = Request{Request::Kind::Read, p[0], 0};
    } else {
        // The value is big-endian: high 0x12 and low 0x34 give 0x1234.
        out = Request{Request::Kind::Write, p[0], static_cast<std::uint16_t>((p[2] << 8) | p[3])};
    }
    return Head::Complete;
}

std::vector<Request> RequestParser::feed(const std::uint8_t* data, std::size_t size) {
    std::vector<Request> done;
    pending_.insert(pending_.end(), data, data + size);
    std::size_t from = 0;
    for (;;) {
        std::optional<Request> request;
        std::size_t length = 0;
        const Head head = examine(from, request, length);
        if (head == Head::Incomplete) break;
        if (head == Head::Invalid) {
            // Retrying at the next byte finds a frame that begins inside leftover garbage.
            ++from;
            continue;
        }
        done.push_back(*request);
        from += length;
    }
    // Bytes from `from` on stay pending. They are an unfinished frame or fewer than two bytes.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(from));
    return done;
}

}  // namespace qm03sim
