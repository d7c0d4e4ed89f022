// Taking what a serial device holds without waiting: read after read until the device
// says "nothing more for now", the one answer that means it is still there. The read
// itself is passed in, so every answer a device can give is tested without one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm03 {

// One non-blocking read(2): its return value, and errno when that is negative.
struct ReadCall {
    long result = 0;
    int error = 0;
};
using DeviceRead = std::function<ReadCall(std::uint8_t* into, std::size_t room)>;

struct DrainResult {
    std::size_t bytes = 0;    // appended to the queue
    bool deviceGone = false;  // end of file or a failing read: unplugged or hung up
    int error = 0;            // errno of the failing read; 0 for end of file
};

// Appends what the device holds to `queue`, at most `limit` bytes, in reads of up to
// `chunk`. Stops at EAGAIN, after a short read (the device had no more) and at the limit;
// retries EINTR. End of file and any other error mean the device is gone; bytes read
// before that are kept.
DrainResult drainDevice(const DeviceRead& read, std::vector<std::uint8_t>& queue, std::size_t chunk = 4096,
                        std::size_t limit = 65536);

}  // namespace qm03
