#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/text.h"
#include "link/frame_log.h"

namespace qm03 {
namespace {

// A view that keeps a copy of the log the cheap way when it can: the new top inserted,
// the tail cut.
struct CopyingView {
    std::string shown;
    std::optional<FrameLog::Mark> mark;
    int wholeCopies = 0;

    void copy(const FrameLog& log) {
        const auto added = mark ? log.addedSince(*mark) : std::nullopt;
        if (added) {
            shown.insert(0, *added);
            shown.resize(log.text().size());
        } else {
            shown = log.text();
            ++wholeCopies;
        }
        mark = log.mark();
    }
};

// One step: put entries of this length at the top (or set the text when negative), then
// maybe copy.
struct Step {
    int entryLength;
    int count;
    bool copy;
};

struct CopyCase {
    const char* name;
    std::vector<Step> steps;
    int wholeCopies;
};

TEST(FrameLogCopy, AViewThatInsertsOnlyTheNewTopAlwaysMatchesTheLog) {
    const std::vector<CopyCase> cases = {
        {"first copy is whole", {{62, 3, true}}, 1},
        {"nothing new", {{62, 3, true}, {0, 0, true}}, 1},
        {"a few entries at a time", {{62, 3, true}, {62, 2, true}, {12, 5, true}, {62, 1, true}}, 1},
        {"the log fills, then is trimmed", {{62, 20, true}, {62, 30, true}, {62, 10, true}}, 1},
        {"just under all of it is new", {{62, 60, true}, {50, 59, true}}, 1},
        {"more than all of it is new", {{62, 60, true}, {62, 49, true}, {62, 3, true}}, 2},
        {"the text was set", {{62, 10, true}, {-1, 0, false}, {62, 2, true}, {62, 2, true}}, 2},
        {"copies skipped", {{62, 3, true}, {62, 4, false}, {30, 7, false}, {62, 1, true}}, 1},
        {"junk longer than a line", {{62, 30, true}, {700, 2, true}, {62, 5, true}}, 1},
    };
    for (const CopyCase& c : cases) {
        FrameLog log;
        CopyingView view;
        char letter = 'a';
        for (const Step& step : c.steps) {
            if (step.entryLength < 0) log.setText("set\n");
            for (int i = 0; i < step.count; ++i) {
                log.putAtTop(std::string(static_cast<std::size_t>(step.entryLength - 1), letter) + "\n");
                letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1);
            }
            if (!step.copy) continue;
            view.copy(log);
            ASSERT_EQ(view.shown, log.text()) << c.name;
        }
        EXPECT_EQ(view.wholeCopies, c.wholeCopies) << c.name;
    }
}

TEST(FrameLogEntries, EveryByteAsThreeDigits) {
    const std::int64_t received[] = {0, 9, 10, 99, 100, 255, 1000};
    EXPECT_EQ(receivedFrameEntry(received, 5.5), "000  009  010  099  100  255  1000  __006 ms\n");
    EXPECT_EQ(receivedFrameEntry(received, 1234), "000  009  010  099  100  255  1000  __1234 ms\n");
    const std::int64_t sent[] = {41, 2, 17, 112, 10, 13};
    EXPECT_EQ(sentFrameEntry(sent), " sending  : 041  002  017  112  010  013  \n");
}

// The milliseconds since the last data frame, rounded half up, at least three digits,
// whatever the clock gives: ties, the doubles either side of them, a negative interval.
TEST(FrameLogEntries, MillisecondsRoundHalfUpToAtLeastThreeDigits) {
    const struct {
        double milliseconds;
        const char* shown;
    } cases[] = {
        {0.0, "000"},
        {-0.0, "000"},
        {0.49999999999999994, "000"},
        {0.5, "001"},
        {1.0000000000000002, "001"},
        {2.5, "003"},
        {41.49999999999999, "041"},
        {41.5, "042"},
        {998.5, "999"},
        {999.4999999999999, "999"},
        {999.5, "1000"},
        {86400000.25, "86400000"},
        {-0.3, "-000"},
        {-2.5, "-003"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Inf"},
    };
    const std::int64_t frame[] = {6, 2, 10, 13};
    for (const auto& c : cases) {
        EXPECT_EQ(receivedFrameEntry(frame, c.milliseconds), std::string("006  002  010  013  __") + c.shown + " ms\n")
            << c.milliseconds;
    }
    // Every eighth of a millisecond up to past 1000, and the doubles either side, as the
    // general mask formatting gives them.
    for (int eighths = 0; eighths <= 8016; ++eighths) {
        const double exact = eighths / 8.0;
        for (const double ms : {std::nextafter(exact, 0.0), exact, std::nextafter(exact, 2000.0)}) {
            ASSERT_EQ(receivedFrameEntry(frame, ms), "006  002  010  013  __" + formatMask(ms, "000") + " ms\n") << ms;
        }
    }
}

}  // namespace
}  // namespace qm03
