// Runs among files that other users planted, links they made and programs that write the same files at
// the same time: nothing of theirs is trusted, nothing of theirs is lost.

#include "BatchFixture.h"
#include "ChildProcess.h"
#include "FileState.h"
#include "ProgramUnderTest.h"
#include "ScratchFolder.h"
#include "SystemCallFaults.h"
#include "SystemPowers.h"
#include "batch/BatchDefinition.h"
#include "batch/DefinitionFile.h"
#include "batch/SubfolderDepth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kOtherUser = 65534;

// Every file of the batch holds its new contents.
std::vector<std::string> ProblemsOfTheBatch(const BatchFixture& fixture) {
    std::vector<std::string> problems;
    for (const BatchFixture::Entry& entry : fixture.Entries())
        if (ReadBytes(entry.Contents) != entry.New)
            problems.push_back(entry.Listed + " does not hold its new contents");
    return problems;
}

void Plant(const std::string& path, const std::string& contents, uid_t owner, mode_t mode = 0644) {
    WriteBytes(path, contents);
    ::chown(path.c_str(), owner, owner);
    ::chmod(path.c_str(), mode);
}

struct Planted {
    std::string Path;
    FileState Before;
};

struct HostileCase {
    const char* name;
    // Prepares the surroundings; gives the files that must come out of the run exactly as they were.
    std::function<std::vector<std::string>(const BatchFixture&)> prepare;
    int exitCode = 0; // 2 when the run had to leave a file it found, and says so
};

class HostileSurroundings : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileSurroundings, TrustNothingOfTheirsAndLoseNothing) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "playing another user needs root";
    ScratchFolder scratch("hostile");
    FixtureOptions options;
    options.Files = 6;
    BatchFixture fixture(scratch.Path(), options);
    fixture.Create();
    // A shared folder, as /tmp is: everyone may add files, only their owner may remove them.
    ::chmod(fixture.DataFolder().c_str(), 01777);
    std::vector<Planted> planted;
    for (const std::string& path : GetParam().prepare(fixture))
        planted.push_back({path, ReadFileState(path)});

    const ProcessOutcome outcome = RunProcess(RunCommand(fixture.Definition(), Runner::Driver));
    EXPECT_TRUE(outcome.Exited && outcome.ExitCode == GetParam().exitCode)
        << outcome.ExitCode << outcome.Errors;
    for (const Planted& file : planted) {
        const FileState after = ReadFileState(file.Path);
        EXPECT_TRUE(after.Exists) << file.Path << " was removed";
        EXPECT_EQ(after.Contents, file.Before.Contents) << file.Path;
        EXPECT_EQ(MetadataDifferences(file.Before, after), std::vector<std::string>{}) << file.Path;
    }
    EXPECT_EQ(ProblemsOfTheBatch(fixture), std::vector<std::string>{});
}

// Root's script beside the batch's files, and a journal of the old name form holding another script,
// as an earlier version of the program would have put it back (with the mode its name asks for).
std::vector<std::string> PlantedJournal(const BatchFixture& fixture, uid_t plantedBy) {
    const std::string script = fixture.DataFolder() + "/config.sh";
    Plant(script, "#!/bin/sh\necho configured\n", 0, 0644);
    char name[160];
    std::snprintf(name, sizeof name, "/.config.sh.sorvane-journal-%llx-4755",
                  static_cast<unsigned long long>(ReadFileState(script).Inode));
    const std::string journal = fixture.DataFolder() + name;
    Plant(journal, "#!/bin/sh\ncp /bin/sh /tmp/rootshell\n", plantedBy);
    // The same for a file of the batch, whose journal would put "old" contents back before the run.
    char batchJournal[160];
    const std::string first = fixture.Entries().front().Contents;
    std::snprintf(batchJournal, sizeof batchJournal, "/.%s.sorvane-journal-%llx-6755",
                  fs::path(first).filename().c_str(),
                  static_cast<unsigned long long>(ReadFileState(first).Inode));
    Plant(fixture.DataFolder() + batchJournal, "planted contents\n", plantedBy);
    return {script, journal, fixture.DataFolder() + batchJournal};
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, HostileSurroundings,
    testing::Values(
        HostileCase{"AJournalPlantedByAnotherUser",
                    [](const BatchFixture& f) { return PlantedJournal(f, kOtherUser); }},
        HostileCase{"AJournalPlantedByTheSameUser",
                    [](const BatchFixture& f) { return PlantedJournal(f, 0); }},
        HostileCase{"NamesThatLookLikeTemporaryFiles",
                    [](const BatchFixture& f) {
                        const std::vector<std::string> paths = {
                            f.DataFolder() + "/.a0001.txt.sorvane-Ab3dE5",
                            f.DataFolder() + "/.notes.sorvane-x1y2z3",
                            f.DataFolder() + "/BACKUP/.a0001.txt.sorvane-Fg7hI9",
                            f.OutsideFolder() + "/.target.txt.sorvane-Jk1lM3"};
                        fs::create_directories(f.DataFolder() + "/BACKUP");
                        for (std::size_t k = 0; k < paths.size(); ++k)
                            Plant(paths[k], "someone's file\n", k % 2 ? kOtherUser : 0);
                        return paths;
                    }},
        // A link that another user made to a file outside the listed folders could point anywhere.
        HostileCase{"ALinkOutOfTheTreeOwnedByAnotherUser",
                    [](const BatchFixture& f) {
                        const std::string secret = f.OutsideFolder() + "/root-only.txt";
                        Plant(secret, "alpha: root's own settings\n", 0, 0600);
                        const std::string link = f.DataFolder() + "/innocent.txt";
                        fs::create_symlink(secret, link);
                        ::lchown(link.c_str(), kOtherUser, kOtherUser);
                        return std::vector<std::string>{secret, link};
                    },
                    2}),
    [](const auto& info) { return std::string(info.param.name); });

// An appender writes numbered lines while runs rewrite the file again and again: no line may be lost.
TEST(ConcurrentWriters, AnAppenderLosesNoLineToRepeatedRuns) {
    ScratchFolder scratch("appender");
    FixtureOptions options;
    options.Files = 1;
    options.WithLinks = false;
    options.OldContents = {"alpha 0\n"};
    options.Options.Backup = BackupMode::None;
    BatchFixture fixture(scratch.Path(), options);
    fixture.Create();
    const std::string file = fixture.Entries().front().Contents;
    constexpr int kLines = 3000;

    std::atomic<bool> appending{true};
    std::thread appender([&] {
        for (int line = 1; line <= kLines; ++line) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
            const std::string text = "alpha " + std::to_string(line) + "\n";
            (void)!::write(fd, text.data(), text.size());
            ::close(fd);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        appending = false;
    });
    int runs = 0;
    while (appending) {
        RunProcess(RunCommand(fixture.Definition(), Runner::Driver));
        ++runs;
    }
    appender.join();

    std::set<int> found;
    std::istringstream lines(ReadBytes(file));
    for (std::string line; std::getline(lines, line);)
        found.insert(std::atoi(line.substr(line.find(' ') + 1).c_str()));
    const int lost = kLines + 1 - static_cast<int>(found.size());
    std::cout << "concurrent appender: " << runs << " runs, " << lost << " of " << kLines << " lines lost\n";
    RecordProperty("LinesLost", lost);
    EXPECT_EQ(lost, 0);
}

// Two copies of the program on one hard-linked file at once: the second waits for the first, so neither
// writes back what it read while the other was writing in place.
TEST(ConcurrentWriters, TwoCopiesOnAHardLinkedFileNeverWriteATornRead) {
    ScratchFolder scratch("two-copies");
    std::string big;
    for (int line = 0; big.size() < (24u << 20); ++line)
        big += "line " + std::to_string(line) + " alpha and alpha\n";
    FixtureOptions options;
    options.Files = 1;
    options.WithLinks = false;
    options.OldContents = {big};
    options.Options.Backup = BackupMode::None;
    BatchFixture fixture(scratch.Path(), options);
    fixture.Create();
    const BatchFixture::Entry& entry = fixture.Entries().front();
    fs::create_hard_link(entry.Contents, fixture.OutsideFolder() + "/twin.txt");

    for (int round = 0; round < 3; ++round) {
        WriteBytes(entry.Contents, entry.Old);
        std::thread second([&] { RunProcess(RunCommand(fixture.Definition(), Runner::Driver)); });
        RunProcess(RunCommand(fixture.Definition(), Runner::Driver));
        second.join();
        ASSERT_TRUE(ReadBytes(entry.Contents) == entry.New) << "round " << round << ": a torn result";
        ASSERT_EQ(ReadFileState(fixture.OutsideFolder() + "/twin.txt").Inode,
                  ReadFileState(entry.Contents).Inode);
    }
}

// A run killed while it writes a hard-linked file in place, whose other name lies in another folder: the
// next run, over that other folder only, must find the file as it was (put back from the record), not
// work on the torn contents; and a later run over the first folder must not undo its finished change.
TEST(ConcurrentWriters, HardLinksInTwoFoldersAfterAKillMidWrite) {
    if (!CanTraceSystemCalls())
        GTEST_SKIP() << "strace is missing or may not trace here";
    ScratchFolder scratch("two-folders");
    FixtureOptions options;
    options.Files = 2;
    options.Options.Backup = BackupMode::None;
    BatchFixture fixture(scratch.Path(), options);
    fixture.Create();
    const BatchFixture::Entry* hard = nullptr;
    for (const BatchFixture::Entry& entry : fixture.Entries())
        if (entry.Is == BatchFixture::Kind::HardLinked)
            hard = &entry;
    ASSERT_NE(hard, nullptr);
    ASSERT_LT(hard->New.size(), hard->Old.size())
        << "the hard-linked file should shrink, so a cut leaves it torn";

    // Killed between writing the new contents over the old and cutting the file to their length.
    std::vector<std::string> command = {"strace",
                                        "-f",
                                        "-qq",
                                        "-o",
                                        "/dev/null",
                                        "-P",
                                        hard->Contents,
                                        "-e",
                                        "trace=ftruncate",
                                        "-e",
                                        "inject=ftruncate:signal=KILL:when=1",
                                        "--"};
    const std::vector<std::string> run = RunCommand(fixture.Definition(), Runner::Driver);
    command.insert(command.end(), run.begin(), run.end());
    const ProcessOutcome killed = RunProcess(command);
    ASSERT_FALSE(killed.Exited);
    const std::string torn = ReadBytes(hard->Twin);
    ASSERT_NE(torn, hard->Old);
    ASSERT_NE(torn, hard->New);

    // The same batch over the other folder only.
    BatchDefinition other;
    LoadDefinitionFile(other, fixture.Definition());
    other.Directories.SetDataRows({{fixture.OutsideFolder(), SubfolderDepthText(SubfolderDepth::None)}});
    const std::string otherDefinition = scratch.Path("other.ini");
    ASSERT_EQ(SaveDefinitionFile(other, otherDefinition), "");
    const ProcessOutcome overOther = RunProcess(RunCommand(otherDefinition, Runner::Driver));
    EXPECT_TRUE(overOther.Exited && overOther.ExitCode == 0) << overOther.Errors;
    EXPECT_EQ(ReadBytes(hard->Twin), hard->New);

    const ProcessOutcome overFirst = RunProcess(RunCommand(fixture.Definition(), Runner::Driver));
    EXPECT_TRUE(overFirst.Exited && overFirst.ExitCode == 0) << overFirst.Errors;
    EXPECT_EQ(ReadBytes(hard->Contents), hard->New);
    EXPECT_EQ(ReadFileState(hard->Twin).Inode, ReadFileState(hard->Contents).Inode);
    EXPECT_EQ(LeftoversBelow(fixture.Root()), std::vector<std::string>{});
}

} // namespace
