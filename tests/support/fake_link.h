// Test doubles for the link: a port backed by a byte deque that records what was
// written and reopened.
#pragma once

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "link/link_step.h"

namespace qm03::test {

class FakePort : public SerialLink {
public:
    void feed(std::initializer_list<int> bytes) {
        for (int b : bytes) queue.push_back(static_cast<std::uint8_t>(b));
    }
    void feed(const std::vector<std::uint8_t>& bytes) { queue.insert(queue.end(), bytes.begin(), bytes.end()); }

    std::size_t bytesAvailable() const override { return queue.size(); }
    std::vector<std::uint8_t> peekAll() const override { return {queue.begin(), queue.end()}; }
    std::vector<std::uint8_t> take(std::size_t count) override {
        const auto n = std::min(count, queue.size());
        std::vector<std::uint8_t> out(queue.begin(), queue.begin() + static_cast<long>(n));
        queue.erase(queue.begin(), queue.begin() + static_cast<long>(n));
        return out;
    }
    void writeAndDrain(const std::vector<std::uint8_t>& bytes) override { written.push_back(bytes); }
    int baudRate() const override { return baud; }
    void reopenAt(int rate) override {
        baud = rate;
        ++reopenCount;
    }

    std::deque<std::uint8_t> queue;
    std::vector<std::vector<std::uint8_t>> written;
    int baud = 57600;
    int reopenCount = 0;
};

// A port, clock and log wired into one LinkContext.
struct LinkFixture {
    FakePort port;
    ManualClock clock;
    FrameLog log;
    LinkContext link{port, clock, log};
    ConverterRecord record;

    LinkStepResult step() { return Update_RS232_State_Machine(record, link); }
};

}  // namespace qm03::test
