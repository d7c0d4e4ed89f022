// The simulated converter without its port: what it streams, how it answers requests, and its failure switches.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "eeprom.h"
#include "frames.h"
#include "requests.h"

namespace qm03sim {

struct Switches {
    bool silent = false;     // no output at all
    bool only9600 = false;   // speaks sense only while the line is set to 9600 baud
    bool garbage = false;    // never speaks sense, whatever the line's speed
    bool ignoreWrites = false;  // counts write requests but keeps the EEPROM as it is
    // DEF_DefautUC[i] held at this value whatever the telemetry says, to raise or clear a fault.
    std::array<std::optional<std::uint8_t>, 6> faultBytes{};
};

struct Counters {
    std::uint64_t reads = 0;     // read requests received
    std::uint64_t writes = 0;    // write requests received and applied
    std::uint64_t frames = 0;    // data frames sent (garbled ones not counted)
    std::uint64_t bytesIn = 0;   // every byte received, garbage included
};

class Converter {
public:
    Converter(int protocolVersion, bool steady, EepromImage eeprom, std::uint32_t seed = 1);

    // The next data frame of the cycle of types 0 to 8 as it goes on the line; empty while silent.
    // `lineAt9600` tells whether the port is set to 9600 baud.
    Bytes nextFrame(double seconds, bool lineAt9600);

    // Takes bytes from the line and returns the answers to send after the current frame.
    // Writes are applied even while silent; `eepromChanged` tells the caller to save.
    Bytes receive(const std::uint8_t* data, std::size_t size, bool lineAt9600, bool& eepromChanged);

    // One burst of junk for the line; empty while silent.
    Bytes junk();

    std::string statsLine() const;

    Switches switches;
    const Counters& counters() const { return counters_; }
    const EepromImage& eeprom() const { return eeprom_; }
    // Changes a word as the converter's own keypad or a service tool would, behind
    // the program's back.
    void setEepromWord(std::uint8_t address, std::uint16_t value) { eeprom_[address] = value; }

private:
    bool speaksSense(bool lineAt9600) const { return !switches.garbage && (!switches.only9600 || lineAt9600); }

    int protocolVersion_;
    bool steady_;
    EepromImage eeprom_;
    RequestParser parser_;
    Counters counters_;
    int nextType_ = 0;
    std::mt19937 rng_;
};

}  // namespace qm03sim
