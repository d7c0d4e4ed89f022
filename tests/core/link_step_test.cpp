#include <gtest/gtest.h>

#include "fake_link.h"
#include "link/requests.h"

namespace qm03 {
namespace {

using test::LinkFixture;

const std::initializer_list<int> type5Frame = {0x05, 0x08, 0x30, 0x39, 0x2E, 0xE0, 0x03, 0xE8, 0x00, 0x64, 0x0A, 0x0D};

TEST(LinkStep, PendingRequestGoesOutRightAfterAFrame) {
    LinkFixture f;
    lectureEEPROM(f.record, 29);
    f.port.feed(type5Frame);
    const LinkStepResult result = f.step();
    EXPECT_EQ(result.bytesTaken, 12u);
    EXPECT_TRUE(result.frameDecoded);
    EXPECT_TRUE(result.requestSent);
    EXPECT_FALSE(result.fellBackTo9600);
    ASSERT_EQ(f.port.written.size(), 1u);
    EXPECT_EQ(f.port.written[0], (std::vector<std::uint8_t>{29, 0, 10, 13}));
    EXPECT_FALSE(check_emissionRequest(f.record));
    EXPECT_EQ(f.record.StatutRS232, 0);
    EXPECT_EQ(f.record.CHA_VChargeBatt1US, 12345) << "the frame was decoded in the same step";
    EXPECT_EQ(f.log.text(), " sending  : 029  000  010  013  \n") << "on any tab";
}

TEST(LinkStep, NothingIsSentWithoutIncomingFrames) {
    LinkFixture f;
    lectureEEPROM(f.record, 29);
    for (int i = 0; i < 3; ++i) f.step();
    f.port.feed({0x04, 0x00, 0x0A});  // bytes, but no frame
    f.step();
    EXPECT_TRUE(f.port.written.empty());
    EXPECT_TRUE(check_emissionRequest(f.record));
}

TEST(LinkStep, LaterRequestReplacesAnEarlierOne) {
    LinkFixture f;
    lectureEEPROM(f.record, 29);
    ecritureEEPROM(f.record, 41, 14400);
    lectureEEPROM(f.record, 78);
    f.port.feed(type5Frame);
    f.port.feed(type5Frame);
    f.step();
    f.step();
    ASSERT_EQ(f.port.written.size(), 1u);
    EXPECT_EQ(f.port.written[0], (std::vector<std::uint8_t>{78, 0, 10, 13}));
}

TEST(LinkStep, WriteRequestBytes) {
    LinkFixture f;
    ecritureEEPROM(f.record, 41, 70000);
    f.port.feed(type5Frame);
    f.step();
    ASSERT_EQ(f.port.written.size(), 1u);
    EXPECT_EQ(f.port.written[0], (std::vector<std::uint8_t>{41, 2, 17, 112, 10, 13}));
    EXPECT_EQ(f.log.text(), " sending  : 041  002  017  112  010  013  \n");
}

TEST(LinkStep, ReceivedFrameEntryOnlyWhileRawDataSelected) {
    LinkFixture f;
    f.port.feed({0x06, 0x08, 0x01, 0x02, 0x01, 0x2C, 0x03, 0xE8, 0x04, 0x00, 0x0A, 0x0D});
    f.step();
    EXPECT_EQ(f.log.text(), "");

    f.link.logReceivedFrames = true;
    f.clock.setMicroseconds(7'000'400);
    f.port.feed({0x06, 0x08, 0x01, 0x02, 0x01, 0x2C, 0x03, 0xE8, 0x04, 0x00, 0x0A, 0x0D});
    f.step();
    EXPECT_EQ(f.log.text(), "006  008  001  002  001  044  003  232  004  000  010  013  __000 ms\n");

    // A settings response shows the time since the last data frame.
    f.clock.setMicroseconds(7'250'400);
    f.port.feed({0x4E, 0x02, 0x00, 0x7B, 0x0A, 0x0D});
    f.step();
    EXPECT_EQ(f.log.text().substr(0, 40), "078  002  000  123  010  013  __250 ms\n0");
}

TEST(LinkStep, EveryEntryKeepsTheLogAtItsNewest3000Characters) {
    const std::string sent = " sending  : 029  000  010  013  \n";
    {
        LinkFixture f;
        f.log.setText(std::string(5000, 'x'));
        lectureEEPROM(f.record, 29);
        f.link.logReceivedFrames = true;
        f.port.feed(type5Frame);
        f.step();
        EXPECT_EQ(f.log.text().size(), 3000u);
        EXPECT_EQ(f.log.text().substr(0, sent.size()), sent);
        EXPECT_EQ(f.log.text().substr(sent.size(), 5), "005  ");
        EXPECT_EQ(f.log.text().back(), 'x');
    }
    {
        // Junk on the line, with no frame to trim after it, cannot grow the log.
        LinkFixture f;
        for (int i = 0; i < 200; ++i) {
            f.port.feed(std::vector<std::uint8_t>(30, 0x55));
            f.step();
        }
        EXPECT_EQ(f.log.text().size(), 3000u);
        EXPECT_EQ(f.log.text().substr(0, 7), " junk1:");
    }
}

TEST(LinkStep, BaudLabelText) {
    EXPECT_EQ(baudRateText(57600), "BaudRate : 57600bps");
    EXPECT_EQ(baudRateText(9600), "BaudRate : 9600bps");
}

TEST(LinkStep, BytesWithoutAFrameAreNeitherDecodedNorAnswered) {
    LinkFixture f;
    lectureEEPROM(f.record, 29);
    f.port.feed({0x07, 0x03, 0x11, 0x22, 0x0A, 0x0D});  // header with an unknown length
    const LinkStepResult result = f.step();
    EXPECT_EQ(result.bytesTaken, 2u);
    EXPECT_FALSE(result.frameDecoded);
    EXPECT_FALSE(result.requestSent);
}

// Connect at `connectMs`, as the Connect button does.
void connectAt(LinkFixture& f, std::int64_t connectMs) {
    f.record.connectionTime = connectMs;
    f.record.timeLastDataQM = connectMs - 1000;
}

TEST(BaudFallback, Window) {
    struct Case {
        const char* name;
        std::int64_t sinceConnectUs;
        bool fallsBack;
    } cases[] = {
        {"3000 ms after connect: not yet (4000 since last data, not more)", 3'000'000, false},
        {"3000.999 ms: still 4000 ms by the truncated clock", 3'000'999, false},
        {"3001 ms: more than 4000 ms since last data", 3'001'000, true},
        {"19999.999 ms: still inside the window", 19'999'999, true},
        {"20000 ms: window closed", 20'000'000, false},
    };
    for (const auto& c : cases) {
        LinkFixture f;
        connectAt(f, 100'000);
        f.clock.setMicroseconds(100'000'000 + c.sinceConnectUs);
        f.port.feed({0x55});
        const LinkStepResult result = f.step();
        EXPECT_EQ(f.port.reopenCount, c.fallsBack ? 1 : 0) << c.name;
        EXPECT_EQ(result.fellBackTo9600, c.fallsBack) << c.name;
        EXPECT_EQ(f.port.baud, c.fallsBack ? 9600 : 57600) << c.name;
    }
}

TEST(BaudFallback, OncePerConnectionAndNotWhileDataFlows) {
    LinkFixture f;
    connectAt(f, 0);
    f.clock.setMilliseconds(2000);
    f.port.feed(type5Frame);
    f.step();
    f.clock.setMilliseconds(5000);
    f.port.feed({0x55});
    f.step();
    EXPECT_EQ(f.port.reopenCount, 0) << "a data frame 2000 ms after connecting holds it off";

    f.clock.setMilliseconds(6001);  // more than 4000 ms since that frame, window still open
    f.step();
    EXPECT_EQ(f.port.reopenCount, 1);
    f.clock.setMilliseconds(12000);
    f.step();
    EXPECT_EQ(f.port.reopenCount, 1) << "at 9600 the test no longer matches";
}

// A device that vanished cannot be opened again: nothing is read or sent on the closed
// port, and the tick hands the failure on at once.
TEST(BaudFallback, AFailedReopenStopsTheLink) {
    LinkFixture f;
    connectAt(f, 0);
    f.clock.setMilliseconds(3001);
    f.port.reopenFails = true;
    lectureEEPROM(f.record, 29);
    f.port.feed(type5Frame);
    f.port.feed(type5Frame);

    int stepsSeen = 0;
    const ReceptionTickResult tick =
        runReceptionTick(f.record, f.link, 64, [&](const LinkStepResult& step) {
            ++stepsSeen;
            EXPECT_TRUE(step.reopenFailed);
            EXPECT_FALSE(step.fellBackTo9600);
            EXPECT_FALSE(step.frameDecoded);
            EXPECT_FALSE(step.requestSent);
            EXPECT_EQ(step.bytesTaken, 0u);
        });
    EXPECT_EQ(stepsSeen, 1);
    EXPECT_EQ(tick.steps, 1);
    EXPECT_TRUE(tick.reopenFailed);
    EXPECT_FALSE(tick.fellBackTo9600);
    EXPECT_EQ(tick.framesDecoded, 0);
    EXPECT_EQ(f.port.reopenCount, 1);
    EXPECT_TRUE(f.port.written.empty());
    EXPECT_TRUE(check_emissionRequest(f.record)) << "the request waits for the next connection";
}

TEST(ReceptionTick, DrainsABacklogInOrderAndLeavesAPartialFrame) {
    LinkFixture f;
    f.link.logReceivedFrames = true;
    for (int i = 0; i < 10; ++i) f.port.feed({0x1D, 0x02, 0x00, i, 0x0A, 0x0D});
    f.port.feed({0x05, 0x08, 0x30});
    const ReceptionTickResult tick = runReceptionTick(f.record, f.link);
    EXPECT_EQ(tick.framesDecoded, 10);
    EXPECT_EQ(f.record.SYS_NoEnsembleUS, 9);
    EXPECT_EQ(f.port.bytesAvailable(), 3u);
    // Newest first: the last frame's entry is on top, the first one's at the bottom.
    EXPECT_EQ(f.log.text().substr(0, 20), "029  002  000  009  ");
    EXPECT_EQ(f.log.text().rfind("029  002  000  000  "), f.log.text().size() - 39);
}

TEST(ReceptionTick, StopsAtTheStepLimit) {
    LinkFixture f;
    for (int i = 0; i < 100; ++i) f.port.feed({0x1D, 0x02, 0x00, 0x01, 0x0A, 0x0D});
    EXPECT_EQ(runReceptionTick(f.record, f.link).steps, 64);
    EXPECT_EQ(f.port.bytesAvailable(), 36u * 6);
}

TEST(ReceptionTick, SendsAtMostOneRequestPerFrame) {
    LinkFixture f;
    lectureEEPROM(f.record, 29);
    for (int i = 0; i < 5; ++i) f.port.feed(type5Frame);
    const ReceptionTickResult tick = runReceptionTick(f.record, f.link);
    EXPECT_EQ(tick.requestsSent, 1);
    EXPECT_EQ(tick.framesDecoded, 5);
    EXPECT_EQ(f.port.written.size(), 1u);
    EXPECT_EQ(f.port.bytesAvailable(), 0u);
}

}  // namespace
}  // namespace qm03
