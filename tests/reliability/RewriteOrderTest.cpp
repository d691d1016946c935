// The order and privacy of a rewrite, as the system sees it: the new file is made for its owner alone,
// flushed before it is renamed over the old one, and the folder is flushed after the rename; a backup by
// link is made before the rename, and its folder flushed before the run ends.

#include "BatchFixture.h"
#include "ChildProcess.h"
#include "FileState.h"
#include "ProgramUnderTest.h"
#include "ScratchFolder.h"
#include "SystemCallFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// A run of one file with the given backup mode under strace, tracing `calls`; the trace is at Log.
struct TracedRun {
    TracedRun(const std::string& scratchName, BackupMode backup, const std::string& calls)
        : Scratch(scratchName), Fixture(Scratch.Path(), OptionsFor(backup)), Log(Scratch.Path("trace.log")) {
        Fixture.Create();
        std::vector<std::string> command = {"strace",         "-f", "-qq", "-y", "-s", "512", "-o", Log, "-e",
                                            "trace=" + calls, "--"};
        const std::vector<std::string> run = RunCommand(Fixture.Definition(), Runner::Driver);
        command.insert(command.end(), run.begin(), run.end());
        Outcome = RunProcess(command);
    }

    static FixtureOptions OptionsFor(BackupMode backup) {
        FixtureOptions options;
        options.Files = 1;
        options.WithLinks = false;
        options.Options.Backup = backup;
        return options;
    }

    ScratchFolder Scratch;
    BatchFixture Fixture;
    const std::string Log;
    ProcessOutcome Outcome;
};

TEST(RewriteOrder, PrivateNewFileFlushedThenRenamedThenTheFolderFlushed) {
    if (!CanTraceSystemCalls())
        GTEST_SKIP() << "strace is missing or may not trace here";
    const TracedRun traced("order", BackupMode::None,
                           "openat,linkat,fsync,fdatasync,rename,renameat,renameat2");
    ASSERT_TRUE(traced.Outcome.Exited && traced.Outcome.ExitCode == 0) << traced.Outcome.Errors;
    const BatchFixture& fixture = traced.Fixture;
    const std::string data = fixture.DataFolder();
    const std::string& log = traced.Log;
    ASSERT_EQ(ReadBytes(fixture.Entries().front().Contents), fixture.Entries().front().New);

    // The calls on the new file, the record and the folder, in order. The new file is made unnamed, so
    // strace shows it by its inode ("#123") even after it has a name.
    std::vector<std::string> steps;
    std::string unnamed, temporary;
    std::ifstream in(log);
    const std::regex made(R"re(openat\(\d+<)re" + data +
                          R"re(>, "\.", O_RDWR\|O_CLOEXEC\|O_TMPFILE, (0\d+)\) = \d+<[^#]*(#\d+)>)re");
    const std::regex named(R"re(linkat\(\d+<[^>]*>(\(deleted\))?, "", \d+<)re" + data +
                           R"re(>, "(\.a0001\.txt\.sorvane-\w+)")re");
    std::smatch match;
    for (std::string line; std::getline(in, line);) {
        if (unnamed.empty() && std::regex_search(line, match, made)) {
            steps.push_back("made " + match[1].str());
            unnamed = match[2];
        } else if (!unnamed.empty() && temporary.empty() && line.find("fdatasync(") != std::string::npos &&
                   line.find("/sorvane/pending/run-") != std::string::npos) {
            if (steps.back() != "recorded")
                steps.push_back("recorded");
        } else if (temporary.empty() && std::regex_search(line, match, named)) {
            steps.push_back("named");
            temporary = match[2];
        } else if (!temporary.empty() && line.find(" fsync(") != std::string::npos &&
                   line.find(unnamed + ">") != std::string::npos) {
            steps.push_back("flushed");
        } else if (!temporary.empty() && line.find("rename") != std::string::npos &&
                   line.find("\"" + temporary + "\"") != std::string::npos &&
                   line.find("\"a0001.txt\"") != std::string::npos) {
            steps.push_back("renamed");
        } else if (line.find(" fsync(") != std::string::npos &&
                   line.find("<" + data + ">") != std::string::npos && !steps.empty() &&
                   steps.back() == "renamed") {
            steps.push_back("folder flushed");
        }
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"made 0600", "recorded", "named", "flushed", "renamed",
                                               "folder flushed"}))
        << ReadBytes(log);
}

// The link and the flushes may come from any thread of the run: the trace shows them in the order the
// system saw them.
TEST(RewriteOrder, BackupLinkedBeforeTheRenameAndItsFolderFlushed) {
    if (!CanTraceSystemCalls())
        GTEST_SKIP() << "strace is missing or may not trace here";
    const TracedRun traced("order-backup", BackupMode::CopyToSubfolder,
                           "linkat,fsync,rename,renameat,renameat2");
    ASSERT_TRUE(traced.Outcome.Exited && traced.Outcome.ExitCode == 0) << traced.Outcome.Errors;
    const BatchFixture& fixture = traced.Fixture;
    const std::string data = fixture.DataFolder();
    const std::string& log = traced.Log;
    ASSERT_EQ(ReadBytes(data + "/BACKUP/a0001.txt"), fixture.Entries().front().Old);

    std::vector<std::string> steps;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.find("linkat(") != std::string::npos &&
            line.find("<" + data + "/BACKUP>, \"a0001.txt\"") != std::string::npos &&
            line.find(" = 0") != std::string::npos)
            steps.push_back("linked");
        else if (line.find("rename") != std::string::npos &&
                 line.find("\"a0001.txt\"") != std::string::npos &&
                 line.find(".sorvane-") != std::string::npos)
            steps.push_back("renamed");
        else if (line.find(" fsync(") != std::string::npos &&
                 line.find("<" + data + "/BACKUP>)") != std::string::npos &&
                 std::find(steps.begin(), steps.end(), "linked") != steps.end())
            steps.push_back("backup folder flushed");
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"linked", "renamed", "backup folder flushed"}))
        << ReadBytes(log);
}

} // namespace
