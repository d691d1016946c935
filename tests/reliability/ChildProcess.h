#pragma once

#include <string>
#include <vector>

// One program run to its end in a child process, for the tests that kill, trace or measure it.
struct ProcessOutcome {
    bool Exited = false;    // ended by itself; ExitCode holds its code
    int ExitCode = -1;
    int Signal = 0;         // the signal that ended it, when it did not exit
    bool TimedOut = false;  // killed because it ran past the time limit
    std::string Errors;     // everything it wrote to standard error
    long MaxResidentKb = 0; // its peak memory (of the child itself and any child it waited for)
};

struct ProcessOptions {
    double TimeLimitSeconds = 60;
    // When not negative, the child is killed (SIGKILL) this long after its start: a kill at a random
    // moment. Not counted as a time-out.
    double KillAfterSeconds = -1;
    // Extra "NAME=value" entries added to the environment.
    std::vector<std::string> Environment;
};

// How the run ended, in words: "exit code N", "signal N" or "timed out".
std::string HowItEnded(const ProcessOutcome& outcome);

// Starts argv[0] (found on PATH when it has no "/") with standard input and output on /dev/null and
// standard error captured, and waits for it. Safe to call from several threads at once.
ProcessOutcome RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});
