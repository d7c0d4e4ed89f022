#include "firmware/programmer_run.h"

namespace qm03 {

ProgrammerRun::ProgrammerRun(ChildProcess& child, std::string firmwarePath, std::string resourcesPath)
    : child_(child), output_(std::move(firmwarePath), std::move(resourcesPath)) {}

void ProgrammerRun::start(const ProgrammerCommand& command) {
    programmerMissing_ = command.missingText;
    child_.start(command);
}

ProgrammerRun::Step ProgrammerRun::poll() {
    Step step;
    step.end = end_;
    step.percent = output_.writingPercent();
    if (end_ != RunEnd::Running) return step;
    step.output = child_.readOutput();
    if (!step.output.empty()) silentPolls_ = 0;

    if (!child_.isRunning()) {
        // What it wrote between the read and its end would otherwise be lost.
        step.output += child_.readOutput();
        end_ = RunEnd::Exited;
    }
    output_.append(step.output);
    if (end_ == RunEnd::Running) {
        if (output_.saysTimeout()) {
            end_ = RunEnd::TimeoutSeen;
        } else if (output_.saysThankYou()) {
            end_ = RunEnd::ThankYouSeen;
        } else if (silentPolls_ >= silentPollLimit) {
            end_ = RunEnd::Silent;
        } else {
            ++silentPolls_;
        }
    }
    step.end = end_;
    step.percent = output_.writingPercent();
    return step;
}

bool ProgrammerRun::beginStop() {
    if (!child_.isRunning()) return false;
    stopped_ = true;
    child_.terminate();
    return true;
}

bool ProgrammerRun::stopStep(int elapsedMs) {
    if (!child_.isRunning()) return true;
    if (elapsedMs >= 2 * stopGraceMs) return true;  // not even a kill ended it
    if (elapsedMs >= stopGraceMs && !killed_) {
        killed_ = true;
        child_.kill();
    }
    return false;
}

ProgrammerRun::Ending ProgrammerRun::conclude(TextLookup lookup) {
    Ending ending;
    ending.stopped = stopped_;
    ending.output = child_.readOutput();
    output_.append(ending.output);
    if (end_ == RunEnd::Running) end_ = RunEnd::Exited;

    const std::string searched = output_.searchedText();
    RunReport report;
    report.output = searched;
    report.end = end_;
    report.exit = child_.exitStatus();
    report.stopped = ending.stopped;
    report.programmerMissing = programmerMissing_;
    ending.verdict = describeRun(report, lookup);
    return ending;
}

}  // namespace qm03
