/*
 * Drives the simulated converter's line behaviour. nextFrame builds the next data frame of the
 * type cycle from steady or moving telemetry, overlays any held fault bytes, and garbles the frame
 * when the switches say the line speed is wrong. receive runs incoming bytes through a
 * RequestParser, answers reads from the EEPROM image and applies writes. Counters record both
 * directions for statsLine.
 */
#include "converter.h"

#include "telemetry.h"

namespace qm03sim {

Converter::Converter(int protocolVersion, bool steady, EepromImage eeprom, std::uint32_t seed)
    : protocolVersion_(protocolVersion), steady_(steady), eeprom_(eeprom), rng_(seed) {}

Bytes Converter::nextFrame(double seconds, bool lineAt9600) {
    const int type = nextType_;
    // The type advances even while silent or garbled, so the cycle keeps its pace.
    nextType_ = (nextType_ + 1) % kDataFrameTypes;
    if (switches.silent) return {};
    Telemetry values = steady_ ? steadyTelemetry(protocolVersion_) : movingTelemetry(seconds, protocolVersion_);
    for (std::size_t i = 0; i < switches.faultBytes.size(); ++i) {
        // faultBytes[i] lands on DEF_DefautUC_i because those six fields are consecutive in Field.
        if (switches.faultBytes[i]) values[static_cast<std::size_t>(Field::DEF_DefautUC_0) + i] = *switches.faultBytes[i];
    }
    Bytes frame = encodeDataFrame(type, values, protocolVersion_);
    // A garbled frame keeps its length but is not counted in frames.
    if (!speaksSense(lineAt9600)) return garble(frame);
    ++counters_.frames;
    return frame;
}

Bytes Converter::receive(const std::uint8_t* data, std::size_t size, bool lineAt9600, bool& eepromChanged) {
    eepromChanged = false;
    // Counted before the speed check, so garbage received is included.
    counters_.bytesIn += size;
    if (!speaksSense(lineAt9600)) {
        // At the wrong speed nothing received makes sense; start afresh once it does.
        parser_.reset();
        return {};
    }
    Bytes answers;
    for (const Request& r : parser_.feed(data, size)) {
        if (r.kind == Request::Kind::Read) {
            ++counters_.reads;
            // A silent converter counts reads but sends nothing; writes below are still applied.
            if (switches.silent) continue;
            const Bytes answer = encodeSettingsResponse(r.address, eeprom_[r.address]);
            answers.insert(answers.end(), answer.begin(), answer.end());
        } else {
            ++counters_.writes;
            if (switches.ignoreWrites) continue;
            eeprom_[r.address] = r.value;
            eepromChanged = true;
        }
    }
    return answers;
}

Bytes Converter::junk() {
    if (switches.silent) return {};
    return junkBurst(rng_);
}

std::string Converter::statsLine() const {
    return "STATS reads=" + std::to_string(counters_.reads) + " writes=" + std::to_string(counters_.writes) +
           " frames=" + std::to_string(counters_.frames) + " bytes_in=" + std::to_string(counters_.bytesIn);
}

}  // namespace qm03sim
