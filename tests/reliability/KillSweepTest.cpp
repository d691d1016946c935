#include "BatchFixture.h"
#include "ChildProcess.h"
#include "ParallelCases.h"
#include "ProgramUnderTest.h"
#include "ScratchFolder.h"
#include "SystemCallFaults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct SweepFigures {
    int Cases = 0;
    int Killed = 0;            // runs that the kill ended (the others ended before the call came)
    int FilesNeitherOldNorNew = 0;
    std::vector<std::string> Problems;
};

class Sweep {
public:
    void Record(const std::string& where, const std::vector<std::string>& problems, bool afterKill) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& problem : problems) {
            if (afterKill && problem.find("neither old nor new") != std::string::npos)
                ++figures_.FilesNeitherOldNorNew;
            figures_.Problems.push_back(where + ": " + problem);
        }
    }
    void Count(bool killed) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++figures_.Cases;
        figures_.Killed += killed;
    }
    SweepFigures Figures() {
        std::lock_guard<std::mutex> lock(mutex_);
        return figures_;
    }

private:
    std::mutex mutex_;
    SweepFigures figures_;
};

std::string FirstProblems(const std::vector<std::string>& problems, std::size_t count = 15) {
    std::string text;
    for (std::size_t i = 0; i < problems.size() && i < count; ++i)
        text += problems[i] + "\n";
    return text;
}

using Command = std::function<std::vector<std::string>(const std::string& definition)>;

Command CommandOf(Runner runner) {
    return [runner](const std::string& definition) { return RunCommand(definition, runner); };
}

// The sweep kills the test driver unless SORVANE_KILL_SWEEP_RUNNER=program asks for the program, whose
// start-up (Qt, fonts, settings) makes several times as many calls.
Runner SweepRunner() {
    const char* chosen = std::getenv("SORVANE_KILL_SWEEP_RUNNER");
    return chosen != nullptr && std::string(chosen) == "program" ? PreferredRunner() : Runner::Driver;
}

// Runs the batch once more, to its end, and checks what it left.
void RunAgainAndCheck(const BatchFixture& fixture, Runner runner, const std::string& where, bool backups,
                      Sweep& sweep) {
    const ProcessOutcome again = RunProcess(RunCommand(fixture.Definition(), runner));
    std::vector<std::string> problems;
    if (!again.Exited || again.ExitCode != 0 || !again.Errors.empty())
        problems.push_back("the next run did not end cleanly (" + HowItEnded(again) + "): " + again.Errors);
    for (const std::string& problem : ProblemsAfterCompleteRun(fixture, backups))
        problems.push_back(problem);
    sweep.Record(where + ", then a complete run", problems, false);
}

// Kills the run once at every system call it makes, each time on a fresh copy of the batch.
// With a runner, each kill is followed by a complete run that must mend and finish everything.
// strace counts each thread's calls on its own: the K-th call of a system call is the main thread's
// K-th or, when one comes first, a writing thread's. So every call of the main thread is a kill point,
// and so is the first K-th call among the threads that flush rewrites; the random kills cover the rest.
SweepFigures KillAtEveryCall(const FixtureOptions& options, const Command& command,
                             std::optional<Runner> checkNextRunWith) {
    ScratchFolder counting("kill-count");
    BatchFixture model(counting.Path(), options);
    model.Create();
    const auto counts = CountSystemCalls(command(model.Definition()), counting.Path("trace.log"));
    const auto cases = EveryCallOccurrence(counts);

    Sweep sweep;
    const std::size_t workers = ParallelWorkers();
    std::vector<std::unique_ptr<ScratchFolder>> folders;
    for (std::size_t worker = 0; worker < workers; ++worker)
        folders.push_back(std::make_unique<ScratchFolder>("kill"));
    ForEachCaseInParallel(cases.size(), workers, [&](std::size_t index, std::size_t worker) {
        const auto& [call, occurrence] = cases[index];
        BatchFixture fixture(folders[worker]->Path(), options);
        fixture.Create();
        const ProcessOutcome outcome = RunProcess(KilledAtCall(command(fixture.Definition()), call, occurrence));
        const bool killed = !outcome.Exited && outcome.Signal == SIGKILL;
        sweep.Count(killed);
        const std::string where = "killed at " + call + " #" + std::to_string(occurrence);
        sweep.Record(where, ProblemsAfterKill(fixture), true);
        if (checkNextRunWith)
            RunAgainAndCheck(fixture, *checkNextRunWith, where, options.Options.Backup != BackupMode::None, sweep);
    });
    return sweep.Figures();
}

class KillSweep : public testing::Test {
protected:
    void SetUp() override {
        if (!CanTraceSystemCalls())
            GTEST_SKIP() << "strace is missing or may not trace here";
    }
};

// The sweep is only worth its time if it sees damage: a writer that truncates the file and writes it
// again in place leaves a file that is neither old nor new when killed between the two.
TEST_F(KillSweep, CatchesAWriterThatTruncatesInPlace) {
    FixtureOptions options;
    options.Files = 4;
    options.WithLinks = false;
    const Command badWriter = [](const std::string& definition) {
        return UnattendedRunCommand(definition, {"--truncating-writer"});
    };
    const SweepFigures figures = KillAtEveryCall(options, badWriter, std::nullopt);
    std::cout << "truncating writer: " << figures.Cases << " calls, " << figures.Killed << " kills, "
              << figures.FilesNeitherOldNorNew << " files neither old nor new\n";
    EXPECT_GT(figures.Killed, 0);
    EXPECT_GT(figures.FilesNeitherOldNorNew, 0) << "the sweep did not see the damage of an in-place writer";
}

// Twenty files with backups on, one of them reached through a link and one with a second hard link.
TEST_F(KillSweep, EveryFileIsOldOrNewWhereverTheRunIsKilled) {
    FixtureOptions options;
    options.Files = 20;
    const Runner runner = SweepRunner();
    const SweepFigures figures = KillAtEveryCall(options, CommandOf(runner), runner);
    std::cout << "kill sweep of " << RunnerName(runner) << ": " << figures.Cases << " system calls, " << figures.Killed << " kills, "
              << figures.FilesNeitherOldNorNew << " files neither old nor new, " << figures.Problems.size()
              << " problems\n";
    RecordProperty("SystemCalls", figures.Cases);
    RecordProperty("Kills", figures.Killed);
    EXPECT_GT(figures.Cases, 100);
    // Every call is made in every run, so nearly every case must end in its kill.
    EXPECT_GE(figures.Killed, figures.Cases * 9 / 10);
    EXPECT_EQ(figures.FilesNeitherOldNorNew, 0);
    EXPECT_TRUE(figures.Problems.empty()) << FirstProblems(figures.Problems);
}

// Kills at random moments of a large run. The suite runs a few on a smaller batch;
// tests/reliability/long-kill-runs.sh sets SORVANE_RANDOM_KILLS=200 and SORVANE_RANDOM_KILL_FILES=2000.
TEST(RandomKills, EveryFileIsOldOrNewAfterAKillAtARandomMoment) {
    const int kills = NumberFromEnvironment("SORVANE_RANDOM_KILLS", 15);
    const Runner runner = PreferredRunner();
    FixtureOptions options;
    options.Files = NumberFromEnvironment("SORVANE_RANDOM_KILL_FILES", 500);
    options.LinesPerFile = 12;

    const std::size_t workers = std::min<std::size_t>(ParallelWorkers(), static_cast<std::size_t>(kills));
    std::vector<std::unique_ptr<ScratchFolder>> folders;
    std::vector<double> runSeconds(workers, 0);
    for (std::size_t worker = 0; worker < workers; ++worker)
        folders.push_back(std::make_unique<ScratchFolder>("random-kill"));

    // How long one whole run takes with every worker busy, so that the kills fall all over a run.
    ForEachCaseInParallel(workers, workers, [&](std::size_t, std::size_t worker) {
        BatchFixture fixture(folders[worker]->Path(), options);
        fixture.Create();
        const auto start = std::chrono::steady_clock::now();
        RunProcess(RunCommand(fixture.Definition(), runner));
        runSeconds[worker] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });

    Sweep sweep;
    ForEachCaseInParallel(static_cast<std::size_t>(kills), workers, [&](std::size_t index, std::size_t worker) {
        std::mt19937 random(static_cast<unsigned>(index) * 2654435761u + 12345u);
        // The load of the machine varies while the suite runs, so a run may end sooner than the one
        // measured: the kills fall within its first three quarters to land mid-run all the same.
        const double moment = std::uniform_real_distribution<double>(0, 0.75 * runSeconds[worker])(random);
        BatchFixture fixture(folders[worker]->Path(), options);
        fixture.Create();
        ProcessOptions killAt;
        killAt.KillAfterSeconds = moment;
        const ProcessOutcome outcome = RunProcess(RunCommand(fixture.Definition(), runner), killAt);
        sweep.Count(!outcome.Exited && outcome.Signal == SIGKILL);
        const std::string where = "killed after " + std::to_string(moment) + " s";
        sweep.Record(where, ProblemsAfterKill(fixture), true);
        RunAgainAndCheck(fixture, runner, where, true, sweep);
    });

    const SweepFigures figures = sweep.Figures();
    std::cout << "random kills of " << RunnerName(runner) << ": " << figures.Cases << " runs of " << options.Files << " files (a run takes about "
              << runSeconds[0] << " s), " << figures.Killed << " killed mid-run, " << figures.FilesNeitherOldNorNew
              << " files neither old nor new, " << figures.Problems.size() << " problems\n";
    RecordProperty("Kills", figures.Killed);
    EXPECT_GE(figures.Killed, kills / 2);
    EXPECT_EQ(figures.FilesNeitherOldNorNew, 0);
    EXPECT_TRUE(figures.Problems.empty()) << FirstProblems(figures.Problems);
}

} // namespace
