#include <gtest/gtest.h>

#include "firmware/programmer_output.h"

namespace qm03 {
namespace {

TEST(ProgrammerOutput, PathsAreTakenOutBeforeTheKeywordsAreSought) {
    ProgrammerOutput out("/home/ann/timeout-tests/Thank you./fw.hex", "/opt/timeout/resources");
    out.append("avrdude: reading input file /home/ann/timeout-tests/Thank you./fw.hex for flash\n");
    out.append("avrdude: using /opt/timeout/resources/avrdude.conf\n");
    EXPECT_FALSE(out.saysTimeout());
    EXPECT_FALSE(out.saysThankYou());
    EXPECT_EQ(out.searchedText(), "avrdude: reading input file  for flash\navrdude: using /avrdude.conf\n");
    // The text itself is kept as printed.
    EXPECT_NE(out.text().find("timeout-tests"), std::string::npos);

    out.append("avrdude error: TimeOut\n");
    EXPECT_TRUE(out.saysTimeout());
}

TEST(ProgrammerOutput, ThankYouIsFoundInAnyCase) {
    ProgrammerOutput out("/fw.hex", "/res");
    out.append("avrdude done.  thank YOU.\n");
    EXPECT_TRUE(out.saysThankYou());
    EXPECT_FALSE(out.saysTimeout());
    ProgrammerOutput without("/fw.hex", "/res");
    without.append("thank you\n");  // the full stop is part of the words
    EXPECT_FALSE(without.saysThankYou());
}

TEST(ProgrammerOutput, AKeywordSplitOverTwoReadsIsFound) {
    ProgrammerOutput out("/fw.hex", "/res");
    out.append("avrdude error: time");
    EXPECT_FALSE(out.saysTimeout());
    out.append("out\n");
    EXPECT_TRUE(out.saysTimeout());
}

TEST(ProgrammerOutput, AFirmwareFileInsideTheResourcesFolderGoesWhole) {
    EXPECT_EQ(withoutPaths("file /res/timeout.hex read; conf /res/a.conf", "/res/timeout.hex", "/res"),
              "file  read; conf /a.conf");
    EXPECT_EQ(withoutPaths("a timeout b", "", ""), "a timeout b");
}

TEST(WritingBar, FiftyMarksMakeAHundredPercent) {
    EXPECT_EQ(writingBarPercent("avrdude: writing 1000 bytes flash ...\n"), -1);
    EXPECT_EQ(writingBarPercent("\nWriting | "), 0);
    EXPECT_EQ(writingBarPercent("\nWriting | #"), 2);
    EXPECT_EQ(writingBarPercent("\nWriting | #########################"), 50);
    EXPECT_EQ(writingBarPercent("\nWriting | ################################################## | 100% 0.14s\n"), 100);
    // A reading bar before it does not count; the last writing bar does.
    EXPECT_EQ(writingBarPercent("Reading | ##########\nWriting | #####"), 10);
    EXPECT_EQ(writingBarPercent("Writing | ################################################## | 100%\nWriting | ##"), 4);
}

TEST(WritingBar, TheRunSeesItWithoutThePaths) {
    ProgrammerOutput out("/tmp/Writing | ##########.hex", "/res");
    out.append("avrdude: reading input file /tmp/Writing | ##########.hex for flash\n");
    EXPECT_EQ(out.writingPercent(), -1);
    out.append("Writing | ###");
    EXPECT_EQ(out.writingPercent(), 6);
}

}  // namespace
}  // namespace qm03
