// One run of the programmer against a scripted child process.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "firmware/programmer_run.h"

namespace qm03 {
namespace {

class ScriptedChild : public ChildProcess {
public:
    std::string pending;         // what the next read returns
    bool running = true;
    bool failedToStart = false;
    int exitCode = 0;
    bool obeysTerminate = true;  // exits on terminate; otherwise only a kill ends it
    // Runs at the next isRunning() call: the child may print and end between two looks.
    std::function<void(ScriptedChild&)> onRunningAsked;
    std::vector<std::string> calls;
    std::string lastOutputAfterStop;  // printed as it is ended
    ProgrammerCommand started;

    void start(const ProgrammerCommand& command) override {
        started = command;
        calls.push_back("start");
        if (failedToStart) running = false;
    }
    std::string readOutput() override { return std::exchange(pending, {}); }
    bool isRunning() override {
        if (onRunningAsked) std::exchange(onRunningAsked, nullptr)(*this);
        return running;
    }
    void terminate() override {
        calls.push_back("terminate");
        if (obeysTerminate) end();
    }
    void kill() override {
        calls.push_back("kill");
        end();
        killed_ = true;
    }
    ChildExit exitStatus() const override {
        if (failedToStart) return {true, false, 0};
        if (stopped_ || running) return {false, false, 0};
        return {false, true, exitCode};
    }

    void exitNow(int code) {
        running = false;
        exitCode = code;
    }

private:
    void end() {
        if (!running) return;
        running = false;
        stopped_ = true;
        pending += lastOutputAfterStop;
    }
    bool stopped_ = false;
    bool killed_ = false;
};

struct RunFixture : ::testing::Test {
    ScriptedChild child;
    ProgrammerRun run{child, "/home/ann/timeout/fw.hex", "/opt/Thank you./qm03"};

    void SetUp() override { run.start(ProgrammerCommand{"avrdude", {"-patmega2560"}, {}}); }
    // Ends the run as the caller's timer does, looking every 100 ms; returns the looks
    // taken and what the run concluded.
    std::pair<int, ProgrammerRun::Ending> finish() {
        int looks = 0;
        if (run.beginStop()) {
            for (int elapsed = 0; !run.stopStep(elapsed); elapsed += 100) ++looks;
        }
        return {looks, run.conclude()};
    }
    // Polls until the run is over, at most `limit` steps; returns the steps taken.
    int pollUntilOver(int limit) {
        for (int i = 1; i <= limit; ++i) {
            if (run.poll().end != RunEnd::Running) return i;
        }
        return -1;
    }
};

TEST_F(RunFixture, StartsTheCommandItIsGiven) {
    EXPECT_EQ(child.started.program, "avrdude");
    EXPECT_EQ(child.calls, std::vector<std::string>{"start"});
}

TEST_F(RunFixture, EndsWhenTheProgrammerExitsAndReadsWhatItWroteLast) {
    child.pending = "avrdude: writing 1000 bytes flash ...\nWriting | ##########";
    ProgrammerRun::Step step = run.poll();
    EXPECT_EQ(step.end, RunEnd::Running);
    EXPECT_EQ(step.percent, 20);

    // Between this step's read and its look at the process, avrdude finishes.
    child.pending = "########################################";
    child.onRunningAsked = [](ScriptedChild& c) {
        c.pending += " | 100% 0.2s\n\navrdude: 1000 bytes of flash written\n\navrdude done.  Thank you.\n";
        c.exitNow(0);
    };
    step = run.poll();
    EXPECT_EQ(step.end, RunEnd::Exited);
    EXPECT_NE(step.output.find("Thank you."), std::string::npos);
    EXPECT_EQ(step.percent, 100);

    const auto [looks, ending] = finish();
    EXPECT_EQ(looks, 0);
    EXPECT_FALSE(ending.stopped);
    EXPECT_EQ(ending.verdict, "Firmware written.");
    EXPECT_EQ(child.calls, std::vector<std::string>{"start"});  // nothing to stop
}

TEST_F(RunFixture, TimeoutEndsTheRunAtOnceAndTheProgrammerIsTerminated) {
    child.pending = "avrdude error: timeout\n";
    EXPECT_EQ(run.poll().end, RunEnd::TimeoutSeen);
    child.lastOutputAfterStop = "avrdude: caught signal\n";
    const auto [looks, ending] = finish();
    EXPECT_EQ(looks, 0);
    EXPECT_TRUE(ending.stopped);
    EXPECT_EQ(ending.output, "avrdude: caught signal\n");
    EXPECT_EQ(child.calls, (std::vector<std::string>{"start", "terminate"}));
    EXPECT_EQ(ending.verdict, std::string(kNoAnswerText));
    EXPECT_FALSE(child.running);
}

TEST_F(RunFixture, AProgrammerThatIgnoresTerminateIsKilledAfterASecond) {
    child.pending = "avrdude error: timeout\n";
    child.obeysTerminate = false;
    EXPECT_EQ(run.poll().end, RunEnd::TimeoutSeen);
    // Looks at 0 to 900 ms find it running; the look at 1000 ms kills it.
    EXPECT_EQ(finish().first, 11);
    EXPECT_EQ(child.calls, (std::vector<std::string>{"start", "terminate", "kill"}));
    EXPECT_FALSE(child.running);
}

TEST_F(RunFixture, AFolderNamedTimeoutInThePathEndsNothing) {
    child.pending = "avrdude: reading input file /home/ann/timeout/fw.hex for flash\n";
    EXPECT_EQ(run.poll().end, RunEnd::Running);
    child.pending = "avrdude: using /opt/Thank you./qm03/avrdude.conf\n";
    EXPECT_EQ(run.poll().end, RunEnd::Running);
    child.pending = "\navrdude done.  Thank you.\n";
    EXPECT_EQ(run.poll().end, RunEnd::ThankYouSeen);
}

TEST_F(RunFixture, ThankYouWhileStillRunningEndsTheRunAndStopsTheProgrammer) {
    child.pending = "avrdude: 1000 bytes of flash written\n\navrdude done.  THANK YOU.\n";
    EXPECT_EQ(run.poll().end, RunEnd::ThankYouSeen);
    const ProgrammerRun::Ending ending = finish().second;
    EXPECT_TRUE(ending.stopped);
    EXPECT_EQ(ending.verdict, "Firmware written.");
}

TEST_F(RunFixture, ASilentProgrammerIsGivenUpOnThe601stStep) {
    EXPECT_EQ(pollUntilOver(1000), 601);
    EXPECT_EQ(run.end(), RunEnd::Silent);
    EXPECT_TRUE(finish().second.stopped);
}

TEST_F(RunFixture, TheSilenceIsCountedSinceTheLastOutput) {
    // A long write: a mark every 30 s for four minutes never trips the guard.
    for (int mark = 0; mark < 8; ++mark) {
        for (int i = 0; i < 299; ++i) ASSERT_EQ(run.poll().end, RunEnd::Running);
        child.pending = "#";
        ASSERT_EQ(run.poll().end, RunEnd::Running);
    }
    // Then 60 s of silence after the last mark.
    EXPECT_EQ(pollUntilOver(1000), 600);
    EXPECT_EQ(run.end(), RunEnd::Silent);
}

TEST_F(RunFixture, NothingIsReadOnceTheRunIsOver) {
    child.pending = "avrdude error: timeout\n";
    run.poll();
    child.pending = "more\n";
    const ProgrammerRun::Step step = run.poll();
    EXPECT_TRUE(step.output.empty());
    EXPECT_EQ(step.end, RunEnd::TimeoutSeen);
}

TEST(ProgrammerRun, AProgrammerThatCannotStartEndsTheRunAtTheFirstStep) {
    ScriptedChild child;
    child.failedToStart = true;
    ProgrammerRun run(child, "/fw.hex", "/res");
    run.start(ProgrammerCommand{"avrdude", {}, {}});
    EXPECT_EQ(run.poll().end, RunEnd::Exited);
    EXPECT_FALSE(run.beginStop());
    const ProgrammerRun::Ending ending = run.conclude();
    EXPECT_FALSE(ending.stopped);
    EXPECT_EQ(ending.verdict, "The programmer avrdude was not found. Install the avrdude package.");
}

TEST(ProgrammerRun, AProgrammerThatCannotStartIsSaidInTheCommandsWords) {
    ScriptedChild child;
    child.failedToStart = true;
    ProgrammerRun run(child, "/fw.hex", "/res");
    run.start(ProgrammerCommand{"avrdude", {}, std::string(kProgrammerMissingMacText)});
    EXPECT_EQ(run.poll().end, RunEnd::Exited);
    EXPECT_EQ(run.conclude().verdict, std::string(kProgrammerMissingMacText));
}

}  // namespace
}  // namespace qm03
