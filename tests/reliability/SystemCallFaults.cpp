/*
 * Builds strace command lines that kill or fail a command at a chosen call, and reads strace logs
 * back into calls. A sweep first counts the calls of an undisturbed run, expands the counts into
 * (call, occurrence) pairs, and then wraps the command once for each pair. Counting goes through
 * the same log reader as the fault runs, so both agree on what a call is.
 */
#include "SystemCallFaults.h"

#include "FileState.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <utility>

namespace {

// The name of the call on a line of "strace -f" output ("1234 openat(...) = 3"); empty for lines that
// are no call (a signal, an exit, the rest of an interrupted call).
std::string CallName(const std::string& line) {
    // For "1234 openat(...) = 3" the space is at 4, the name starts at 5 and the parenthesis is at
    // 11, which gives "openat". Several spaces may follow the thread's number.
    std::size_t at = line.find(' ');
    if (at == std::string::npos)
        return {};
    while (at < line.size() && line[at] == ' ')
        ++at;
    const std::size_t open = line.find('(', at);
    if (open == std::string::npos || line.compare(at, 3, "+++") == 0 || line.compare(at, 3, "---") == 0 ||
        line.compare(at, 4, "<...") == 0)
        return {};
    const std::string name = line.substr(at, open - at);
    return name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos ? name : "";
}

// The "--" ends strace's own options, so flags in the command reach the command.
std::vector<std::string> Traced(const std::vector<std::string>& options, const std::vector<std::string>& command) {
    std::vector<std::string> traced = {"strace", "-f", "-qq"};
    traced.insert(traced.end(), options.begin(), options.end());
    traced.push_back("--");
    traced.insert(traced.end(), command.begin(), command.end());
    return traced;
}

} // namespace

bool CanTraceSystemCalls() {
    const ProcessOutcome outcome = RunProcess({"strace", "-f", "-qq", "-o", "/dev/null", "true"});
    return outcome.Exited && outcome.ExitCode == 0;
}

std::map<std::string, int> CountSystemCalls(const std::vector<std::string>& command, const std::string& logPath,
                                            const ProcessOptions& options) {
    RunProcess(Traced({"-o", logPath}, command), options);
    // Counted by call and thread, then reduced to the largest count: with 3 fsync calls in one
    // thread and 5 in another the result is 5, not 8, because no thread would reach a sixth.
    std::map<std::pair<std::string, std::string>, int> byThread;
    for (const TracedCall& call : ReadTraceLog(logPath))
        ++byThread[{call.Name, call.Thread}];
    std::map<std::string, int> counts;
    for (const auto& [key, count] : byThread)
        counts[key.first] = std::max(counts[key.first], count);
    return counts;
}

// Only the chosen call is traced and the log is thrown away, since the state left after the kill
// is what matters.
std::vector<std::string> KilledAtCall(const std::vector<std::string>& command, const std::string& call,
                                      int occurrence) {
    return Traced({"-o", "/dev/null", "-e", "trace=" + call,
                   "-e", "inject=" + call + ":signal=KILL:when=" + std::to_string(occurrence)},
                  command);
}

std::vector<std::string> FailingAtCall(const std::vector<std::string>& command, const std::string& call,
                                       const std::string& error, int occurrence, const std::string& logPath) {
    // No "trace=" filter here: the log keeps the calls around the failed one as well.
    return Traced({"-y", "-s", "256", "-o", logPath, "-e",
                   "inject=" + call + ":error=" + error + ":when=" + std::to_string(occurrence)},
                  command);
}

std::vector<TracedCall> ReadTraceLog(const std::string& logPath) {
    std::vector<TracedCall> calls;
    std::istringstream log(ReadBytes(logPath));
    // A call that another thread's call interrupted in the log ("... <unfinished ...>", later
    // "<... name resumed>...") is put together again, at the place where it ended.
    std::map<std::string, std::string> unfinished;
    static const std::string kUnfinished = " <unfinished ...>";
    for (std::string line; std::getline(log, line);) {
        // A thread can be inside only one call at a time, so its number is enough to pair the two
        // halves.
        const std::string thread = line.substr(0, line.find(' '));
        if (line.size() > kUnfinished.size() &&
            line.compare(line.size() - kUnfinished.size(), kUnfinished.size(), kUnfinished) == 0) {
            unfinished[thread] = line.substr(0, line.size() - kUnfinished.size());
            continue;
        }
        if (const std::size_t resumed = line.find(" resumed>"); resumed != std::string::npos &&
                                                                 line.find("<... ") != std::string::npos) {
            const auto begun = unfinished.find(thread);
            // Without its first half the call's arguments are unknown, so it is left out. A first
            // half that never resumes, as when the process is killed inside the call, is not
            // reported either.
            if (begun == unfinished.end())
                continue;
            // The 9 is the length of " resumed>": "12 fsync(3" and "12 <... fsync resumed>) = 0"
            // become "12 fsync(3) = 0".
            line = begun->second + line.substr(resumed + 9);
            unfinished.erase(begun);
        }
        TracedCall call;
        call.Name = CallName(line);
        if (call.Name.empty())
            continue;
        call.Thread = line.substr(0, line.find(' '));
        call.Injected = line.find("(INJECTED)") != std::string::npos;
        // Moved last, as the fields above are read from the line.
        call.Line = std::move(line);
        calls.push_back(std::move(call));
    }
    return calls;
}

// Occurrences start at 1, as strace's "when=" does: {fsync: 2, openat: 1} gives (fsync, 1),
// (fsync, 2), (openat, 1). An empty map gives no cases.
std::vector<std::pair<std::string, int>> EveryCallOccurrence(const std::map<std::string, int>& counts) {
    std::vector<std::pair<std::string, int>> cases;
    for (const auto& [call, count] : counts)
        for (int occurrence = 1; occurrence <= count; ++occurrence)
            cases.emplace_back(call, occurrence);
    return cases;
}
