#include "BatchFixture.h"
#include "ChildProcess.h"
#include "FileState.h"
#include "ProgramUnderTest.h"
#include "RunMessages.h"
#include "ScratchFolder.h"
#include "SystemPowers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::string Lines(const std::string& line, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes)
        text += line;
    return text;
}

// A small file, and one of about 520 KiB that doubles in size when every "alpha" is replaced.
const std::string kSmall = Lines("alpha small\n", 240);
const std::string kLarge = Lines("alpha alpha alpha alpha alpha alpha alpha alpha alpha alpha\n", 520 * 1024);

enum class Fault { FullTmpfs, ReadOnlyBindMount, FolderTheUserCannotWrite, ImmutableFile };
enum class Shown { SaveFailure, BackupQuestion };

struct FaultCase {
    const char* Name;
    Fault Is;
    bool Backups;
    std::vector<std::string> Contents; // of the files, in run order
    std::size_t FailingFile;           // the file that the message names
    Shown Message;
    // The backup is a link to the old file, which costs no room: the fault meets the rewrite instead, and
    // the link goes with the failed rewrite, since the file it leads to is still the live one.
    bool BackupByLink = false;

    friend void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.Name; }
};

const FaultCase kFaultCases[] = {
    {"FullTmpfsDuringRewrite", Fault::FullTmpfs, false, {kSmall, kLarge, kSmall}, 1, Shown::SaveFailure},
    {"FullTmpfsBackupByLink", Fault::FullTmpfs, true, {kLarge, kSmall}, 0, Shown::SaveFailure, true},
    {"ReadOnlyBindMountRewrite", Fault::ReadOnlyBindMount, false, {kSmall, kSmall}, 0, Shown::SaveFailure},
    {"ReadOnlyBindMountBackup", Fault::ReadOnlyBindMount, true, {kSmall, kSmall}, 0, Shown::BackupQuestion},
    {"FolderTheUserCannotWriteRewrite",
     Fault::FolderTheUserCannotWrite,
     false,
     {kSmall, kSmall},
     0,
     Shown::SaveFailure},
    {"FolderTheUserCannotWriteBackup",
     Fault::FolderTheUserCannotWrite,
     true,
     {kSmall, kSmall},
     0,
     Shown::BackupQuestion},
    {"ImmutableFile", Fault::ImmutableFile, true, {kSmall, kSmall}, 0, Shown::SaveFailure},
};

// Run by the driver: every case ends in a message or question, at which the program, unattended, would
// wait for the user.
class RealFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(RealFaults, GiveTheMessageAndLoseNothing) {
    const FaultCase& c = GetParam();
    ScratchFolder scratch("real-fault");
    std::string root = scratch.Path();
    std::optional<ScopedMount> mount;
    if (c.Is == Fault::FullTmpfs) {
        root = scratch.Path("tmpfs");
        std::filesystem::create_directory(root);
        mount.emplace(ScopedMount::Tmpfs(root, "1m"));
        if (!mount->Mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    if (c.Is == Fault::FolderTheUserCannotWrite && !CanRunAsAnotherUser())
        GTEST_SKIP() << "cannot run as another user here (needs root and setpriv)";

    FixtureOptions options;
    options.Files = static_cast<int>(c.Contents.size());
    options.WithLinks = false;
    options.OldContents = c.Contents;
    if (!c.Backups)
        options.Options.Backup = BackupMode::None;
    BatchFixture fixture(root, options);
    fixture.Create();
    const auto& entries = fixture.Entries();

    std::vector<std::string> command = UnattendedRunCommand(fixture.Definition());
    if (c.Is == Fault::ReadOnlyBindMount) {
        mount.emplace(ScopedMount::ReadOnlyBind(fixture.DataFolder()));
        if (!mount->Mounted())
            GTEST_SKIP() << "cannot bind-mount here";
    }
    if (c.Is == Fault::FolderTheUserCannotWrite) {
        for (const auto& entry : entries)
            ::chmod(entry.Contents.c_str(), 0666);
        // The other user keeps the record of its rewrites in a home folder of its own.
        const std::string home = ProgramHomeFor(fixture.Definition());
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
            ::lchown(entry.path().c_str(), kUnprivilegedId, kUnprivilegedId);
        ::chown(home.c_str(), kUnprivilegedId, kUnprivilegedId);
        command = AsUnprivilegedUser(command);
    }
    struct ImmutableGuard {
        std::string Path;
        ~ImmutableGuard() {
            if (!Path.empty())
                SetImmutable(Path, false);
        }
    } immutable;
    if (c.Is == Fault::ImmutableFile) {
        if (!SetImmutable(entries[c.FailingFile].Contents, true))
            GTEST_SKIP() << "cannot make a file immutable here";
        immutable.Path = entries[c.FailingFile].Contents;
    }

    std::vector<FileState> before;
    for (const auto& entry : entries)
        before.push_back(ReadFileState(entry.Contents));
    const ProcessOutcome outcome = RunProcess(command);
    ASSERT_TRUE(outcome.Exited) << outcome.Errors;
    // The run stopped at the failing file (a failed save, or the backup question's cancel).
    EXPECT_EQ(outcome.ExitCode, 2);

    const RunMessages messages = ReadRunMessages(outcome.Errors);
    const std::string& failing = entries[c.FailingFile].Listed;
    if (c.Message == Shown::SaveFailure) {
        EXPECT_TRUE(HasSaveFailureFor(messages, failing)) << outcome.Errors;
        EXPECT_EQ(messages.Infos.size(), 1u) << outcome.Errors;
    } else {
        EXPECT_TRUE(HasBackupQuestionFor(messages, failing)) << outcome.Errors;
        EXPECT_EQ(messages.Questions.size(), 1u) << outcome.Errors;
    }

    // The files before the failing one are done; it and every later one are as they were.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const FileState after = ReadFileState(entries[i].Contents);
        if (i < c.FailingFile) {
            EXPECT_EQ(after.Contents, entries[i].New) << entries[i].Listed;
            continue;
        }
        EXPECT_EQ(after.Contents, entries[i].Old) << entries[i].Listed;
        EXPECT_EQ(after.Inode, before[i].Inode) << entries[i].Listed;
        EXPECT_EQ(MetadataDifferences(before[i], after), std::vector<std::string>{}) << entries[i].Listed;
    }
    if (c.Backups && c.Message == Shown::SaveFailure) {
        const std::string backup =
            fixture.DataFolder() + "/BACKUP/" + std::filesystem::path(failing).filename().string();
        if (c.BackupByLink)
            EXPECT_FALSE(std::filesystem::exists(backup));
        else
            EXPECT_EQ(ReadBytes(backup), entries[c.FailingFile].Old);
    }
    EXPECT_EQ(LeftoversBelow(fixture.Root()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(RealFaults, RealFaults, testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
