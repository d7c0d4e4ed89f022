// A child process as the firmware run sees it, so the run can be tested without one.
#pragma once

#include <string>

#include "firmware/programmer_command.h"

namespace qm03 {

// How a child process ended, as far as is known.
struct ChildExit {
    bool failedToStart = false;   // it could not be started (not found, not executable)
    bool exitedNormally = false;  // it ended by itself, not by a signal
    int exitCode = 0;             // its exit status, when it exited normally
};

class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    // Starts `command` without a shell and returns at once. A failure to start shows as
    // isRunning() false and exitStatus().failedToStart.
    virtual void start(const ProgrammerCommand& command) = 0;
    // Everything it wrote since the last read, standard output and error merged; empty
    // when there is nothing new.
    virtual std::string readOutput() = 0;
    virtual bool isRunning() = 0;
    // Asks it to end (SIGTERM on POSIX), and forces it to (SIGKILL).
    virtual void terminate() = 0;
    virtual void kill() = 0;
    virtual ChildExit exitStatus() const = 0;
};

}  // namespace qm03
