/*
 * Unit tests of the simulated converter: the data frame cycle, answers to settings reads and
 * writes on its EEPROM, and each switch that bends its behaviour (ignoring writes, silence, held
 * fault bytes, speed-dependent garbling). Each test builds a fresh Converter from defaultEeprom
 * and calls nextFrame and receive directly, passing a flag that says whether the line runs at
 * 9600. It then checks the bytes returned, the EEPROM words, the counters and the stats line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "converter.h"

namespace qm03sim {
namespace {

// Names for receive's speed flag, so each call reads as the line speed it stands for.
constexpr bool kAt9600 = true;
constexpr bool kAt57600 = false;

// For tests that don't look at whether the EEPROM changed; the flag is dropped.
Bytes receive(Converter& c, const Bytes& in, bool at9600 = kAt57600) {
    bool changed = false;
    return c.receive(in.data(), in.size(), at9600, changed);
}

TEST(Converter, StreamsTypesZeroToEightInTurn) {
    Converter c(2, true, defaultEeprom());
    for (int i = 0; i < 20; ++i) {
        // Byte 0 is the type and byte 1 the payload length, so a frame is that length plus four:
        // type, length and the 0x0A 0x0D terminator.
        const Bytes f = c.nextFrame(i / 45.0, kAt57600);
        ASSERT_GE(f.size(), 4U);
        EXPECT_EQ(f[0], i % 9);
        EXPECT_EQ(f.size(), f[1] + 4U);
    }
    EXPECT_EQ(c.counters().frames, 20U);
}

TEST(Converter, AnswersReadsAndAppliesWrites) {
    Converter c(2, true, defaultEeprom());
    // A read is address, length 0, terminator; the answer carries address 29, length 2 and the
    // value 42 high byte first.
    EXPECT_EQ(receive(c, {29, 0, 0x0A, 0x0D}), (Bytes{0x1D, 0x02, 0x00, 0x2A, 0x0A, 0x0D}));

    bool changed = false;
    // 0x3840 is 14400, written to address 41.
    const Bytes write{41, 2, 0x38, 0x40, 0x0A, 0x0D};
    EXPECT_TRUE(c.receive(write.data(), write.size(), kAt57600, changed).empty());
    EXPECT_TRUE(changed);
    EXPECT_EQ(receive(c, {41, 0, 0x0A, 0x0D}), (Bytes{41, 2, 0x38, 0x40, 0x0A, 0x0D}));
    // bytes_in counts every received byte: 4 for the read, 6 for the write and 4 for the second
    // read make 14.
    EXPECT_EQ(c.statsLine(), "STATS reads=2 writes=1 frames=0 bytes_in=14");
}

TEST(Converter, IgnoringWritesCountsThemAndKeepsTheEeprom) {
    Converter c(2, true, defaultEeprom());
    c.switches.ignoreWrites = true;
    bool changed = true;
    const Bytes write{41, 2, 0x38, 0x40, 0x0A, 0x0D};
    c.receive(write.data(), write.size(), kAt57600, changed);
    EXPECT_FALSE(changed);
    // The default 14300 (0x37DC) is kept, and the read below returns it.
    EXPECT_EQ(c.eeprom()[41], 14300);
    EXPECT_EQ(receive(c, {41, 0, 0x0A, 0x0D}), (Bytes{41, 2, 0x37, 0xDC, 0x0A, 0x0D}));
    // The ignored write still counts as a write and its 6 bytes count in bytes_in, so 6 + 4 = 10.
    EXPECT_EQ(c.statsLine(), "STATS reads=1 writes=1 frames=0 bytes_in=10");
}

TEST(Converter, SilentSendsNothingButStillTakesWrites) {
    Converter c(2, true, defaultEeprom());
    c.switches.silent = true;
    EXPECT_TRUE(c.nextFrame(0, kAt57600).empty());
    EXPECT_TRUE(c.junk().empty());
    EXPECT_TRUE(receive(c, {29, 0, 0x0A, 0x0D}).empty());
    receive(c, {41, 2, 0x38, 0x40, 0x0A, 0x0D});
    // Silence only stops output; the write is applied, giving 14400.
    EXPECT_EQ(c.eeprom()[41], 14400);

    c.switches.silent = false;
    EXPECT_FALSE(c.nextFrame(0, kAt57600).empty());
    EXPECT_EQ(receive(c, {29, 0, 0x0A, 0x0D}).size(), 6U);
}

TEST(Converter, HeldFaultBytesGoIntoTypeEightFramesUntilLetGo) {
    Converter c(2, true, defaultEeprom());
    // Takes up to nine frames, one full cycle of types, and returns the first of type 8.
    const auto typeEight = [&c] {
        for (int i = 0; i < 9; ++i) {
            Bytes f = c.nextFrame(0, kAt57600);
            if (f[0] == 8) return f;
        }
        return Bytes{};
    };
    const Bytes steady = typeEight();
    c.switches.faultBytes[0] = 0x20;
    // Fault byte i lands at frame offset 2 + i; holding 0 must replace the steady 0x05 at byte 5,
    // so a held zero is not the same as letting go.
    c.switches.faultBytes[3] = 0;
    Bytes held = steady;
    held[2] = 0x20;
    held[5] = 0;
    EXPECT_EQ(typeEight(), held);
    // Clearing the whole array lets every fault byte go, and the frame returns to its steady
    // bytes.
    c.switches.faultBytes = {};
    EXPECT_EQ(typeEight(), steady);
}

TEST(Converter, Only9600GarblesAndIgnoresAtOtherSpeeds) {
    Converter c(2, true, defaultEeprom());
    c.switches.only9600 = true;
    for (int i = 0; i < 9; ++i) {
        const Bytes f = c.nextFrame(0, kAt57600);
        EXPECT_FALSE(f.empty());
        // Garbled frames hold no 0x0A, so none of them can end a frame on the tool's side.
        EXPECT_EQ(std::count(f.begin(), f.end(), 0x0A), 0);
    }
    // Half a request at the wrong speed must not join the next one at the right speed.
    EXPECT_TRUE(receive(c, {29, 0}, kAt57600).empty());
    // If the halves were joined, this 0x0A 0x0D would complete the read of 29; the write of 1 that
    // follows must be dropped too, leaving 14300.
    EXPECT_TRUE(receive(c, {0x0A, 0x0D, 41, 2, 0, 1, 0x0A, 0x0D}, kAt57600).empty());
    EXPECT_EQ(c.eeprom()[41], 14300);
    EXPECT_EQ(c.counters().frames, 0U);
    EXPECT_EQ(c.counters().reads, 0U);

    // At 9600 the same converter sends a real type 0 frame and answers reads again.
    EXPECT_EQ(c.nextFrame(0, kAt9600)[0], 0);
    EXPECT_EQ(receive(c, {29, 0, 0x0A, 0x0D}, kAt9600).size(), 6U);
}

TEST(Converter, GarbageGarblesAtEverySpeed) {
    Converter c(2, true, defaultEeprom());
    c.switches.garbage = true;
    for (const bool at9600 : {false, true}) {
        for (int i = 0; i < 9; ++i) {
            const Bytes f = c.nextFrame(0, at9600);
            EXPECT_FALSE(f.empty());
            EXPECT_EQ(std::count(f.begin(), f.end(), 0x0A), 0);
        }
        // With garbage set, a read gets no answer at either speed, and neither frames nor reads
        // are counted.
        EXPECT_TRUE(receive(c, {29, 0, 0x0A, 0x0D}, at9600).empty());
    }
    EXPECT_EQ(c.counters().frames, 0U);
    EXPECT_EQ(c.counters().reads, 0U);
}

}  // namespace
}  // namespace qm03sim
