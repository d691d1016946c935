#pragma once

#include "ChildProcess.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// Runs under strace that kill the program at, or make fail, one chosen system call. strace counts the
// calls of each system call separately, so "the K-th call of the run" is named as the K-th call of one
// system call; sweeping every call of every system call kills the program once at each of its calls.

// Whether strace is installed and may trace here (a container may forbid ptrace).
bool CanTraceSystemCalls();

// How often the command makes each system call in one uninterrupted run: the most calls that any one
// thread (or child process) makes, since strace counts the calls of each thread on their own.
std::map<std::string, int> CountSystemCalls(const std::vector<std::string>& command, const std::string& logPath,
                                            const ProcessOptions& options = {});

// Every occurrence of every counted call, (call, 1) to (call, count): the cases of a sweep.
std::vector<std::pair<std::string, int>> EveryCallOccurrence(const std::map<std::string, int>& counts);

// The command, killed (SIGKILL) on entering the occurrence-th call of that system call.
std::vector<std::string> KilledAtCall(const std::vector<std::string>& command, const std::string& call,
                                      int occurrence);

// The command, with the occurrence-th call of that system call failing with the error (a name such as
// "ENOSPC"); every call is written to logPath with the paths of its descriptors, the failed one marked
// "(INJECTED)".
std::vector<std::string> FailingAtCall(const std::vector<std::string>& command, const std::string& call,
                                       const std::string& error, int occurrence, const std::string& logPath);

// One line of such a log: the call's name, its arguments and result as strace prints them.
struct TracedCall {
    std::string Thread;
    std::string Name;
    std::string Line;
    bool Injected = false;
};
std::vector<TracedCall> ReadTraceLog(const std::string& logPath);
