// A line written to stdout or stderr, and whether it arrived: a full disk or a closed
// pipe must end a command, not be ignored.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace qm03cli {

class LineOutput {
public:
    enum class Status {
        Ok,
        Closed,  // the reader has gone (a closed pipe): end quietly
        Failed,  // anything else: end with a message naming error()
    };
    using WriteFunction = std::function<ssize_t(int fd, const void* bytes, size_t size)>;

    // `write` is write(2) unless a test passes another.
    explicit LineOutput(int fd, WriteFunction write = {});

    // Writes `line` and a line end, all of it, retrying after an interruption or a short
    // write. Once it has failed, nothing more is written.
    Status writeLine(std::string_view line);
    Status status() const { return status_; }
    // The failure, as the system words it ("No space left on device").
    std::string errorText() const;

private:
    int fd_;
    WriteFunction write_;
    Status status_ = Status::Ok;
    int error_ = 0;
};

}  // namespace qm03cli
