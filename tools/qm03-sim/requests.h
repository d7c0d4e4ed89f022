// Reader of the tool's request frames from the raw byte stream, resynchronising on anything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qm03sim {

struct Request {
    enum class Kind { Read, Write };
    Kind kind;
    std::uint8_t address;
    std::uint16_t value;  // writes only

    bool operator==(const Request&) const = default;
};

// Read request: address, 0, LF, CR. Write request: address, 2, high, low, LF, CR.
// Bytes that cannot start a request are dropped one at a time until one does.
class RequestParser {
public:
    // Appends `data` and returns every request completed by it, in order.
    std::vector<Request> feed(const std::uint8_t* data, std::size_t size);
    std::vector<Request> feed(const std::vector<std::uint8_t>& data) { return feed(data.data(), data.size()); }

    void reset() { pending_.clear(); }
    std::size_t pendingBytes() const { return pending_.size(); }

private:
    enum class Head { Incomplete, Invalid, Complete };
    Head examine(std::size_t from, std::optional<Request>& out, std::size_t& length) const;

    std::vector<std::uint8_t> pending_;
};

}  // namespace qm03sim
