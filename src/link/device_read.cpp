#include "link/device_read.h"

#include <algorithm>
#include <cerrno>

namespace qm03 {

DrainResult drainDevice(const DeviceRead& read, std::vector<std::uint8_t>& queue, std::size_t chunk,
                        std::size_t limit) {
    DrainResult drained;
    while (drained.bytes < limit) {
        const std::size_t room = std::min(chunk, limit - drained.bytes);
        const std::size_t start = queue.size();
        queue.resize(start + room);
        const ReadCall call = read(queue.data() + start, room);
        const std::size_t got = call.result > 0 ? std::min(static_cast<std::size_t>(call.result), room) : 0;
        queue.resize(start + got);
        drained.bytes += got;
        if (call.result > 0) {
            if (got < room) break;
            continue;
        }
        if (call.result < 0 && call.error == EINTR) continue;
        if (call.result < 0 && (call.error == EAGAIN || call.error == EWOULDBLOCK)) break;
        drained.deviceGone = true;
        drained.error = call.result < 0 ? call.error : 0;
        break;
    }
    return drained;
}

}  // namespace qm03
