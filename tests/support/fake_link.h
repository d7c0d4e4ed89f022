// Test doubles for the link: a port backed by a byte deque that records what was
// sent and reopened, and can be told to fail its reopen as a vanished device does.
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
    void send(const std::vector<std::uint8_t>& bytes) override { written.push_back(bytes); }
    int baudRate() const override { return baud; }
    bool reopenAt(int rate) override {
        baud = rate;
        ++reopenCount;
        return !reopenFails;  // the bytes stay: only the result can stop the link
    }

    std::deque<std::uint8_t> queue;
    std::vector<std::vector<std::uint8_t>> written;
    int baud = 57600;
    int reopenCount = 0;
    bool reopenFails = false;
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
