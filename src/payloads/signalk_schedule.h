// When which Signal K delta goes. UDP may lose any datagram and the server may restart,
// so nothing is said only once: the whole notification state and the units go at start and
// every 10 s, and a cleared notification is repeated for 10 s. A silent converter's faults
// are not known to be gone, so they stay; only its values are withdrawn.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/converter_status.h"
#include "payloads/alerts.h"
#include "payloads/signalk.h"

namespace qm03 {

class SignalKSchedule {
public:
    static constexpr i64 repeatMs = 10000;

    explicit SignalKSchedule(SignalKOptions options = {}) : options_(options) {}

    // Once a second: the datagrams to send now, in order. `nowMs` is the steady clock's,
    // `timestamp` the wall time in ISO 8601 UTC for the deltas. Nothing until the serial
    // number is known: the paths are named after it.
    std::vector<std::string> tick(i64 nowMs, std::string_view timestamp, const ConverterStatus& status,
                                  const AlertState& alerts);
    // The same for a converter published under `device`'s name.
    std::vector<std::string> tick(i64 nowMs, std::string_view timestamp, const PublishedDevice& device,
                                  const ConverterStatus& status, const AlertState& alerts);

    // The goodbye: silent, every fault known on cleared, no values. Then a tick starts
    // again from the beginning.
    std::vector<std::string> stop(std::string_view timestamp);

private:
    struct Clear {
        std::string key;
        i64 sinceMs;
    };
    void clear(std::string key, i64 nowMs);
    void forget(std::string_view key);

    SignalKOptions options_;
    std::optional<PublishedDevice> device_;  // set by the first tick that knows it
    i64 lastFullMs_ = 0;
    LinkState link_ = LinkState::Waiting;
    std::vector<ActiveBit> known_;  // the faults last known on, kept while silent
    std::vector<Clear> clears_;     // repeated until repeatMs after they happened
};

}  // namespace qm03
