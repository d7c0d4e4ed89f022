// One run of the programmer, without the window: start it, one polling step
// every 100 ms, and the end of the run. The caller supplies the child process and the
// timers; this decides when the run is over and what it said.
//
// Mended where a plain polling loop goes wrong:
//  - the keywords are searched with the firmware and resources paths taken out;
//  - a step that finds the programmer ended reads the rest of its output first;
//  - the 60 s guard counts from the programmer's last output, not from the start;
//  - a programmer still running when the run is over is ended (terminate, then kill
//    after a second) before the caller reconnects to the port.
#pragma once

#include <string>

#include "firmware/child_process.h"
#include "firmware/programmer_output.h"
#include "firmware/run_outcome.h"

namespace qm03 {

class ProgrammerRun {
public:
    static constexpr int pollPeriodMs = 100;
    // Polling steps without output after which the programmer is given up: the 601st
    // silent step ends the run: a minute without a word from the programmer.
    static constexpr int silentPollLimit = 600;
    static constexpr int stopGraceMs = 1000;

    ProgrammerRun(ChildProcess& child, std::string firmwarePath, std::string resourcesPath);

    void start(const ProgrammerCommand& command);

    struct Step {
        std::string output;  // new output, for the output field
        RunEnd end = RunEnd::Running;
        int percent = -1;    // the "Writing" bar, -1 before it starts
    };
    // One polling step: reads the new output, then decides whether the run is over.
    Step poll();

    // Ending a run that a step found over, without blocking: beginStop() asks a
    // programmer that still runs to end, then the caller calls stopStep() on a timer
    // until it returns true, then conclude().
    // True when the programmer was still running and has been asked to end.
    bool beginStop();
    // One look, `elapsedMs` after beginStop(): true once the programmer has ended. It is
    // killed after stopGraceMs, and given up on after as long again.
    bool stopStep(int elapsedMs);

    struct Ending {
        std::string output;   // what the programmer printed after the last step
        bool stopped = false; // it was still running and has been ended
        std::string verdict;  // the run's last line, in plain words
    };
    // Reads the rest of the programmer's output and says what happened.
    Ending conclude(TextLookup lookup = untranslated);

    const ProgrammerOutput& output() const { return output_; }
    RunEnd end() const { return end_; }
    int silentPolls() const { return silentPolls_; }

private:
    ChildProcess& child_;
    ProgrammerOutput output_;
    RunEnd end_ = RunEnd::Running;
    int silentPolls_ = 0;
    bool stopped_ = false;
    bool killed_ = false;
    std::string programmerMissing_;  // the started command's missingText
};

}  // namespace qm03
