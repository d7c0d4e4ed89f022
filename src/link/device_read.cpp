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

WriteResult writePending(const DeviceWrite& write, std::vector<std::uint8_t>& pending) {
    WriteResult written;
    std::size_t done = 0;
    while (done < pending.size()) {
        const WriteCall call = write(pending.data() + done, pending.size() - done);
        if (call.result > 0) {
            done += std::min(static_cast<std::size_t>(call.result), pending.size() - done);
            continue;
        }
        if (call.result < 0 && call.error == EINTR) continue;
        if (call.result < 0 && call.error != EAGAIN && call.error != EWOULDBLOCK) {
            written.deviceGone = true;
            written.error = call.error;
        }
        break;
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(done));
    written.bytes = done;
    return written;
}

}  // namespace qm03
