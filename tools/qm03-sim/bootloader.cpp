/*
 * Simulates the ATmega2560 side of STK500v2. StkMessageParser turns a byte stream into checked
 * messages, and Bootloader::receive passes each body to answer and frames every reply with
 * stkMessage under the request's sequence number. answer keeps a byte address that load-address
 * sets and each program or read advances, plus flash and EEPROM images that program commands copy
 * into and read commands copy out of. Fuse, lock, signature and calibration reads come from fixed
 * values through ispRead, while fuse and lock writes are acknowledged and change nothing. Leaving
 * programming mode is reported through the `left` flag so the caller can end the session.
 */
#include "bootloader.h"

#include <algorithm>

namespace qm03sim {

namespace {

// Commands (Atmel's AVR068 application note).
constexpr std::uint8_t kSignOn = 0x01;
// Command bytes this bootloader handles; any other command byte is answered with kStatusUnknown.
constexpr std::uint8_t kSetParameter = 0x02;
constexpr std::uint8_t kGetParameter = 0x03;
constexpr std::uint8_t kLoadAddress = 0x06;
constexpr std::uint8_t kEnterProgmode = 0x10;
constexpr std::uint8_t kLeaveProgmode = 0x11;
constexpr std::uint8_t kChipErase = 0x12;
constexpr std::uint8_t kProgramFlash = 0x13;
constexpr std::uint8_t kReadFlash = 0x14;
constexpr std::uint8_t kProgramEeprom = 0x15;
constexpr std::uint8_t kReadEeprom = 0x16;
constexpr std::uint8_t kProgramFuse = 0x17;
constexpr std::uint8_t kReadFuse = 0x18;
constexpr std::uint8_t kProgramLock = 0x19;
constexpr std::uint8_t kReadLock = 0x1A;
constexpr std::uint8_t kReadSignature = 0x1B;
constexpr std::uint8_t kReadOscCal = 0x1C;
constexpr std::uint8_t kSpiMulti = 0x1D;

// Second byte of every reply; kStatusOk also closes the read replies.
constexpr std::uint8_t kStatusOk = 0x00;
constexpr std::uint8_t kStatusFailed = 0xC0;
constexpr std::uint8_t kStatusUnknown = 0xC9;

// Parameters the bootloader knows; every other one reads 0.
constexpr std::uint8_t kParamHwVersion = 0x90;
// The values reported for these three are set in answer's GetParameter case.
constexpr std::uint8_t kParamSwMajor = 0x91;
constexpr std::uint8_t kParamSwMinor = 0x92;

// Fuses and lock bits of a converter as it leaves the factory.
constexpr std::uint8_t kLowFuse = 0xFF;
// Reported by ispRead; the program-fuse and program-lock commands leave them as they are.
constexpr std::uint8_t kHighFuse = 0xD8;
constexpr std::uint8_t kExtendedFuse = 0xFD;
constexpr std::uint8_t kLockBits = 0xCF;

// sizeOf reads the data count from body[1] and body[2], and the program commands' data bytes start
// at this offset.
constexpr std::size_t kProgramDataOffset = 10;  // command, size (2), mode, delay, 3 ISP bytes, 2 poll values

// The answer to an ISP read instruction (signature, fuse, lock or calibration), by its opcode bytes.
std::uint8_t ispRead(std::uint8_t op0, std::uint8_t op1, std::uint8_t op2) {
    // Opcode 0x30 selects signature byte op2, and reads 0 past the third. 0x50 and 0x58 choose
    // between two values by whether op1 is 0x08. Any other opcode reads 0.
    if (op0 == 0x30) return op2 < 3 ? kAtmega2560Signature[op2] : 0;
    if (op0 == 0x50) return op1 == 0x08 ? kExtendedFuse : kLowFuse;
    if (op0 == 0x58) return op1 == 0x08 ? kHighFuse : kLockBits;
    if (op0 == 0x38) return 0x9A;  // oscillator calibration byte
    return 0;
}

// Example: a body starting 14 01 00 asks for 0x0100 = 256 bytes. A body shorter than three bytes
// counts as 0 bytes.
std::size_t sizeOf(const Bytes& body) { return body.size() >= 3 ? (std::size_t{body[1]} << 8) | body[2] : 0; }

}  // namespace

// The header, then the body, then the XOR of every preceding byte. For sequence 5 and body {0x01}:
// 1B 05 00 01 0E 01, whose XOR is 0x10, so the reply is seven bytes.
Bytes stkMessage(std::uint8_t sequence, const Bytes& body) {
    Bytes out{kStkMessageStart, sequence, static_cast<std::uint8_t>(body.size() >> 8),
              static_cast<std::uint8_t>(body.size() & 0xFF), kStkToken};
    out.insert(out.end(), body.begin(), body.end());
    std::uint8_t checksum = 0;
    for (std::uint8_t b : out) checksum ^= b;
    out.push_back(checksum);
    return out;
}

// Back to hunting for a start byte, with any partly collected body discarded; sequence, size and
// checksum are reassigned as the next message is read.
void StkMessageParser::reset() {
    state_ = State::Start;
    body_.clear();
}

// The state persists between calls, so a message may be split over any number of feeds. checksum_
// starts as the start byte and XORs in each later byte through the last body byte. The checksum
// byte itself is compared, not folded in.
std::vector<StkMessageParser::Message> StkMessageParser::feed(const std::uint8_t* data, std::size_t size) {
    std::vector<Message> done;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t c = data[i];
        switch (state_) {
            case State::Start:
                // Bytes before a start byte are skipped, and `continue` keeps them out of
                // checksum_.
                if (c == kStkMessageStart) {
                    checksum_ = c;
                    state_ = State::Sequence;
                }
                continue;
            case State::Sequence:
                sequence_ = c;
                state_ = State::Size1;
                break;
            case State::Size1:
                size_ = std::size_t{c} << 8;
                state_ = State::Size2;
                break;
            case State::Size2:
                // A size of 0 or above 512 sends the parser back to Start, so the bytes that
                // follow are searched for a new start byte.
                size_ |= c;
                // A body is at least the command byte; the protocol's buffer holds 275 bytes.
                state_ = (size_ == 0 || size_ > 512) ? State::Start : State::Token;
                break;
            case State::Token:
                // A wrong token drops the message. body_ is cleared either way, so the Body state
                // always starts empty.
                state_ = c == kStkToken ? State::Body : State::Start;
                body_.clear();
                break;
            case State::Body:
                body_.push_back(c);
                // Exact equality is enough because size_ is at least 1 and body_ began empty.
                if (body_.size() == size_) state_ = State::Checksum;
                break;
            case State::Checksum:
                // A mismatched checksum drops the message silently; the parser restarts in either
                // case.
                if (c == checksum_) done.push_back({sequence_, body_});
                reset();
                continue;
        }
        // Reached by every byte from the sequence number through the last body byte.
        checksum_ ^= c;
    }
    return done;
}

// Both images start at 0xFF, the value ChipErase fills flash with.
Bootloader::Bootloader() : flash_(kFlashBytes, 0xFF), eeprom_(kBootEepromBytes, 0xFF) {}

// The address and both images survive; only a half-parsed message is forgotten.
void Bootloader::restart() { parser_.reset(); }

// Replies for every complete message in data are concatenated in order. `left` is true if any of
// them left programming mode, even when later messages followed it.
Bytes Bootloader::receive(const std::uint8_t* data, std::size_t size, bool& left) {
    left = false;
    Bytes out;
    for (const StkMessageParser::Message& m : parser_.feed(data, size)) {
        bool leaving = false;
        const Bytes reply = stkMessage(m.sequence, answer(m.body, leaving));
        out.insert(out.end(), reply.begin(), reply.end());
        left = left || leaving;
    }
    return out;
}

// Every message is counted here, unknown commands included. arg gives 0 for bytes past the body,
// so short bodies never index out of range.
Bytes Bootloader::answer(const Bytes& body, bool& left) {
    left = false;
    ++counters_.messages;
    const std::uint8_t command = body.empty() ? 0 : body[0];
    auto arg = [&body](std::size_t i) -> std::uint8_t { return i < body.size() ? body[i] : 0; };
    switch (command) {
        case kSignOn:
            // Sign-on reply: a length of 8, then the eight identifier characters.
            return {kSignOn, kStatusOk, 8, 'A', 'V', 'R', 'I', 'S', 'P', '_', '2'};
        // Parameters not listed here read 0.
        case kGetParameter: {
            std::uint8_t value = 0;
            if (arg(1) == kParamHwVersion) value = 0x0F;
            if (arg(1) == kParamSwMajor) value = 0x02;
            if (arg(1) == kParamSwMinor) value = 0x0A;
            return {kGetParameter, kStatusOk, value};
        }
        // Acknowledged without changing any state.
        case kSetParameter:
        case kEnterProgmode:
        case kProgramFuse:
        case kProgramLock:
            return {command, kStatusOk};
        case kLeaveProgmode:
            left = true;
            // Sessions counts only leaves, so a programmer that goes quiet without leaving adds
            // none.
            ++counters_.sessions;
            return {command, kStatusOk};
        case kChipErase:
            // Only flash is erased; EEPROM and address_ stay as they are.
            std::fill(flash_.begin(), flash_.end(), 0xFF);
            return {command, kStatusOk};
        case kLoadAddress: {
            // A word address, high byte first; bit 31 only asks for the extended address byte.
            const std::uint32_t word = (std::uint32_t{arg(1)} << 24) | (std::uint32_t{arg(2)} << 16) |
                                       (std::uint32_t{arg(3)} << 8) | arg(4);
            // Example: bytes 80 00 01 00 give word 0x80000100. Bit 31 is masked off, and word
            // address 0x100 is doubled to byte address 0x200.
            address_ = (word & 0x7FFFFFFFU) << 1;
            return {command, kStatusOk};
        }
        case kProgramFlash:
        case kProgramEeprom: {
            // Flash and EEPROM share address_, so the address left by an access to one memory
            // carries over to the other.
            Bytes& memory = command == kProgramFlash ? flash_ : eeprom_;
            const std::size_t count = sizeOf(body);
            // Fails without writing when the body holds fewer data bytes than its count, or when
            // the write would run past the image; address_ is then unchanged.
            if (body.size() < kProgramDataOffset + count || address_ + count > memory.size())
                return {command, kStatusFailed};
            std::copy_n(body.begin() + kProgramDataOffset, count, memory.begin() + address_);
            // Consecutive pages follow on without a new load-address.
            address_ += static_cast<std::uint32_t>(count);
            // Only flash writes are counted; EEPROM writes are not.
            if (command == kProgramFlash) {
                ++counters_.pagesWritten;
                counters_.bytesWritten += count;
            }
            return {command, kStatusOk};
        }
        case kReadFlash:
        case kReadEeprom: {
            const Bytes& memory = command == kReadFlash ? flash_ : eeprom_;
            const std::size_t count = sizeOf(body);
            // Reply: command, status, count data bytes, then a closing status. A read past the
            // image fails and leaves address_ unchanged.
            if (address_ + count > memory.size()) return {command, kStatusFailed};
            Bytes out{command, kStatusOk};
            const auto first = memory.begin() + address_;
            out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(count));
            out.push_back(kStatusOk);
            address_ += static_cast<std::uint32_t>(count);
            return out;
        }
        case kReadFuse:
        case kReadLock:
        case kReadSignature:
        // ispRead gets the first three of the four instruction bytes, which follow the return
        // address at body[1].
        case kReadOscCal:
            // Body: command, return address, then the four ISP instruction bytes.
            return {command, kStatusOk, ispRead(arg(2), arg(3), arg(4)), kStatusOk};
        // The four received bytes are 0, the first instruction byte, 0 and the answer, between two
        // OK statuses.
        case kSpiMulti:
            // Body: command, bytes to send, bytes to receive, receive start, then the instruction.
            return {command, kStatusOk, 0, arg(4), 0, ispRead(arg(4), arg(5), arg(6)), kStatusOk};
        default:
            // Also reached by an empty body, whose command is taken as 0.
            return {command, kStatusUnknown};
    }
}

}  // namespace qm03sim
