// Request frames to the converter and the record-wide operations of the link.
#pragma once

#include "link/record.h"

namespace qm03 {

// Puts a read request (address, 0, 0x0A, 0x0D) in the transmit slot and marks it pending.
void lectureEEPROM(ConverterRecord& record, i64 address);

// Puts a write request (address, 2, high byte, low byte, 0x0A, 0x0D) in the transmit
// slot and marks it pending; only the value's low 16 bits go out.
void ecritureEEPROM(ConverterRecord& record, i64 address, i64 value);

bool check_emissionRequest(const ConverterRecord& record);

// Puts the no-data marker -1 into every telemetry field.
void stopDataConverter(ConverterRecord& record);

}  // namespace qm03
