// The pieces of the Signal K deltas sent by UDP to the boat's server: the converter's two
// outputs are two chargers, <skid>out1 and <skid>out2; the panel feeds a solar entry.
// SignalKSchedule decides which pieces go when.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "display/converter_status.h"
#include "payloads/names.h"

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

// The charger's stage from its info lamps, as one of Signal K's chargingMode values.
std::string_view signalKChargingMode(const std::vector<ActiveBit>& bits);

// "QM-03-0042: OUTPUT DIODE FAULT": the converter, then the lamp's text, where the
// French "DEFAULT" (défaut) reads as the crew would say it.
std::string signalKMessage(const PublishedDevice& device, std::string_view lampText);

// Path-value entries, each JSON text. Values while live: those that have one.
std::vector<std::string> signalKValueEntries(const PublishedDevice& device, const ConverterStatus& status,
                                             const SignalKOptions& options);
// Every value path with null: Signal K's "no value".
std::vector<std::string> signalKValueNulls(const PublishedDevice& device, const SignalKOptions& options);
// A fault's notification: alarm (visual and sound) or warning (visual).
std::string signalKFaultEntry(const PublishedDevice& device, const ActiveBit& fault);
// The converter is silent; `stopped`: nobody watches it any more.
std::string signalKSilentEntry(const PublishedDevice& device, bool stopped);
// null at a notification key: the notification is cleared.
std::string signalKClearEntry(const PublishedDevice& device, std::string_view key);

// Units and a display name for the paths Signal K does not define (each output's power).
std::vector<std::string> signalKMetaEntries(const PublishedDevice& device);

// One delta for vessels.self from the converter's own source, "qm03.<digits>" on the
// server (signalKSourceId). `member`: "values" or "meta".
std::string signalKDelta(const PublishedDevice& device, std::string_view timestamp, std::string_view member,
                         const std::vector<std::string>& entries);

}  // namespace qm03
