/*
 * Two kill sweeps over the unattended runner, one killing the undo and one killing the run itself.
 * Each first lets the command finish once on a model batch to count its system calls, then turns
 * the counts into cases of a call and its occurrence. Worker threads take the cases, build a fresh
 * batch for each, kill the child process at that call, run the undo and compare the files with
 * their old and new contents. Problems are gathered under a mutex and judged once all cases are
 * done.
 */
#include "BatchFixture.h"
#include "ChildProcess.h"
#include "FileState.h"
#include "ParallelCases.h"
#include "ProgramUnderTest.h"
#include "ScratchFolder.h"
#include "SystemCallFaults.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// With the record of rewrites the runs over the fixture keep, so that the undo finds what they left.
std::vector<std::string> UndoCommand(const BatchFixture& fixture) {
    // Passing the setting through env changes it for the child only; the test process keeps its
    // own state folder.
    return {"env", "XDG_STATE_HOME=" + ProgramHomeFor(fixture.Definition()) + "/.local/state",
            SORVANE_UNATTENDED_RUN, "--journal=" + fixture.Root() + "/journal", "--undo"};
}

// Each file holds `which` contents of its entry ("old" or "new" accepted as given).
std::vector<std::string> FilesNotHolding(const BatchFixture& fixture, bool oldAccepted, bool newAccepted) {
    std::vector<std::string> problems;
    for (const BatchFixture::Entry& entry : fixture.Entries()) {
        const std::string now = ReadBytes(entry.Contents);
        // With both flags set either content passes, but an empty, cut or mixed file matches
        // neither and is reported.
        if (!(oldAccepted && now == entry.Old) && !(newAccepted && now == entry.New))
            problems.push_back(entry.Listed + " holds neither " + std::string(oldAccepted ? "old " : "") +
                               (newAccepted ? "new " : "") + "contents");
        // A twin is a second name for the same entry, so it must read the same as the first name
        // whichever content was accepted.
        if (!entry.Twin.empty() && ReadBytes(entry.Twin) != now)
            problems.push_back(entry.Listed + " and its second name differ");
    }
    return problems;
}

// Undo is killed once at every system call it makes, each time after a complete run of a fresh batch:
// every file must then hold its old or its new contents, and the next undo must bring back every old one.
TEST(UndoKillSweep, EveryFileIsOldOrNewAndTheNextUndoFinishes) {
    if (!CanTraceSystemCalls())
        GTEST_SKIP() << "strace is missing or may not trace here";
    FixtureOptions options;
    options.Files = 8;
    // Empty when the run went well, else how it ended.
    const auto prepare = [&](BatchFixture& fixture) -> std::string {
        fixture.Create();
        // The journal folder must be the one UndoCommand names, or the undo would look elsewhere
        // for this run.
        const ProcessOutcome run = RunProcess(UnattendedRunCommand(
            fixture.Definition(), {"--answer=6", "--journal=" + fixture.Root() + "/journal"}));
        return run.Exited && run.ExitCode == 0 ? std::string() : HowItEnded(run) + ": " + run.Errors;
    };

    ScratchFolder counting("undo-kill-count");
    BatchFixture model(counting.Path(), options);
    ASSERT_EQ(prepare(model), "");
    // All files must be new here; otherwise the counted undo would have less to restore than the
    // undos in the sweep, and its counts would not fit them.
    ASSERT_TRUE(FilesNotHolding(model, false, true).empty());
    // Counting also carries out the undo on the model, which is why the old contents are expected
    // right after.
    const auto counts = CountSystemCalls(UndoCommand(model), counting.Path("trace.log"));
    ASSERT_TRUE(FilesNotHolding(model, true, false).empty()) << "the undo that was counted did not finish";
    const auto cases = EveryCallOccurrence(counts);

    // Guards problems and killed, which all workers share; found belongs to a single case and
    // needs no lock.
    std::mutex mutex;
    std::vector<std::string> problems;
    int killed = 0;
    const std::size_t workers = ParallelWorkers();
    // A folder for each worker, reused by its later cases, keeps batches that run side by side
    // apart.
    std::vector<std::unique_ptr<ScratchFolder>> folders;
    for (std::size_t worker = 0; worker < workers; ++worker)
        folders.push_back(std::make_unique<ScratchFolder>("undo-kill"));
    ForEachCaseInParallel(cases.size(), workers, [&](std::size_t index, std::size_t worker) {
        const auto& [call, occurrence] = cases[index];
        const std::string where = "undo killed at " + call + " #" + std::to_string(occurrence) + ": ";
        BatchFixture fixture(folders[worker]->Path(), options);
        std::vector<std::string> found;
        // When the preparing run fails there is nothing worth killing, but the checks below still
        // run and add to the same report.
        if (const std::string failed = prepare(fixture); !failed.empty()) {
            found.push_back("the run before the undo failed (" + failed + ")");
        } else {
            const ProcessOutcome outcome = RunProcess(KilledAtCall(UndoCommand(fixture), call, occurrence));
            // Taken only after the child has ended, so the kills run in parallel. The block ends
            // before the lock further down, since a std::mutex must not be locked twice by one
            // thread.
            std::lock_guard lock(mutex);
            killed += !outcome.Exited && outcome.Signal == SIGKILL;
        }
        for (const std::string& problem : FilesNotHolding(fixture, true, true))
            found.push_back("after the kill, " + problem);
        // This undo is not killed and starts from whatever the killed one left; exit code 2 would
        // mean that files were left.
        const ProcessOutcome again = RunProcess(UndoCommand(fixture));
        if (!again.Exited || again.ExitCode != 0)
            found.push_back("the next undo did not end cleanly: " + again.Errors);
        for (const std::string& problem : FilesNotHolding(fixture, true, false))
            found.push_back("after the next undo, " + problem);
        // With everything already restored, one more undo must find nothing to complain about and
        // still exit with 0.
        const ProcessOutcome third = RunProcess(UndoCommand(fixture));
        if (!third.Exited || third.ExitCode != 0)
            found.push_back("a third undo did not end cleanly: " + third.Errors);
        std::lock_guard lock(mutex);
        for (const std::string& problem : found)
            problems.push_back(where + problem);
    });
    std::cout << "undo kill sweep: " << cases.size() << " system calls, " << killed << " kills, "
              << problems.size() << " problems\n";
    // Keeps the sweep from passing because the trace counted next to nothing.
    EXPECT_GT(cases.size(), 50u);
    // A child may end before reaching its occurrence, as the number of calls can vary between
    // runs, so up to about a tenth may miss. With 57 cases, 57 * 9 / 10 is 51 in whole numbers, so
    // 51 kills are enough.
    EXPECT_GE(static_cast<std::size_t>(killed), cases.size() * 9 / 10);
    std::string first;
    // Only the first 15 problems are printed; the total is in the line above.
    for (std::size_t k = 0; k < problems.size() && k < 15; ++k)
        first += problems[k] + "\n";
    EXPECT_TRUE(problems.empty()) << first;
}

// The run is killed once at every system call it makes while it keeps its journal: whatever it had put in
// place by then, undo must bring back, so that every file holds its old contents afterwards.
TEST(UndoKillSweep, AKilledRunIsUndoneCompletely) {
    if (!CanTraceSystemCalls())
        GTEST_SKIP() << "strace is missing or may not trace here";
    FixtureOptions options;
    options.Files = 6;
    const auto runCommand = [](const BatchFixture& fixture) {
        return UnattendedRunCommand(fixture.Definition(), {"--answer=6", "--journal=" + fixture.Root() + "/journal"});
    };

    ScratchFolder counting("undo-run-kill-count");
    BatchFixture model(counting.Path(), options);
    model.Create();
    // The model batch serves only for counting; the cases build their own.
    const auto counts = CountSystemCalls(runCommand(model), counting.Path("trace.log"));
    const auto cases = EveryCallOccurrence(counts);

    std::mutex mutex;
    std::vector<std::string> problems;
    int killed = 0;
    const std::size_t workers = ParallelWorkers();
    std::vector<std::unique_ptr<ScratchFolder>> folders;
    for (std::size_t worker = 0; worker < workers; ++worker)
        folders.push_back(std::make_unique<ScratchFolder>("undo-run-kill"));
    ForEachCaseInParallel(cases.size(), workers, [&](std::size_t index, std::size_t worker) {
        const auto& [call, occurrence] = cases[index];
        const std::string where = "run killed at " + call + " #" + std::to_string(occurrence) + ": ";
        BatchFixture fixture(folders[worker]->Path(), options);
        fixture.Create();
        const ProcessOutcome outcome = RunProcess(KilledAtCall(runCommand(fixture), call, occurrence));
        std::vector<std::string> found;
        // Undo runs wherever the kill fell, even before the run had changed a file, and must exit
        // with 0 then too.
        const ProcessOutcome undo = RunProcess(UndoCommand(fixture));
        if (!undo.Exited || undo.ExitCode != 0)
            found.push_back("the undo did not end cleanly: " + undo.Errors);
        // Only old contents pass here, unlike the check straight after a kill in the first sweep.
        for (const std::string& problem : FilesNotHolding(fixture, true, false))
            found.push_back("after the undo, " + problem);
        std::lock_guard lock(mutex);
        killed += !outcome.Exited && outcome.Signal == SIGKILL;
        for (const std::string& problem : found)
            problems.push_back(where + problem);
    });
    std::cout << "kill sweep of a run, then undo: " << cases.size() << " system calls, " << killed << " kills, "
              << problems.size() << " problems\n";
    EXPECT_GE(static_cast<std::size_t>(killed), cases.size() * 9 / 10);
    std::string first;
    for (std::size_t k = 0; k < problems.size() && k < 15; ++k)
        first += problems[k] + "\n";
    EXPECT_TRUE(problems.empty()) << first;
}

} // namespace
