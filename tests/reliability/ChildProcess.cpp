/*
 * Starts a program, collects what it writes to standard error and reports how it ended, killing it
 * when its time is up. RunProcess works in two stages under one deadline: it reads the error pipe
 * until that closes, then collects the child with wait4, which also yields the exit status and
 * peak memory. A kill in either stage sets killed, after which the wait may block, as the child is
 * sure to end.
 */
#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // The name is taken with its "=", so an added HOME=/x replaces HOME=/home/me but not
        // HOMEDIR=/y.
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& added : extra)
            replaced |= added.compare(0, name.size(), name) == 0;
        if (!replaced)
            entries.push_back(text);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// The pointers lead into texts, which must outlive them and stay unchanged; the closing null marks
// the end of the list for exec.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

std::string HowItEnded(const ProcessOutcome& outcome) {
    // Comes first because a process killed at the limit carries a signal too.
    if (outcome.TimedOut)
        return "timed out";
    return outcome.Exited ? "exit code " + std::to_string(outcome.ExitCode) : "signal " + std::to_string(outcome.Signal);
}

ProcessOutcome RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    ProcessOutcome outcome;
    int errorPipe[2];
    // Without O_CLOEXEC a child started meanwhile by another thread would inherit the write end
    // and hold off the end of file here.
    if (::pipe2(errorPipe, O_CLOEXEC) != 0)
        return outcome;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);
    // Its own process group, so that a time limit also ends whatever it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    // The group is set only with this flag; 0 makes the child's pid its group number, which is why
    // -pid reaches the whole group below.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = EnvironmentWith(options.Environment);
    std::vector<char*> argumentPointers = Pointers(arguments);
    std::vector<char*> environmentPointers = Pointers(environment);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argumentPointers[0], &actions, &attributes, argumentPointers.data(),
                                       environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(errorPipe[1]);
    // posix_spawnp returns the error number itself and does not report through errno.
    if (spawned != 0) {
        ::close(errorPipe[0]);
        outcome.Errors = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned);
        return outcome;
    }

    const auto start = std::chrono::steady_clock::now();
    auto deadline = start + std::chrono::microseconds(static_cast<long long>(options.TimeLimitSeconds * 1e6));
    // A planned kill ends the wait as a time limit does, but is not reported as one.
    const bool planned = options.KillAfterSeconds >= 0;
    if (planned)
        deadline = std::min(deadline, start + std::chrono::microseconds(static_cast<long long>(options.KillAfterSeconds * 1e6)));
    char block[65536];
    bool killed = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.TimedOut = !planned;
            ::kill(-pid, SIGKILL);
            killed = true;
            break;
        }
        // poll counts in milliseconds: a planned kill is timed to the microsecond below.
        if (left.count() < 1000) {
            ::usleep(static_cast<useconds_t>(left.count()));
            continue;
        }
        // With 2500 microseconds left, poll waits at most 2 milliseconds, and the sleep above
        // covers the rest. Below a millisecond poll would get 0 and the loop would spin.
        pollfd waiting{errorPipe[0], POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count() / 1000));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(errorPipe[0], block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        // 0 is the end of the file: no process holds the write end any more.
        if (got <= 0)
            break;
        outcome.Errors.append(block, static_cast<std::size_t>(got));
    }
    ::close(errorPipe[0]);

    // Standard error may close before the program ends: the time limit still holds.
    int status = 0;
    rusage usage{};
    for (;;) {
        // While the child may still run, the wait returns at once, so that the deadline can be
        // checked about every 200 microseconds; after the kill it blocks.
        const pid_t ended = ::wait4(pid, &status, killed ? 0 : WNOHANG, &usage);
        if (ended == pid || (ended < 0 && errno != EINTR))
            break;
        if (ended == 0 && std::chrono::steady_clock::now() >= deadline) {
            outcome.TimedOut = !planned;
            ::kill(-pid, SIGKILL);
            killed = true;
        } else if (ended == 0) {
            ::usleep(200);
        }
    }
    outcome.MaxResidentKb = usage.ru_maxrss;
    if (WIFEXITED(status)) {
        outcome.Exited = true;
        outcome.ExitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.Signal = WTERMSIG(status);
    }
    return outcome;
}
