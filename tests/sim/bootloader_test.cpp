// The simulated converter's STK500v2 bootloader, message by message.
#include <gtest/gtest.h>

#include "bootloader.h"

namespace qm03sim {
namespace {

// Leaves out the terminating zero, so "AVRISP_2" gives eight bytes, matching the length byte 8 in
// the sign-on answer.
Bytes text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

// Sends one message body and returns the answer's body, checking the framing.
Bytes ask(Bootloader& boot, std::uint8_t sequence, const Bytes& body, bool* left = nullptr) {
    const Bytes message = stkMessage(sequence, body);
    bool leaving = false;
    // The bootloader sets `leaving` when this message ends programming mode; only the leave test
    // asks for it.
    const Bytes reply = boot.receive(message.data(), message.size(), leaving);
    if (left) *left = leaving;
    // Six bytes is the smallest framed answer: start, sequence, two size bytes, token and checksum
    // around an empty body.
    EXPECT_GE(reply.size(), 6U);
    // Returning early keeps the indexing below within a short reply.
    if (reply.size() < 6) return {};
    EXPECT_EQ(reply[0], 0x1B);
    EXPECT_EQ(reply[1], sequence);
    EXPECT_EQ(reply[4], 0x0E);
    // The body size is big-endian in bytes 2 and 3, and the reply must be that plus the six
    // framing bytes.
    const std::size_t size = (std::size_t{reply[2]} << 8) | reply[3];
    EXPECT_EQ(reply.size(), size + 6);
    std::uint8_t checksum = 0;
    // The checksum is the XOR of every byte before it, framing included.
    for (std::size_t i = 0; i + 1 < reply.size(); ++i) checksum ^= reply[i];
    EXPECT_EQ(reply.back(), checksum);
    // Drops the five header bytes and the trailing checksum, leaving the body.
    return Bytes(reply.begin() + 5, reply.end() - 1);
}

TEST(StkMessage, FramingAndChecksum) {
    // Worked checksum: 0x1B ^ 0x01 ^ 0x00 ^ 0x01 ^ 0x0E ^ 0x01 = 0x14.
    EXPECT_EQ(stkMessage(1, {0x01}), (Bytes{0x1B, 0x01, 0x00, 0x01, 0x0E, 0x01, 0x14}));
}

TEST(StkMessageParser, SkipsNoiseAndBadChecksumsAndJoinsSplitMessages) {
    StkMessageParser parser;
    Bytes stream{0x05, 0x08, 0x1B, 0x30};  // noise, with a stray start byte
    const Bytes good = stkMessage(7, {0x03, 0x90});
    Bytes bad = stkMessage(8, {0x03, 0x91});
    // Flipping every checksum bit makes message 8 fail its check, so only message 7 may come out.
    bad.back() ^= 0xFF;
    stream.insert(stream.end(), bad.begin(), bad.end());
    stream.insert(stream.end(), good.begin(), good.end());

    std::vector<StkMessageParser::Message> found;
    for (std::uint8_t b : stream) {  // one byte at a time, as a slow line delivers them
        for (auto& m : parser.feed(&b, 1)) found.push_back(m);
    }
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].sequence, 7);
    EXPECT_EQ(found[0].body, (Bytes{0x03, 0x90}));
}

TEST(StkMessageParser, TheToolsRequestsAreNoMessages) {
    StkMessageParser parser;
    // A write request whose value bytes hold 0x1B: address 41, value 0x1B1B.
    const Bytes writeRequest{41, 2, 0x1B, 0x1B, 0x0A, 0x0D, 29, 0, 0x0A, 0x0D};
    // The settings request holds two 0x1B bytes, yet feeding it must produce no bootloader
    // message.
    EXPECT_TRUE(parser.feed(writeRequest.data(), writeRequest.size()).empty());
}

TEST(Bootloader, SignsOnAsTheAtmega2560Bootloader) {
    Bootloader boot;
    // Command echo, status 0x00, name length 8, then the name bytes.
    Bytes expected{0x01, 0x00, 8};
    const Bytes name = text("AVRISP_2");
    expected.insert(expected.end(), name.begin(), name.end());
    EXPECT_EQ(ask(boot, 1, {0x01}), expected);
    // Parameter queries answer with command 0x03, status 0x00 and one value byte.
    EXPECT_EQ(ask(boot, 2, {0x03, 0x90}), (Bytes{0x03, 0x00, 0x0F}));
    EXPECT_EQ(ask(boot, 3, {0x03, 0x91}), (Bytes{0x03, 0x00, 0x02}));
    EXPECT_EQ(ask(boot, 4, {0x03, 0x92}), (Bytes{0x03, 0x00, 0x0A}));
    EXPECT_EQ(ask(boot, 5, {0x03, 0x98}), (Bytes{0x03, 0x00, 0x00}));
    // Entering programming mode answers with its echo and status 0x00.
    EXPECT_EQ(ask(boot, 6, {0x10, 200, 100, 25, 32, 0, 0x53, 3, 0xAC, 0x53, 0, 0}), (Bytes{0x10, 0x00}));
    EXPECT_EQ(ask(boot, 7, {0x42}), (Bytes{0x42, 0xC9}));  // unknown command
}

TEST(Bootloader, SignatureFusesAndLock) {
    Bootloader boot;
    // The fifth body byte picks one of the three signature bytes, and the answer carries that
    // kAtmega2560Signature entry.
    for (std::uint8_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ask(boot, i, {0x1B, 4, 0x30, 0x00, i, 0x00}),
                  (Bytes{0x1B, 0x00, kAtmega2560Signature[i], 0x00}));
    }
    // Fuse and lock reads each return one fixed byte between status 0x00 bytes.
    EXPECT_EQ(ask(boot, 3, {0x18, 4, 0x50, 0x00, 0, 0}), (Bytes{0x18, 0x00, 0xFF, 0x00}));
    EXPECT_EQ(ask(boot, 4, {0x18, 4, 0x58, 0x08, 0, 0}), (Bytes{0x18, 0x00, 0xD8, 0x00}));
    EXPECT_EQ(ask(boot, 5, {0x18, 4, 0x50, 0x08, 0, 0}), (Bytes{0x18, 0x00, 0xFD, 0x00}));
    EXPECT_EQ(ask(boot, 6, {0x1A, 4, 0x58, 0x00, 0, 0}), (Bytes{0x1A, 0x00, 0xCF, 0x00}));
    EXPECT_EQ(ask(boot, 7, {0x1D, 4, 4, 0, 0x30, 0x00, 0x01, 0x00}),
              (Bytes{0x1D, 0x00, 0x00, 0x30, 0x00, 0x98, 0x00}));
}

TEST(Bootloader, ProgramsAndReadsFlashAtWordAddressesAbove64K) {
    Bootloader boot;
    // Word address 0x8000 (byte 0x10000), with bit 31 asking for the extended address byte.
    EXPECT_EQ(ask(boot, 1, {0x06, 0x80, 0x00, 0x80, 0x00}), (Bytes{0x06, 0x00}));
    // Command 0x13, byte count 0x0004 big-endian, then mode and timing bytes; the four data bytes
    // start at index 10.
    Bytes program{0x13, 0x00, 0x04, 0xC1, 10, 0x40, 0x4C, 0x20, 0x00, 0x00, 0xDE, 0xAD, 0xBE, 0xEF};
    EXPECT_EQ(ask(boot, 2, program), (Bytes{0x13, 0x00}));
    // The data lands at byte 0x10000, while the bytes next to it and address 0 stay 0xFF, the
    // erased value.
    EXPECT_EQ(boot.flash()[0x10000], 0xDE);
    EXPECT_EQ(boot.flash()[0x10003], 0xEF);
    EXPECT_EQ(boot.flash()[0x10004], 0xFF);
    EXPECT_EQ(boot.flash()[0], 0xFF);
    // The address moved on past the bytes written.
    program[10] = 0x01;
    // The same body now writes 0x01 at byte 0x10004, since the address moved on by four bytes, two
    // words.
    ask(boot, 3, program);
    EXPECT_EQ(boot.flash()[0x10004], 0x01);

    // The address is set again so the read starts at byte 0x10000.
    ask(boot, 4, {0x06, 0x80, 0x00, 0x80, 0x00});
    // Count 0x0005 returns the first write's four bytes and the first byte of the second, then
    // status 0x00.
    EXPECT_EQ(ask(boot, 5, {0x14, 0x00, 0x05, 0x20}), (Bytes{0x14, 0x00, 0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x00}));
    // Two program commands of four bytes each: 2 pages and 8 bytes.
    EXPECT_EQ(boot.counters().pagesWritten, 2U);
    EXPECT_EQ(boot.counters().bytesWritten, 8U);

    // Past the end of the flash: refused.
    ask(boot, 6, {0x06, 0x80, 0x01, 0xFF, 0xFF});
    // Word 0x1FFFF with the extended bit is byte 0x3FFFE; this write answers with status 0xC0
    // instead of 0x00.
    EXPECT_EQ(ask(boot, 7, program), (Bytes{0x13, 0xC0}));
}

TEST(Bootloader, ChipEraseAndLeavingProgrammingMode) {
    Bootloader boot;
    // Word address zero, without the extended-address bit.
    ask(boot, 1, {0x06, 0, 0, 0, 0});
    ask(boot, 2, {0x13, 0x00, 0x02, 0xC1, 10, 0x40, 0x4C, 0x20, 0x00, 0x00, 0x12, 0x34});
    EXPECT_EQ(boot.flash()[0], 0x12);
    // Chip erase sets the written byte back to 0xFF.
    EXPECT_EQ(ask(boot, 3, {0x12, 55, 0, 0xAC, 0x80, 0, 0}), (Bytes{0x12, 0x00}));
    EXPECT_EQ(boot.flash()[0], 0xFF);
    bool left = false;
    // Leaving programming mode answers status 0x00, sets `left` and completes one session.
    EXPECT_EQ(ask(boot, 4, {0x11, 1, 1}, &left), (Bytes{0x11, 0x00}));
    EXPECT_TRUE(left);
    EXPECT_EQ(boot.counters().sessions, 1U);
}

}  // namespace
}  // namespace qm03sim
