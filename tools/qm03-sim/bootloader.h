// The converter's serial bootloader: the ATmega2560 side of the STK500 version 2 protocol that
// avrdude's "wiring" programmer speaks. A message is 0x1B, a sequence number, a two-byte length
// (high byte first), the token 0x0E, the body, and the XOR of all bytes before it; the answer
// repeats the sequence number. The flash image it receives is kept for the caller to write out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frames.h"

namespace qm03sim {

inline constexpr std::uint8_t kStkMessageStart = 0x1B;
inline constexpr std::uint8_t kStkToken = 0x0E;
inline constexpr std::size_t kFlashBytes = 256 * 1024;  // ATmega2560
inline constexpr std::size_t kBootEepromBytes = 4096;
inline constexpr std::uint8_t kAtmega2560Signature[3] = {0x1E, 0x98, 0x01};

// Frames a message body as the bootloader sends it (also what avrdude sends).
Bytes stkMessage(std::uint8_t sequence, const Bytes& body);

// Finds whole, well-formed STK500v2 messages in a byte stream; anything else is skipped. A message
// whose checksum does not match is dropped, as the bootloader drops it.
class StkMessageParser {
public:
    struct Message {
        std::uint8_t sequence;
        Bytes body;
    };
    // Appends `data` and returns every message completed by it, in order.
    std::vector<Message> feed(const std::uint8_t* data, std::size_t size);
    void reset();

private:
    enum class State { Start, Sequence, Size1, Size2, Token, Body, Checksum };
    State state_ = State::Start;
    std::uint8_t sequence_ = 0;
    std::size_t size_ = 0;
    std::uint8_t checksum_ = 0;
    Bytes body_;
};

struct BootloaderCounters {
    std::uint64_t messages = 0;      // well-formed messages answered
    std::uint64_t pagesWritten = 0;  // program-flash commands carried out
    std::uint64_t bytesWritten = 0;  // flash bytes received
    std::uint64_t sessions = 0;      // times programming mode was left (one per avrdude run)
};

class Bootloader {
public:
    Bootloader();

    // Takes bytes from the line and returns the answers. `left` turns true when a message
    // asked to leave programming mode (the bootloader then starts the application).
    Bytes receive(const std::uint8_t* data, std::size_t size, bool& left);
    // Answer to one message body (command byte first), and what it did to the image.
    Bytes answer(const Bytes& body, bool& left);

    // Forgets a half-received message (the bootloader is entered afresh).
    void restart();

    const Bytes& flash() const { return flash_; }
    const BootloaderCounters& counters() const { return counters_; }

private:
    StkMessageParser parser_;
    Bytes flash_;
    Bytes eeprom_;
    std::uint32_t address_ = 0;  // byte address of the next flash or EEPROM access
    BootloaderCounters counters_;
};

}  // namespace qm03sim
