// The program's time source: a monotonic microsecond clock. Passed in wherever a
// rule depends on time, so tests can drive it without sleeping.
#pragma once

#include <cstdint>

namespace qm03 {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t microseconds() const = 0;
    // Integer milliseconds: microseconds divided by 1000, truncated.
    std::int64_t milliseconds() const { return microseconds() / 1000; }
};

// The machine's steady clock.
class SteadyClock : public Clock {
public:
    std::int64_t microseconds() const override;
};

// A clock that moves only when told to.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::int64_t startMicroseconds = 0) : now_(startMicroseconds) {}
    std::int64_t microseconds() const override { return now_; }
    void setMilliseconds(std::int64_t ms) { now_ = ms * 1000; }
    void advanceMilliseconds(std::int64_t ms) { now_ += ms * 1000; }
    void setMicroseconds(std::int64_t us) { now_ = us; }

private:
    std::int64_t now_;
};

}  // namespace qm03
