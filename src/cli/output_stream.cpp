#include "cli/output_stream.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace qm03cli {

LineOutput::LineOutput(int fd, WriteFunction write) : fd_(fd), write_(std::move(write)) {
    if (!write_) write_ = [](int f, const void* bytes, size_t size) { return ::write(f, bytes, size); };
}

LineOutput::Status LineOutput::writeLine(std::string_view line) {
    if (status_ != Status::Ok) return status_;
    std::string text(line);
    text += '\n';
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write_(fd_, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A descriptor left non-blocking by another program: wait until it takes more.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            ::usleep(1000);
            continue;
        }
        error_ = n < 0 ? errno : EIO;
        status_ = error_ == EPIPE ? Status::Closed : Status::Failed;
        return status_;
    }
    return status_;
}

std::string LineOutput::errorText() const { return std::strerror(error_); }

}  // namespace qm03cli
