// What the serial port's two back-ends share: the receive queue is the same for both.
#include "engine/serial_port_link.h"

#include <algorithm>
#include <cstddef>

namespace qm03engine {

std::vector<std::uint8_t> SerialPortLink::take(std::size_t count) {
    const auto end = queue_.begin() + static_cast<std::ptrdiff_t>(std::min(count, queue_.size()));
    std::vector<std::uint8_t> taken(queue_.begin(), end);
    queue_.erase(queue_.begin(), end);
    return taken;
}

}  // namespace qm03engine
