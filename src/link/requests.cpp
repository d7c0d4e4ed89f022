#include "link/requests.h"

#include "link/frame_layouts.h"

namespace qm03 {

void lectureEEPROM(ConverterRecord& record, i64 address) {
    auto& frame = record.TrameBufferEmission;
    frame[0] = address;
    frame[1] = 0;
    frame[2] = 10;
    frame[3] = 13;
    record.TrameBufferEmissionSize = 4;
    record.emissionRequest = true;
}

void ecritureEEPROM(ConverterRecord& record, i64 address, i64 value) {
    auto& frame = record.TrameBufferEmission;
    frame[0] = address;
    frame[1] = 2;
    frame[2] = (value >> 8) & 255;
    frame[3] = value & 255;
    frame[4] = 10;
    frame[5] = 13;
    record.TrameBufferEmissionSize = 6;
    record.emissionRequest = true;
}

bool check_emissionRequest(const ConverterRecord& record) { return record.emissionRequest; }

void stopDataConverter(ConverterRecord& record) {
    for (const FieldRef& field : telemetryFields()) field.write(record, -1);
}

}  // namespace qm03
