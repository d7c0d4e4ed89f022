#include <gtest/gtest.h>

#include "fake_link.h"
#include "link/frame.h"
#include "link/requests.h"

namespace qm03 {
namespace {

using test::LinkFixture;

// Decodes one complete frame through a link step at clock time `nowMs`.
void receive(LinkFixture& f, std::initializer_list<int> frame, std::int64_t nowMs = 5000) {
    f.clock.setMilliseconds(nowMs);
    f.port.feed(frame);
    f.step();
}

TEST(Decoder, Type5BatteryValues) {
    LinkFixture f;
    receive(f, {0x05, 0x08, 0x30, 0x39, 0x2E, 0xE0, 0x03, 0xE8, 0x00, 0x64, 0x0A, 0x0D}, 1234);
    EXPECT_EQ(f.record.CHA_VChargeBatt1US, 12345);
    EXPECT_EQ(f.record.CHA_VChargeBatt2US, 12000);
    EXPECT_EQ(f.record.CHA_IChargeBatt1US, 1000);
    EXPECT_EQ(f.record.CHA_IChargeBatt2US, 100);
    EXPECT_EQ(f.record.timeLastDataQM, 1234);
    EXPECT_EQ(f.port.bytesAvailable(), 0u);
}

TEST(Decoder, SettingsResponses) {
    LinkFixture f;
    f.record.timeLastDataQM = 42;
    receive(f, {0x1D, 0x02, 0x04, 0xD2, 0x0A, 0x0D});
    EXPECT_EQ(f.record.SYS_NoEnsembleUS, 1234);
    EXPECT_EQ(f.record.timeLastDataQM, 42) << "a settings response is not data";

    const ConverterRecord before = f.record;
    receive(f, {0x77, 0x02, 0x00, 0x05, 0x0A, 0x0D});  // address 119: no field
    EXPECT_EQ(f.record.SYS_NoEnsembleUS, before.SYS_NoEnsembleUS);
    EXPECT_EQ(f.record.SER_internal_Kd, before.SER_internal_Kd);
    EXPECT_EQ(f.record.SER_PID_Kfp, before.SER_PID_Kfp);
}

TEST(Decoder, Version1AndTheDoubledPwm) {
    LinkFixture f;
    receive(f, {0x03, 0x08, 0x00, 0x64, 0, 1, 0, 2, 0, 3, 0x0A, 0x0D});
    EXPECT_EQ(f.record.CHA_PWMFbIn1US, 200) << "version 2 until told otherwise";

    receive(f, {0x01, 0x07, 0x13, 0x88, 0x00, 0x10, 0x01, 0x00, 0x20, 0x0A, 0x0D});
    EXPECT_EQ(f.record.ProtocoleVersion, "V1");
    EXPECT_EQ(f.record.SOU_VBusUL, 5000);

    receive(f, {0x03, 0x08, 0x00, 0x64, 0, 1, 0, 2, 0, 3, 0x0A, 0x0D});
    EXPECT_EQ(f.record.CHA_PWMFbIn1US, 100);
    receive(f, {0x04, 0x08, 0x00, 0x64, 0, 1, 0, 2, 0, 3, 0x0A, 0x0D});
    EXPECT_EQ(f.record.CHA_PWMFbIn2US, 100);
    EXPECT_EQ(f.record.CHA_VMonOut2US, 3);

    // N = 7: offset 9 holds the frame's 0x0A and is read like any other byte.
    receive(f, {0x03, 0x07, 0, 1, 0, 2, 0, 3, 0x04, 0x0A, 0x0D});
    EXPECT_EQ(f.record.CHA_VMonOut1US, 4 * 256 + 10);
}

TEST(Extraction, BackToBackFramesOnePerStepInOrder) {
    LinkFixture f;
    f.port.feed({0x1D, 0x02, 0x00, 0x01, 0x0A, 0x0D, 0x1E, 0x02, 0x00, 0x02, 0x0A, 0x0D});
    EXPECT_TRUE(f.step().bytesTaken > 0);
    EXPECT_EQ(f.record.SYS_NoEnsembleUS, 1);
    EXPECT_EQ(f.record.SYS_NoFilleUS, 0);
    EXPECT_EQ(f.port.bytesAvailable(), 6u);
    EXPECT_TRUE(f.step().bytesTaken > 0);
    EXPECT_EQ(f.record.SYS_NoFilleUS, 2);
    EXPECT_EQ(f.record.StatutRS232, 0);
}

TEST(Extraction, StrayByteBlocksUntilMoreThan20ThenAllIsDiscarded) {
    LinkFixture f;
    f.port.feed({0xFF, 0x05, 0x08, 0x30, 0x39, 0x2E, 0xE0, 0x03, 0xE8, 0x00, 0x64, 0x0A, 0x0D});
    EXPECT_FALSE(f.step().bytesTaken > 0);
    EXPECT_EQ(f.port.bytesAvailable(), 13u);
    // Eight more bytes: 21 waiting, the first terminator still at position 12.
    f.port.feed({0x05, 0x08, 0x30, 0x39, 0x2E, 0xE0, 0x03, 0xE8});
    EXPECT_TRUE(f.step().bytesTaken > 0);
    EXPECT_EQ(f.port.bytesAvailable(), 0u);
    EXPECT_EQ(f.record.CHA_VChargeBatt1US, 0);
    EXPECT_EQ(f.log.text(), " junk1:FF050830392EE003E800640A0D050830392EE003E8\nposition :11\n");
}

TEST(Extraction, ExactlyTwentyBytesWithoutFrameWait) {
    LinkFixture f;
    f.port.feed(std::vector<std::uint8_t>(20, 0x55));
    EXPECT_FALSE(f.step().bytesTaken > 0);
    EXPECT_EQ(f.port.bytesAvailable(), 20u);
    f.port.feed({0x55});
    EXPECT_TRUE(f.step().bytesTaken > 0);
    EXPECT_EQ(f.port.bytesAvailable(), 0u);
    EXPECT_NE(f.log.text().find("position :-1\n"), std::string::npos) << "no terminator at all";
}

TEST(Extraction, BadLengthCostsTwoBytes) {
    LinkFixture f;
    f.port.feed({0x07, 0x03, 0x11, 0x22, 0x0A, 0x0D});
    EXPECT_TRUE(f.step().bytesTaken > 0);
    EXPECT_EQ(f.record.StatutRS232, 0);
    EXPECT_EQ(f.port.peekAll(), (std::vector<std::uint8_t>{0x11, 0x22, 0x0A, 0x0D}));
    EXPECT_FALSE(f.step().bytesTaken > 0) << "terminator now at position 3: wait";
    EXPECT_EQ(f.port.bytesAvailable(), 4u);
}

TEST(Extraction, LoneReadRequestIsNeverTaken) {
    LinkFixture f;
    f.port.feed({0x04, 0x00, 0x0A, 0x0D});
    EXPECT_FALSE(f.step().bytesTaken > 0);
    EXPECT_EQ(f.port.bytesAvailable(), 4u);
}

TEST(Extraction, HeaderLengthWinsOverTerminatorPosition) {
    // Terminator at 5 (a settings frame's place) but the header says 8: the rest is read
    // with the header's length and missing bytes read as 0.
    LinkFixture f;
    f.port.feed({0x05, 0x08, 0x30, 0x39, 0x0A, 0x0D});
    EXPECT_TRUE(f.step().bytesTaken > 0);
    EXPECT_EQ(f.port.bytesAvailable(), 0u);
    EXPECT_EQ(f.record.TrameBufferSize, 12);
    EXPECT_EQ(f.record.CHA_VChargeBatt1US, 0x3039);
    EXPECT_EQ(f.record.CHA_VChargeBatt2US, 0x0A0D);
    EXPECT_EQ(f.record.CHA_IChargeBatt1US, 0);
    EXPECT_EQ(f.record.StatutRS232, 0);
}

}  // namespace
}  // namespace qm03
