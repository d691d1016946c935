// What the next run does with the leftovers of an interrupted one.

#include "BatchFixture.h"
#include "ChildProcess.h"
#include "FileState.h"
#include "ProgramUnderTest.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

ProcessOutcome RunToTheEnd(const BatchFixture& fixture) {
    return RunProcess(RunCommand(fixture.Definition(), PreferredRunner()));
}

const BatchFixture::Entry& EntryOf(const BatchFixture& fixture, BatchFixture::Kind kind) {
    for (const BatchFixture::Entry& entry : fixture.Entries())
        if (entry.Is == kind)
            return entry;
    return fixture.Entries().front();
}

// A killed copy leaves its temporary file in the backup folder, a killed rewrite through a link leaves
// its one in the folder of the file the link points to; the next run must remove both, as it does in
// the folders of the listed files.
TEST(NextRun, RemovesTemporaryFilesInEveryFolderItWritesInto) {
    ScratchFolder folder("next-run");
    FixtureOptions options;
    options.Files = 6;
    BatchFixture fixture(folder.Path(), options);
    fixture.Create();
    WriteBytes(fixture.DataFolder() + "/.a0001.txt.sorvane-Ab3dE5", "half of a rewrite");
    WriteBytes(fixture.DataFolder() + "/BACKUP/.a0001.txt.sorvane-Fg7hI9", "half of a copy");
    WriteBytes(fixture.OutsideFolder() + "/.target.txt.sorvane-Jk1lM3", "half of a rewrite through the link");

    const ProcessOutcome outcome = RunToTheEnd(fixture);
    EXPECT_TRUE(outcome.Exited && outcome.ExitCode == 0) << outcome.Errors;
    EXPECT_EQ(LeftoversBelow(fixture.Root()), std::vector<std::string>{});
}

// A hard-linked file is written in place under a journal of its old contents. When that write was cut
// short, the next run must put the old contents back before it reads the file: otherwise it replaces
// in half-written contents and writes the result over the file it has just put back.
TEST(NextRun, PutsBackAnInterruptedWriteInPlaceBeforeReadingTheFile) {
    ScratchFolder folder("next-run");
    // Only the two linked files, so that the hard-linked one is the first file of its folder.
    FixtureOptions options;
    options.Files = 2;
    options.Options.Backup = BackupMode::None;
    BatchFixture fixture(folder.Path(), options);
    fixture.Create();
    const BatchFixture::Entry& hard = EntryOf(fixture, BatchFixture::Kind::HardLinked);
    ASSERT_LT(hard.New.size(), hard.Old.size()) << "the fixture's hard-linked file should shrink";

    // As the write leaves it after its new contents went in but before the file was cut to their length.
    struct stat status {};
    ASSERT_EQ(::stat(hard.Contents.c_str(), &status), 0);
    char journal[128];
    std::snprintf(journal, sizeof journal, "/.hard.txt.sorvane-journal-%llx-%o",
                  static_cast<unsigned long long>(status.st_ino), static_cast<unsigned>(status.st_mode & 07777));
    WriteBytes(fixture.DataFolder() + journal, hard.Old);
    WriteBytes(hard.Contents, hard.New + hard.Old.substr(hard.New.size()));

    const ProcessOutcome outcome = RunToTheEnd(fixture);
    EXPECT_TRUE(outcome.Exited && outcome.ExitCode == 0) << outcome.Errors;
    EXPECT_EQ(ReadBytes(hard.Contents), hard.New);
    EXPECT_EQ(ReadBytes(hard.Twin), hard.New);
    EXPECT_EQ(LeftoversBelow(fixture.Root()), std::vector<std::string>{});
}

} // namespace
