// Taking what a serial device holds without waiting: read after read until the device
// says "nothing more for now", the one answer that means it is still there; and handing
// it what it takes now, keeping the rest for later. The read and the write themselves
// are passed in, so every answer a device can give is tested without one.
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

// One non-blocking write(2): its return value, and errno when that is negative.
struct WriteCall {
    long result = 0;
    int error = 0;
};
using DeviceWrite = std::function<WriteCall(const std::uint8_t* from, std::size_t count)>;

struct WriteResult {
    std::size_t bytes = 0;    // taken from the front of `pending`
    bool deviceGone = false;  // a failing write: what is left can never go out
    int error = 0;
};

// Writes from the front of `pending` what the device takes now and removes it from
// there. Stops at EAGAIN or a write that takes nothing, with the rest left for when the
// device is writable again; retries EINTR. Any other error means the device is gone.
WriteResult writePending(const DeviceWrite& write, std::vector<std::uint8_t>& pending);

}  // namespace qm03
