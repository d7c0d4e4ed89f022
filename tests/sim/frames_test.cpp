/*
 * Tests of the frame encoders. Data frames from steady and chosen telemetry are compared byte for
 * byte, including the version 2 ninth payload byte that carries bit 16 of wide fields. The tests
 * also cover settings responses, the garbling and junk sent at a wrong speed, which must never
 * hold a line feed, and two minutes of moving telemetry. Frames are type, length, payload and 0x0A
 * 0x0D, with two-byte values high byte first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "frames.h"
#include "steady_values.h"
#include "telemetry.h"

namespace qm03sim {
namespace {

// The name is printed on a mismatch to show which case failed.
struct FrameCase {
    const char* name;
    int type;
    int protocol;
    Bytes expected;
};

// Expected bytes worked out by hand from the documented steady values, two-byte quantities high byte first.
TEST(DataFrame, SteadyCycleBytes) {
    const FrameCase cases[] = {
        {"type 0: N 7", 0, 2, {0x00, 0x07, 0x00, 0x65, 0x5D, 0xC0, 0x07, 0x00, 0x96, 0x0A, 0x0D}},
        {"type 1 v2: 70536 splits into 5000 and b9 = 2", 1, 2,
         {0x01, 0x08, 0x13, 0x88, 0x0D, 0xAC, 0x01, 0x30, 0x39, 0x02, 0x0A, 0x0D}},
        {"type 1 v1: N 7, no b9", 1, 1, {0x01, 0x07, 0x32, 0xC8, 0x0D, 0xAC, 0x01, 0x30, 0x39, 0x0A, 0x0D}},
        {"type 2 v2: b9 = 0 below 65536", 2, 2,
         {0x02, 0x08, 0x46, 0x50, 0x03, 0x36, 0xB0, 0x00, 0xFA, 0x00, 0x0A, 0x0D}},
        {"type 2 v1: N 7", 2, 1, {0x02, 0x07, 0x46, 0x50, 0x03, 0x36, 0xB0, 0x00, 0xFA, 0x0A, 0x0D}},
        {"type 3: wire value 100, not doubled", 3, 2,
         {0x03, 0x08, 0x00, 0x64, 0x00, 0xC8, 0x01, 0x2C, 0x01, 0x90, 0x0A, 0x0D}},
        {"type 4", 4, 2, {0x04, 0x08, 0x00, 0x6E, 0x00, 0xD2, 0x01, 0x36, 0x01, 0x9A, 0x0A, 0x0D}},
        {"type 5", 5, 2, {0x05, 0x08, 0x30, 0xD4, 0x2E, 0xE0, 0x07, 0xD0, 0x00, 0x64, 0x0A, 0x0D}},
        {"type 6: two single bytes first", 6, 2, {0x06, 0x08, 0x05, 0x0C, 0x00, 0xFD, 0x05, 0x78, 0x0D, 0x48, 0x0A, 0x0D}},
        {"type 7: two single bytes last", 7, 2, {0x07, 0x08, 0x38, 0x40, 0x32, 0x00, 0x00, 0x2A, 0x09, 0x02, 0x0A, 0x0D}},
        {"type 8: six fault bytes, LED, alarm", 8, 2,
         {0x08, 0x08, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x01, 0x01, 0x0A, 0x0D}},
    };
    for (const FrameCase& c : cases) {
        // Each case encodes the steady telemetry of its own protocol version with that version.
        EXPECT_EQ(encodeDataFrame(c.type, steadyTelemetry(c.protocol), c.protocol), c.expected) << c.name;
    }
}

TEST(DataFrame, ChosenValues) {
    Telemetry t{};
    at(t, Field::CHA_VChargeBatt1US) = 12345;
    at(t, Field::CHA_VChargeBatt2US) = 12000;
    at(t, Field::CHA_IChargeBatt1US) = 1000;
    at(t, Field::CHA_IChargeBatt2US) = 100;
    // Values appear in field order: 12345 is 0x3039, 12000 is 0x2EE0, 1000 is 0x03E8 and 100 is
    // 0x0064.
    EXPECT_EQ(encodeDataFrame(5, t, 2), (Bytes{0x05, 0x08, 0x30, 0x39, 0x2E, 0xE0, 0x03, 0xE8, 0x00, 0x64, 0x0A, 0x0D}));

    struct Bit17 {
        const char* name;
        std::uint32_t panel, setPoint;
        std::uint8_t b9;
    };
    // Bit 0 of the ninth byte is bit 16 of the panel voltage and bit 1 is bit 16 of the set-point;
    // 70000 sends 70000 - 65536 = 4464 in its two bytes and sets bit 0.
    const Bit17 rows[] = {
        {"panel only: bit 0", 70000, 14000, 1},
        {"set-point only: bit 1", 18000, 65536 + 14000, 2},
        {"both: 3", 65536, 65536, 3},
        {"65535 is still 16 bits", 65535, 65535, 0},
    };
    for (const Bit17& r : rows) {
        at(t, Field::SOU_VPanneauUL) = r.panel;
        at(t, Field::CHA_ConsigneVbusUL) = r.setPoint;
        const Bytes f = encodeDataFrame(2, t, 2);
        ASSERT_EQ(f.size(), 12U) << r.name;
        EXPECT_EQ(f[9], r.b9) << r.name;
        // Only the low 16 bits go into bytes 2–3 and 5–6; the ninth byte at index 9 carries the
        // rest.
        EXPECT_EQ(f[2] * 256 + f[3], r.panel & 0xFFFF) << r.name;
        EXPECT_EQ(f[5] * 256 + f[6], r.setPoint & 0xFFFF) << r.name;
    }
}

TEST(DataFrame, SettingsResponse) {
    EXPECT_EQ(encodeSettingsResponse(29, 42), (Bytes{0x1D, 0x02, 0x00, 0x2A, 0x0A, 0x0D}));
    // 14300 is 0x37DC, sent high byte first after address 0x29 and length 2.
    EXPECT_EQ(encodeSettingsResponse(41, 14300), (Bytes{0x29, 0x02, 0x37, 0xDC, 0x0A, 0x0D}));
}

bool hasLf(const Bytes& b) { return std::find(b.begin(), b.end(), kLf) != b.end(); }

TEST(WrongSpeed, GarbleAndJunkNeverHoldALineFeed) {
    for (int type = 0; type < kDataFrameTypes; ++type) {
        const Bytes frame = encodeDataFrame(type, steadyTelemetry(2), 2);
        const Bytes g = garble(frame);
        // Garbling keeps the frame length.
        EXPECT_EQ(g.size(), frame.size());
        EXPECT_FALSE(hasLf(g)) << "type " << type;
    }
    Bytes everyByte(256);
    for (int i = 0; i < 256; ++i) everyByte[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    // All 256 byte values go through garble, so no input byte can turn into 0x0A.
    EXPECT_FALSE(hasLf(garble(everyByte)));

    // A fixed seed makes the junk bursts the same on every run.
    std::mt19937 rng(7);
    for (int i = 0; i < 50; ++i) {
        const Bytes j = junkBurst(rng);
        EXPECT_EQ(j.size(), 30U);
        EXPECT_FALSE(hasLf(j));
    }
}

TEST(MovingValues, BusCrosses16BitsOnlyInVersion2AndFaultsComeAndGo) {
    bool above16Bits = false, below16Bits = false, v1Above = false, faultSeen = false, noFaultSeen = false;
    // 480 samples, a quarter second apart, over 120 seconds.
    for (double s = 0; s < 120; s += 0.25) {
        const Telemetry v2 = movingTelemetry(s, 2);
        const std::uint32_t bus = at(v2, Field::SOU_VBusUL);
        above16Bits |= bus > 65535;
        below16Bits |= bus <= 65535;
        const Telemetry v1 = movingTelemetry(s, 1);
        v1Above |= at(v1, Field::SOU_VBusUL) > 65535 || at(v1, Field::SOU_VPanneauUL) > 65535 ||
                   at(v1, Field::CHA_ConsigneVbusUL) > 65535;
        std::uint32_t faults = 0;
        for (auto f = Field::DEF_DefautUC_0; f <= Field::DEF_DefautUC_5;
             f = static_cast<Field>(static_cast<std::size_t>(f) + 1))
            faults |= at(v2, f);
        faultSeen |= faults != 0;
        noFaultSeen |= faults == 0;
        // 131071 is 2^17 - 1, the widest a value may be in version 2.
        for (std::uint32_t v : v2) ASSERT_LE(v, 131071U);
    }
    EXPECT_TRUE(above16Bits);
    EXPECT_TRUE(below16Bits);
    // In version 1 the three wide fields stay within 16 bits throughout.
    EXPECT_FALSE(v1Above);
    EXPECT_TRUE(faultSeen);
    EXPECT_TRUE(noFaultSeen);
}

}  // namespace
}  // namespace qm03sim
