// One run of the programmer, without the window: start it, one polling step
// every 100 ms, and the end of the run. The window supplies the child process, the
// timer and the waits; this decides when the run is over and what it said.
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

    struct Ending {
        std::string output;   // what the programmer printed after the last step
        bool stopped = false; // it was still running and has been ended
        std::string verdict;  // the run's last line, in plain words
    };
    // Ends a run that a step found over: stops the programmer if it still runs, reads
    // the rest of its output and says what happened.
    Ending finish();

    const ProgrammerOutput& output() const { return output_; }
    RunEnd end() const { return end_; }
    int silentPolls() const { return silentPolls_; }

private:
    ChildProcess& child_;
    ProgrammerOutput output_;
    RunEnd end_ = RunEnd::Running;
    int silentPolls_ = 0;
};

}  // namespace qm03
