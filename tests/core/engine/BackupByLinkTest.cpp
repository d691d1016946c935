#include "EngineFixture.h"

#include "engine/ModalAnswer.h"
#include "platform/BackupMarks.h"
#include "platform/CodePage.h"

#include <filesystem>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace fs = std::filesystem;

namespace {

struct stat StatusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

std::string UserNote(const std::string& path) {
    char value[64] = {};
    const ssize_t got = ::lgetxattr(path.c_str(), "user.note", value, sizeof value);
    return got < 0 ? std::string() : std::string(value, static_cast<std::size_t>(got));
}

bool Marked(const std::string& path) {
    return CarriesBackupMark(path, StatusOf(path));
}

class BackupByLinkTest : public EngineTest {
protected:
    BackupByLinkTest() : root(fs::canonical(folder.Path()).string()), file(root + "/b.txt") {
        WriteFile(file, "one cat, two cats\n");
        ::chmod(file.c_str(), 0640);
        SetModificationTime(file, 1'600'000'000);
        AddFolder(root, ToCodePage("无"));
        AddMask("*.txt");
        AddPair("cat", "dog");
        batch.Options.PromptEachReplace = false;
        batch.Options.ShowFileList = false;
        batch.Options.ShowFinalStats = false;
        batch.Options.PreserveDateTime = false;
    }

    void Run() {
        ASSERT_TRUE(engine.CollectFiles(false));
        engine.RunBatch();
    }

    const std::string root;
    const std::string file;
};

struct LinkCase {
    const char* name;
    BackupMode mode;
    const char* backup; // beneath the listed folder
};

class BackupByLinkModes : public BackupByLinkTest, public ::testing::WithParamInterface<LinkCase> {};

// The backup is the old file itself: its inode, contents, mode, times and attributes, marked as ours
// once the new contents are in place, while the new file carries no mark; a later run leaves it alone
// although it matches the masks and holds what the pairs look for.
TEST_P(BackupByLinkModes, TheBackupIsTheOldFileAndNoLaterRunCollectsIt) {
    batch.Options.Backup = GetParam().mode;
    const bool attributes = ::setxattr(file.c_str(), "user.note", "kept", 4, 0) == 0;
    const struct stat old = StatusOf(file);
    Run();

    const std::string backup = root + "/" + GetParam().backup;
    EXPECT_EQ(ReadFile(file), "one dog, two dogs\n");
    EXPECT_EQ(ReadFile(backup), "one cat, two cats\n");
    const struct stat kept = StatusOf(backup);
    EXPECT_EQ(kept.st_ino, old.st_ino);
    EXPECT_EQ(kept.st_nlink, 1u);
    EXPECT_EQ(kept.st_mode & 07777, 0640u);
    EXPECT_EQ(kept.st_mtim.tv_sec, old.st_mtim.tv_sec);
    EXPECT_EQ(kept.st_mtim.tv_nsec, old.st_mtim.tv_nsec);
    if (attributes) {
        EXPECT_EQ(UserNote(backup), "kept");
    }
    EXPECT_TRUE(Marked(backup));
    EXPECT_FALSE(Marked(file));
    EXPECT_EQ(StatusOf(file).st_nlink, 1u);

    engine.Statistics().SetRowCount(1);
    WriteFile(file, "cat again\n");
    Run();
    EXPECT_EQ(ReadFile(file), "dog again\n");
    EXPECT_EQ(ReadFile(backup), "one cat, two cats\n");
    for (int row = 1; row <= GridEntryCount(engine.Statistics()); ++row)
        EXPECT_NE(engine.Statistics().Cell(row, 0), backup);
}

INSTANTIATE_TEST_SUITE_P(Modes, BackupByLinkModes,
                         ::testing::Values(LinkCase{"IntoTheBackupFolder", BackupMode::CopyToSubfolder,
                                                    "BACKUP/b.txt"},
                                           LinkCase{"UnderANewName", BackupMode::CopyWithNewName, "~b.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the old inode gets the new contents (a file with two names is written in place) or may stay the
// live file (a read-only file the run may pass over), the backup is a copy of its own.
struct CopyCase {
    const char* name;
    bool secondName;
    bool readOnly;
};

class BackupCopyFallback : public BackupByLinkTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(BackupCopyFallback, TheBackupIsACopyWhereTheOldFileDoesNotStayOld) {
    batch.Options.Backup = BackupMode::CopyToSubfolder;
    batch.Options.ReadOnlyFiles = static_cast<int>(ReadOnlyFilesMode::Skip);
    const std::string twin = root + "/twin";
    if (GetParam().secondName) {
        ASSERT_EQ(::link(file.c_str(), twin.c_str()), 0);
    }
    if (GetParam().readOnly)
        ::chmod(file.c_str(), 0440);
    const struct stat old = StatusOf(file);
    Run();

    const std::string backup = root + "/BACKUP/b.txt";
    EXPECT_EQ(ReadFile(backup), "one cat, two cats\n");
    EXPECT_NE(StatusOf(backup).st_ino, old.st_ino);
    EXPECT_TRUE(Marked(backup));
    EXPECT_FALSE(Marked(file));
    EXPECT_EQ(StatusOf(file).st_ino, old.st_ino);
    if (GetParam().secondName) {
        EXPECT_EQ(ReadFile(twin), "one dog, two dogs\n");
    }
    if (GetParam().readOnly) {
        EXPECT_EQ(ReadFile(file), "one cat, two cats\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BackupCopyFallback,
                         ::testing::Values(CopyCase{"WithASecondName", true, false},
                                           CopyCase{"ReadOnlyAndPassedOver", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A backup link refused where it is made (its name is taken by a folder since the name was chosen) is
// decided on the run's thread before the file changes: the question, whose answer writes the file without
// a backup, leaves it, or stops the run there, so that no later file is written either.
struct RefusedCase {
    const char* name;
    int answer;
    const char* contents;
    const char* note;
    const char* later; // the contents of the next file
};

class RefusedBackupLink : public BackupByLinkTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedBackupLink, IsAskedAboutBeforeTheFileChanges) {
    batch.Options.Backup = BackupMode::CopyWithNewName;
    const std::string later = root + "/c.txt";
    WriteFile(later, "cat\n");
    fs::create_directory(root + "/~b.txt");
    services.ContinueAnswers = {GetParam().answer};
    Run();

    EXPECT_EQ(services.CallCount("AskContinue"), 1u);
    EXPECT_EQ(ReadFile(file), GetParam().contents);
    EXPECT_EQ(StatusOf(file).st_nlink, 1u);
    EXPECT_TRUE(fs::is_empty(root + "/~b.txt"));
    EXPECT_EQ(ReadFile(later), GetParam().later);
    std::string note = "(no row)";
    bool laterRow = false;
    for (int row = 1; row <= GridEntryCount(engine.Statistics()); ++row) {
        if (engine.Statistics().Cell(row, StatisticsColumn::FileName) == file)
            note = engine.Statistics().Cell(row, StatisticsColumn::Note);
        laterRow = laterRow || engine.Statistics().Cell(row, StatisticsColumn::FileName) == later;
    }
    EXPECT_EQ(note, ToCodePage(GetParam().note));
    EXPECT_EQ(laterRow, std::string(GetParam().later) == "dog\n");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedBackupLink,
    ::testing::Values(RefusedCase{"YesWritesItWithoutABackup", AnswerYes, "one dog, two dogs\n", "", "dog\n"},
                      RefusedCase{"NoLeavesIt", AnswerNo, "one cat, two cats\n", "备份失败, 未修改", "dog\n"},
                      RefusedCase{"CancelStopsTheRunThere", AnswerCancel, "one cat, two cats\n",
                                  "备份失败, 未修改", "cat\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whoever may write the files' folder may swap the run's backup folder between two files: for a link to
// a folder elsewhere, or for a folder of their own. The next file's backup then fails as any failed
// backup does (asked about, and left when the answer says so), and nothing reaches the other folder.
struct SwapCase {
    const char* name;
    bool link;
};

class SwappedBackupFolder : public BackupByLinkTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SwappedBackupFolder, ReceivesNoBackupAndTheFileIsLeft) {
    batch.Options.Backup = BackupMode::CopyToSubfolder;
    const std::string second = root + "/c.txt";
    WriteFile(second, "cat\n");
    engine.State().Reset(false);
    engine.ProcessFile(file);
    ASSERT_EQ(ReadFile(root + "/BACKUP/b.txt"), "one cat, two cats\n");

    TemporaryFolder elsewhere;
    fs::rename(root + "/BACKUP", root + "/moved");
    if (GetParam().link)
        fs::create_directory_symlink(elsewhere.Path(), root + "/BACKUP");
    else
        fs::create_directory(root + "/BACKUP");
    const fs::path other = GetParam().link ? elsewhere.Path() : fs::path(root + "/BACKUP");
    services.ContinueAnswers = {AnswerNo};
    engine.ProcessFile(second);

    EXPECT_EQ(services.CallCount("AskContinue"), 1u);
    EXPECT_TRUE(fs::is_empty(other));
    EXPECT_EQ(ReadFile(second), "cat\n");
    EXPECT_EQ(StatusOf(second).st_nlink, 1u);
    EXPECT_EQ(engine.Statistics().Cell(GridEntryCount(engine.Statistics()), StatisticsColumn::Note),
              ToCodePage("备份失败, 未修改"));
}

INSTANTIATE_TEST_SUITE_P(Swaps, SwappedBackupFolder,
                         ::testing::Values(SwapCase{"ForALinkToAFolderElsewhere", true},
                                           SwapCase{"ForAFolderOfSomeoneElse", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
