#include "common/clock.h"

#include <chrono>

namespace qm03 {

std::int64_t SteadyClock::microseconds() const {
    using namespace std::chrono;
    return duration_cast<std::chrono::microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace qm03
