/*
 * Makes single system calls of a batch run fail, one per run, and checks that no file is damaged,
 * that the failure reaches the user and that the run stops there. A first run without faults
 * counts the calls; each counted call, combined with each error, becomes a case. A case builds its
 * fixture, records the state of the files, runs the program with one failing call and passes the
 * messages and the call log to Judge, which relies on Classify to tell which file a failed call
 * concerned. Figures are summed under a mutex, as cases run in parallel.
 */
#include "BatchFixture.h"
#include "ChildProcess.h"
#include "FileState.h"
#include "ParallelCases.h"
#include "ProgramUnderTest.h"
#include "RunMessages.h"
#include "ScratchFolder.h"
#include "SystemCallFaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// The calls of the rewrite protocol, each with the system calls that strace names for it.
const std::map<std::string, std::vector<std::string>> kFailingCalls = {
    {"write", {"write", "pwrite64"}},
    {"fsync", {"fsync", "fdatasync"}},
    {"rename", {"rename", "renameat", "renameat2"}},
    {"openat", {"openat"}},
    {"fchown", {"fchown"}},
    {"fchmod", {"fchmod"}},
    {"futimens", {"utimensat"}},
    {"close", {"close"}},
    // Not named by the matrix, but part of the same writes: copying, attributes, resizing in place.
    {"copy", {"copy_file_range", "fsetxattr", "ftruncate", "fallocate", "mkdir"}},
};
// Each counted call is tried once with each of these, so a call made 5 times in the counting run
// yields 15 cases.
const char* const kErrors[] = {"ENOSPC", "EIO", "EACCES"};

// Four files (one reached through a link, one with two hard links, one owned by another user), each
// with a mode and a user attribute of its own, so that "metadata-identical" means something.
FixtureOptions MatrixFixture() {
    // Two plain files remain beside the two special ones, too few for the subfolder (2 / 3 is 0).
    // In entry order they are a0001.txt, a0002.txt, hard.txt and link.txt, with 5, 4, 3 and 2
    // lines.
    FixtureOptions options;
    options.Files = 4;
    options.LinesPerFile = 5;
    return options;
}

// Must run after Create, which writes the files anew, and before their state is recorded for
// comparison.
void GiveMetadata(const BatchFixture& fixture) {
    int number = 0;
    for (const BatchFixture::Entry& entry : fixture.Entries()) {
        ::chmod(entry.Contents.c_str(), 0640);
        const std::string note = "note " + std::to_string(++number);
        ::setxattr(entry.Contents.c_str(), "user.note", note.data(), note.size(), 0);
        // number was raised just above, so 1 means the first entry. Giving a file to another user
        // takes root's rights, so in other runs it keeps its owner.
        if (entry.Is == BatchFixture::Kind::Plain && number == 1 && ::geteuid() == 0)
            ::chown(entry.Contents.c_str(), 1234, 1234);
    }
}

// What one failed call concerned, read from its line in the log.
struct FailedCall {
    // Decides what Judge demands: a Rewrite or Backup failure must be reported at its file or
    // earlier, a FolderFlush must not end in silent success, and Other carries no demand of its
    // own.
    enum class Concern { Rewrite, Backup, FolderFlush, Other } Is = Concern::Other;
    std::string Name;      // of the file it concerned, for a rewrite or a backup
    // Ties a failed flush to a later rename of the same temporary file.
    std::string TempName;  // of the temporary file it concerned, if any
    bool Flush = false;
    std::string Line;
};

// Goes by the text of the log line; a line that fits no pattern stays Other. Flushed folders are
// looked up on disk, so the fixture has to be still in place.
FailedCall Classify(const TracedCall& call) {
    FailedCall failed;
    failed.Line = call.Line;
    failed.Flush = call.Name == "fsync" || call.Name == "fdatasync";
    // The first group is the name of the file being written, without the leading dot. The word
    // boundary after six characters keeps journal names out, since "journal" has seven letters.
    static const std::regex temporary(R"(\.([^/<>"]+)\.sorvane-([A-Za-z0-9]{6})\b)");
    static const std::regex journal(R"(\.([^/<>"]+)\.sorvane-journal-)");
    static const std::regex folderOnly(R"(^\S+\s+f(data)?sync\(\d+<([^>]+)>\))");
    std::smatch match;
    // Closing a file that is already removed (a journal after a finished write) cannot hurt anything.
    if (call.Name == "close" && call.Line.find("(deleted)") != std::string::npos)
        return failed;
    if (std::regex_search(call.Line, match, journal)) {
        failed.Is = FailedCall::Concern::Rewrite;
        failed.Name = match[1];
    } else if (std::regex_search(call.Line, match, temporary)) {
        failed.Name = match[1];
        failed.TempName = match[0].str();
        failed.Is = call.Line.find("/BACKUP") != std::string::npos ? FailedCall::Concern::Backup
                                                                     : FailedCall::Concern::Rewrite;
    } else if (call.Line.find("hard.txt") != std::string::npos && call.Line.find("/BACKUP") == std::string::npos &&
               call.Name != "read" && call.Line.find("O_RDONLY") == std::string::npos &&
               call.Name != "close" && call.Name != "openat" && call.Name != "copy_file_range") {
        // The hard-linked file is written in place, through its own descriptor.
        failed.Is = FailedCall::Concern::Rewrite;
        failed.Name = "hard.txt";
    } else if (call.Line.find("hard.txt") != std::string::npos && call.Name == "openat" &&
               call.Line.find("O_RDWR") != std::string::npos) {
        // Opening for reading and writing announces a write in place; a read-only open of the same
        // file stays Other.
        failed.Is = FailedCall::Concern::Rewrite;
        failed.Name = "hard.txt";
    } else if (std::regex_search(call.Line, match, folderOnly) && std::filesystem::is_directory(match[2].str())) {
        failed.Is = FailedCall::Concern::FolderFlush;
    }
    return failed;
}

struct MatrixFigures {
    int Cases = 0;
    int Injected = 0;           // cases in which a call did fail
    int HitAWrite = 0;          // of those, cases in which a rewrite or a backup copy failed
    // Counts files, not runs: contents that are neither old nor new, or old contents with changed
    // metadata.
    int OriginalsChanged = 0;
    int TemporaryFilesLeft = 0;
    // Goes up for each file written after the first reported one, so a single run can add several.
    int RunsThatWentOn = 0;
    int RenamesAfterFailedFlush = 0;
    std::vector<std::string> Problems;
};

// Judges one run with one failing call; adds to the figures.
void Judge(const BatchFixture& fixture, const std::vector<FileState>& before, const ProcessOutcome& outcome,
           const std::vector<TracedCall>& log, const std::string& where, MatrixFigures& figures) {
    std::vector<std::string> problems;
    const auto& entries = fixture.Entries();
    const RunMessages messages = ReadRunMessages(outcome.Errors);
    // Takes either name of a file, since the log may show target.txt where the entry is listed as
    // link.txt. The result is an index into entries, or -1 for an unknown name.
    auto position = [&](const std::string& name) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (std::filesystem::path(entries[i].Contents).filename() == name ||
                std::filesystem::path(entries[i].Listed).filename() == name)
                return static_cast<int>(i);
        return -1;
    };

    std::vector<FailedCall> failures;
    for (const TracedCall& call : log)
        if (call.Injected)
            failures.push_back(Classify(call));
    // A run may stay short of the chosen occurrence, so a case without a failed call is possible
    // and is not counted here.
    if (!failures.empty())
        ++figures.Injected;
    bool folderFlushFailed = false;
    bool writeFailed = false;
    for (const FailedCall& failure : failures) {
        folderFlushFailed |= failure.Is == FailedCall::Concern::FolderFlush;
        writeFailed |= failure.Is == FailedCall::Concern::Rewrite || failure.Is == FailedCall::Concern::Backup;
    }
    if (writeFailed)
        ++figures.HitAWrite;

    if (!outcome.Exited)
        problems.push_back("the run did not end by itself (signal " + std::to_string(outcome.Signal) + ")");

    // The first file about which the user heard of a failed save or a failed backup.
    int firstReported = static_cast<int>(entries.size());
    // Without a report firstReported keeps the number of entries (4 here), a position behind the
    // last file. The comparisons below then need no case of their own for it.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (HasSaveFailureFor(messages, entries[i].Listed) || HasBackupQuestionFor(messages, entries[i].Listed)) {
            firstReported = static_cast<int>(i);
            break;
        }

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const BatchFixture::Entry& entry = entries[i];
        const FileState after = ReadFileState(entry.Contents);
        const bool isOld = after.Contents == entry.Old;
        const bool isNew = after.Contents == entry.New;
        // No journal excuses mixed contents here, unlike in ProblemsAfterKill, because the run was
        // meant to end by itself.
        if (!isOld && !isNew) {
            problems.push_back(entry.Listed + " is neither old nor new");
            ++figures.OriginalsChanged;
            continue;
        }
        // Old contents must mean an untouched file. A new inode betrays a copy renamed into place,
        // and a changed time betrays a write in place that was undone without restoring it.
        if (isOld) {
            std::vector<std::string> differences = MetadataDifferences(before[i], after);
            if (after.Inode != before[i].Inode)
                differences.push_back("replaced by another file");
            if (after.Modified.tv_sec != before[i].Modified.tv_sec || after.Modified.tv_nsec != before[i].Modified.tv_nsec)
                differences.push_back("modification time changed");
            for (const std::string& difference : differences)
                problems.push_back(entry.Listed + " kept its contents but: " + difference);
            if (!differences.empty())
                ++figures.OriginalsChanged;
        }
        const bool reported = static_cast<int>(i) == firstReported;
        if (static_cast<int>(i) > firstReported && isNew) {
            problems.push_back(entry.Listed + " was written after the run reported a failure");
            ++figures.RunsThatWentOn;
        }
        // No save failure for this file means that the report was a question about its backup, and
        // then the file must not be rewritten. A failed folder flush is exempt, as the rename has
        // by then taken place.
        if (reported && isNew && !folderFlushFailed && !HasSaveFailureFor(messages, entry.Listed))
            problems.push_back(entry.Listed + " was written although its backup failed");
        if (reported && isNew && HasSaveFailureFor(messages, entry.Listed) && !folderFlushFailed)
            problems.push_back(entry.Listed + " holds its new contents although its save was reported failed");
    }

    // A folder that could not be flushed may lose what was renamed into it: never a silent success.
    for (const FailedCall& failure : failures)
        if (failure.Is == FailedCall::Concern::FolderFlush && firstReported == static_cast<int>(entries.size()) &&
            outcome.ExitCode == 0)
            problems.push_back("a failed folder flush was not reported: " + failure.Line);

    // A failed rewrite or copy must reach the user at that file or before it.
    for (const FailedCall& failure : failures) {
        if (failure.Is != FailedCall::Concern::Rewrite && failure.Is != FailedCall::Concern::Backup)
            continue;
        // A report at the same file or an earlier one will do. For a failure at index 1,
        // firstReported 0 or 1 passes, while 2, or 4 for no report, is a problem.
        const int at = position(failure.Name);
        if (at < 0)
            problems.push_back("a failed call concerned an unknown file: " + failure.Line);
        else if (firstReported > at)
            problems.push_back(entries[at].Listed + ": a failed " +
                               (failure.Is == FailedCall::Concern::Backup ? "backup" : "rewrite") +
                               " was not reported: " + failure.Line);
    }

    // Nothing is renamed into place after its flush failed.
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (!log[i].Injected)
            continue;
        const FailedCall failure = Classify(log[i]);
        // Only the flush of a temporary file counts; a flush of a folder or of hard.txt has no
        // temporary name to look for.
        if (!failure.Flush || failure.TempName.empty())
            continue;
        for (std::size_t later = i + 1; later < log.size(); ++later)
            if (log[later].Name.rfind("rename", 0) == 0 && log[later].Line.find(failure.TempName) != std::string::npos &&
                log[later].Line.find("= 0") != std::string::npos) {
                problems.push_back("renamed after a failed flush: " + log[later].Line);
                ++figures.RenamesAfterFailedFlush;
            }
    }

    const std::vector<std::string> leftovers = LeftoversBelow(fixture.Root());
    figures.TemporaryFilesLeft += static_cast<int>(leftovers.size());
    for (const std::string& leftover : leftovers)
        problems.push_back("left behind: " + leftover);
    // Mixed contents were already reported above. This adds the checks of backups and unexpected
    // files.
    for (const std::string& problem : ProblemsAfterKill(fixture))
        if (problem.find("neither old nor new") == std::string::npos)
            problems.push_back(problem);

    for (const std::string& problem : problems)
        figures.Problems.push_back(where + ": " + problem);
}

// Run by the driver: every case ends in a message or question, at which the program, unattended, would
// wait for the user.
TEST(ErrorMatrix, AFailedCallNeverCostsTheOriginalAndStopsTheRun) {
    if (!CanTraceSystemCalls())
        GTEST_SKIP() << "strace is missing or may not trace here";

    // The counting run must use the same fixture as the cases, or the occurrence numbers would
    // point at other steps.
    ScratchFolder counting("matrix-count");
    BatchFixture model(counting.Path(), MatrixFixture());
    model.Create();
    GiveMetadata(model);
    const auto counts = CountSystemCalls(UnattendedRunCommand(model.Definition()), counting.Path("trace.log"));

    struct Case {
        std::string Call;
        std::string Error;
        int Occurrence;
    };
    std::vector<Case> cases;
    // Keyed by the group in kFailingCalls, not by the single system call: fsync and fdatasync are
    // summed as fsync.
    std::map<std::string, int> casesPerCall;
    for (const auto& [group, calls] : kFailingCalls)
        for (const std::string& call : calls) {
            const auto found = counts.find(call);
            // A call the counting run did not make yields no case; the others are failed at their
            // first, second and later occurrence up to the count.
            for (int occurrence = 1; found != counts.end() && occurrence <= found->second; ++occurrence)
                for (const char* error : kErrors) {
                    cases.push_back({call, error, occurrence});
                    ++casesPerCall[group];
                }
        }

    const std::size_t workers = ParallelWorkers();
    std::vector<std::unique_ptr<ScratchFolder>> folders;
    // One folder for each worker: Create empties the root, so two cases running at once must not
    // share one.
    for (std::size_t worker = 0; worker < workers; ++worker)
        folders.push_back(std::make_unique<ScratchFolder>("matrix"));
    std::mutex mutex;
    MatrixFigures figures;
    ForEachCaseInParallel(cases.size(), workers, [&](std::size_t index, std::size_t worker) {
        const Case& c = cases[index];
        BatchFixture fixture(folders[worker]->Path(), MatrixFixture());
        fixture.Create();
        GiveMetadata(fixture);
        // Taken after GiveMetadata and in entry order, because Judge compares before[i] with
        // entries[i].
        std::vector<FileState> before;
        for (const BatchFixture::Entry& entry : fixture.Entries())
            before.push_back(ReadFileState(entry.Contents));
        const std::string logPath = fixture.Root() + "/trace.log";
        const ProcessOutcome outcome = RunProcess(
            FailingAtCall(UnattendedRunCommand(fixture.Definition()), c.Call, c.Error, c.Occurrence, logPath));
        const std::vector<TracedCall> log = ReadTraceLog(logPath);
        std::filesystem::remove(logPath);
        // Judged outside the lock into figures of its own; only the adding up is serialized.
        MatrixFigures one;
        Judge(fixture, before, outcome, log, c.Call + " #" + std::to_string(c.Occurrence) + " " + c.Error, one);
        std::lock_guard<std::mutex> lock(mutex);
        ++figures.Cases;
        figures.Injected += one.Injected;
        figures.HitAWrite += one.HitAWrite;
        figures.OriginalsChanged += one.OriginalsChanged;
        figures.TemporaryFilesLeft += one.TemporaryFilesLeft;
        figures.RunsThatWentOn += one.RunsThatWentOn;
        figures.RenamesAfterFailedFlush += one.RenamesAfterFailedFlush;
        figures.Problems.insert(figures.Problems.end(), one.Problems.begin(), one.Problems.end());
    });

    std::cout << "error matrix: " << figures.Cases << " cases (";
    for (const auto& [group, count] : casesPerCall)
        std::cout << group << " " << count << ", ";
    std::cout << "), " << figures.Injected << " with a failed call, " << figures.HitAWrite
              << " of them in a rewrite or a backup; " << figures.OriginalsChanged << " originals changed, "
              << figures.TemporaryFilesLeft << " temporary files left, " << figures.RunsThatWentOn
              << " runs that went on, " << figures.RenamesAfterFailedFlush << " renames after a failed flush\n";
    RecordProperty("Cases", figures.Cases);
    // Without this the zeros below would also hold if no failure had ever met a write.
    EXPECT_GT(figures.HitAWrite, 0);
    EXPECT_EQ(figures.OriginalsChanged, 0);
    EXPECT_EQ(figures.TemporaryFilesLeft, 0);
    EXPECT_EQ(figures.RunsThatWentOn, 0);
    EXPECT_EQ(figures.RenamesAfterFailedFlush, 0);
    std::string first;
    for (std::size_t i = 0; i < figures.Problems.size() && i < 25; ++i)
        first += figures.Problems[i] + "\n";
    EXPECT_TRUE(figures.Problems.empty()) << figures.Problems.size() << " problems, the first:\n" << first;
}

} // namespace
