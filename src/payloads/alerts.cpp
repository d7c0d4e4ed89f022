/*
 * Turns each second's converter status into the alert state and what changed since the previous
 * call. update() builds the next state, compares it with the stored one through linkEvent() and
 * missingFrom(), and keeps it for the next call.
 */
#include "payloads/alerts.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace qm03 {

namespace {

// Those of `bits` whose name `others` lacks.
std::vector<ActiveBit> missingFrom(const std::vector<ActiveBit>& bits, const std::vector<ActiveBit>& others) {
    // Matched by name only, so a bit whose severity changed is not new.
    std::vector<ActiveBit> missing;
    for (const ActiveBit& bit : bits) {
        const bool found =
            std::ranges::any_of(others, [&bit](const ActiveBit& other) { return other.name == bit.name; });
        if (!found) missing.push_back(bit);
    }
    return missing;
}

LinkEvent linkEvent(LinkState before, LinkState after) {
    if (before == after) return LinkEvent::None;
    if (after == LinkState::Silent) return LinkEvent::FellSilent;
    // Waiting to Live is FirstData and Silent to Live is CameBack.
    return before == LinkState::Waiting ? LinkEvent::FirstData : LinkEvent::CameBack;
}

}  // namespace

AlertChanges AlertTracker::update(const ConverterStatus& status, bool linkAlive) {
    AlertState next;
    if (linkAlive && status.telemetryLive) {
        next.link = LinkState::Live;
        std::ranges::copy_if(status.bits, std::back_inserter(next.faults),
                             [](const ActiveBit& bit) { return bit.severity != BitSeverity::State; });
    } else {
        // Once Live or Silent, never Waiting again; without live data no fault is known.
        next.link = state_.link == LinkState::Waiting ? LinkState::Waiting : LinkState::Silent;
    }

    AlertChanges changes;
    changes.link = linkEvent(state_.link, next.link);
    changes.onsets = missingFrom(next.faults, state_.faults);
    // Only a live second can clear, so faults on before a silence come again as onsets once data
    // returns.
    if (next.link == LinkState::Live) changes.clears = missingFrom(state_.faults, next.faults);
    state_ = std::move(next);
    return changes;
}

}  // namespace qm03
