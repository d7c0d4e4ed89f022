// The plain-words line, table-tested on what the real avrdude printed (tests/data/avrdude).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "firmware/programmer_output.h"
#include "firmware/run_outcome.h"

namespace qm03 {
namespace {

std::string captured(const std::string& name) {
    std::ifstream file(std::string(QM03_SOURCE_DIR) + "/tests/data/avrdude/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

ChildExit exitedWith(int code) { return {false, true, code}; }
ChildExit killed() { return {false, false, 0}; }

struct OutcomeCase {
    const char* file;          // captured output, or "" for none
    const char* firmwarePath;  // taken out of the output, as the run does
    RunEnd end;
    ChildExit exit;
    bool stopped;
    std::string expected;
};

TEST(DescribeRun, CapturedAvrdudeRuns) {
    const std::string noAnswer(kNoAnswerText);
    const OutcomeCase cases[] = {
        {"written.txt", "/tmp/fw/small.hex", RunEnd::Exited, exitedWith(0), false, "Firmware written."},
        // The run may end at "Thank you." before avrdude has exited; it is then stopped.
        {"written.txt", "/tmp/fw/small.hex", RunEnd::ThankYouSeen, killed(), true, "Firmware written."},
        {"written-from-timeout-folder.txt", "/tmp/cap/timeout/big.hex", RunEnd::Exited, exitedWith(0), false,
         "Firmware written."},
        {"empty-path.txt", "", RunEnd::Exited, exitedWith(1), false, "The firmware file could not be read."},
        {"missing-file.txt", "/tmp/cap/missing/fw.hex", RunEnd::Exited, exitedWith(1), false,
         "The firmware file could not be read."},
        {"bad-hex.txt", "/tmp/cap/bad.hex", RunEnd::Exited, exitedWith(1), false,
         "The firmware file could not be read."},
        {"wrong-signature.txt", "/tmp/fw/small.hex", RunEnd::Exited, exitedWith(1), false,
         "The device is not the converter's processor."},
        // The run ends at the first "timeout" and stops avrdude, or sees it exit after its retries.
        {"no-answer.txt", "/tmp/fw/small.hex", RunEnd::TimeoutSeen, killed(), true, noAnswer},
        {"no-answer.txt", "/tmp/fw/small.hex", RunEnd::Exited, exitedWith(1), false, noAnswer},
        // avrdude 7.1 goes on looping after it failed to open the port: the silence guard stops it.
        {"port-missing.txt", "/tmp/fw/small.hex", RunEnd::Silent, killed(), true,
         "The port could not be opened by the programmer: No such file or directory."},
        {"", "/tmp/fw/small.hex", RunEnd::Exited, {true, false, 0}, false,
         "The programmer avrdude was not found. Install the avrdude package."},
        {"", "/tmp/fw/small.hex", RunEnd::Silent, killed(), true, std::string(kSilentText)},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.expected);
        const std::string text = *c.file ? captured(c.file) : std::string();
        if (*c.file) {
            ASSERT_FALSE(text.empty());
        }
        RunReport report;
        const std::string searched = withoutPaths(text, c.firmwarePath, "/usr/share/qm03-diagnostic/resources");
        report.output = searched;
        report.end = c.end;
        report.exit = c.exit;
        report.stopped = c.stopped;
        EXPECT_EQ(describeRun(report), c.expected);
    }
}

TEST(DescribeRun, AProgrammerThatCannotStartIsSaidInTheCommandsWords) {
    const struct {
        const char* name;
        std::string_view programmerMissing;
        std::string_view expected;
    } cases[] = {
        {"no words of its own: Debian's package", "", kProgrammerMissingText},
        {"macOS: Homebrew", kProgrammerMissingMacText, kProgrammerMissingMacText},
        {"Windows: where to put avrdude.exe", kProgrammerMissingWindowsText, kProgrammerMissingWindowsText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunReport report;
        report.exit = {true, false, 0};
        report.programmerMissing = c.programmerMissing;
        EXPECT_EQ(describeRun(report), c.expected);
        // Only a programmer that did not start: one that ran says what it said.
        report.exit = exitedWith(1);
        EXPECT_EQ(describeRun(report), std::string(kNotWrittenText));
    }
    EXPECT_NE(std::string(kProgrammerMissingMacText).find("brew install avrdude"), std::string::npos);
}

TEST(DescribeRun, TheFolderNamedTimeoutWouldMisleadWithoutTakingThePathOut) {
    RunReport report;
    const std::string text = captured("written-from-timeout-folder.txt");
    report.output = text;
    report.exit = exitedWith(0);
    EXPECT_EQ(describeRun(report), std::string(kNoAnswerText));
}

TEST(DescribeRun, OtherWordsOfTheSameFailures) {
    const auto words = [](const std::string& text, RunEnd end = RunEnd::Exited, ChildExit exit = exitedWith(1)) {
        RunReport report;
        report.output = text;
        report.end = end;
        report.exit = exit;
        return describeRun(report);
    };
    EXPECT_EQ(words("avrdude: ser_open(): can't open device \"/dev/ttyUSB0\": Permission denied\n"),
                    "The port could not be opened by the programmer: Permission denied.");
    EXPECT_EQ(words("avrdude: stk500_getsync() attempt 10 of 10: not in sync: resp=0x00\n"), std::string(kNoAnswerText));
    EXPECT_EQ(words("avrdude: stk500v2_ReceiveMessage(): timeout\n"), std::string(kNoAnswerText));
    EXPECT_EQ(words("avrdude: can't open input file /x.hex: No such file or directory\n"),
              std::string(kFileUnreadableText));
    EXPECT_EQ(words("avrdude: Expected signature for ATmega2560 is 1E 98 01\n"), std::string(kWrongDeviceText));
    EXPECT_EQ(words("avrdude: 1000 bytes of flash written\n", RunEnd::Exited, exitedWith(1)), std::string(kNotWrittenText));
    EXPECT_EQ(words("avrdude: 1000 bytes of flash written\n", RunEnd::Silent, killed()), std::string(kSilentText));
    EXPECT_EQ(words("avrdude: something else\n"), std::string(kNotWrittenText));
}

}  // namespace
}  // namespace qm03
