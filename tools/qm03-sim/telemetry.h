// The values the simulated converter reports: constant ones for tests, or ones that move like a boat's.
#pragma once

#include "fields.h"

namespace qm03sim {

// The documented constant values; version 1 gets a bus voltage that fits 16 bits.
Telemetry steadyTelemetry(int protocolVersion);

// Plausible values at `seconds` after start. In version 2 the bus, panel and set-point voltages
// cross 65535 mV at times; in version 1 they stay within 16 bits. Fault and information bits come and go.
Telemetry movingTelemetry(double seconds, int protocolVersion);

}  // namespace qm03sim
