// Signal K delta messages for the converter, sent by UDP to the boat's server. Its two
// outputs are two chargers, <skid>out1 and <skid>out2; the panel feeds a solar entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/converter_status.h"
#include "publish/alerts.h"

namespace qm03 {

struct SignalKOptions {
    // Also the outputs' voltages as the batteries' own, for boats with no battery monitor.
    bool batteries = false;
};

// Every value path, in delta order, for a Signal K id (placeholders allowed).
std::vector<std::string> signalKValuePaths(std::string_view signalKId, const SignalKOptions& options);

// notifications.electrical.chargers.<skid>.<key>: a fault's signalKFaultKey, or "silent".
std::string signalKNotificationPath(std::string_view signalKId, std::string_view key);
inline constexpr std::string_view signalKSilentKey = "silent";

// One delta: while live, the quantities that have a value (a quantity without one is left
// out); then the notifications that changed from `previous` to `current`: a fault that came
// on (alarm: visual and sound; warning: visual), one that went (null), and "silent" while
// the telemetry is lost. An empty `previous` announces every fault again, for a receiver
// that may have lost a datagram. Nothing when there is nothing to send.
std::optional<std::string> signalKDelta(i64 serialNumber, const ConverterStatus& status, const AlertState& previous,
                                        const AlertState& current, const SignalKOptions& options = {});

}  // namespace qm03
