// What changed since the last second, for everything that tells the crew: MQTT
// availability, Signal K notifications and the desktop's alerts all follow one tracker.
#pragma once

#include <vector>

#include "display/converter_status.h"

namespace qm03 {

enum class LinkState {
    Waiting,  // no live telemetry yet since the tracker started
    Live,
    Silent,  // was live, then the telemetry stopped
};

enum class LinkEvent { None, FirstData, FellSilent, CameBack };

// What is known to be on now. Faults are the Alarm and Warning bits, in indicatorBits()
// order; while not live nothing is known, so there are none.
struct AlertState {
    LinkState link = LinkState::Waiting;
    std::vector<ActiveBit> faults;
    friend bool operator==(const AlertState&, const AlertState&) = default;
};

struct AlertChanges {
    LinkEvent link = LinkEvent::None;
    std::vector<ActiveBit> onsets;  // came on; after a silence the faults still on come again
    std::vector<ActiveBit> clears;  // went off while live; falling silent clears nothing
    friend bool operator==(const AlertChanges&, const AlertChanges&) = default;
};

class AlertTracker {
public:
    // Once a second. `linkAlive`: the port is open and data frames arrive; the caller
    // knows, as a fresh record holds zeros rather than the no-data marker.
    AlertChanges update(const ConverterStatus& status, bool linkAlive);

    const AlertState& state() const { return state_; }

private:
    AlertState state_;
};

}  // namespace qm03
