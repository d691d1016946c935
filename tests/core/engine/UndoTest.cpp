#include "EngineFixture.h"

#include "engine/ModalAnswer.h"
#include "platform/CodePage.h"
#include "platform/OpenedFile.h"
#include "platform/PreparedRewrite.h"
#include "platform/RunJournal.h"

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What undo must give back of a file: its contents and every piece of metadata but the change time,
// which no one can set.
std::string Facts(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return "missing";
    std::string facts = std::to_string(status.st_mode) + " " + std::to_string(status.st_uid) + ":" +
                        std::to_string(status.st_gid) + " x" + std::to_string(status.st_nlink) + " m" +
                        std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
    if (!S_ISLNK(status.st_mode))
        facts += " a" + std::to_string(status.st_atim.tv_sec) + "." + std::to_string(status.st_atim.tv_nsec);
    char archive = 0;
    facts += ::lgetxattr(path.c_str(), "user.sorvane.archive", &archive, 0) >= 0 ? " archive" : "";
    if (S_ISLNK(status.st_mode))
        return facts + " -> " + fs::read_symlink(path).string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOATIME);
    char block[4096];
    const ssize_t got = fd >= 0 ? ::read(fd, block, sizeof block) : -1;
    if (fd >= 0)
        ::close(fd);
    return facts + " [" + std::string(block, got > 0 ? static_cast<std::size_t>(got) : 0) + "]";
}

void SetTimes(const std::string& path, long nanoseconds) {
    const struct timespec times[2] = {{1'600'000'000, nanoseconds}, {1'600'000'111, nanoseconds + 1}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A run over a plain file, a link to a file outside the tree, a file with a second hard link (written
// in place), a read-only file, and three files that change after the run: one is edited, one deleted,
// and the folder of one is made immutable.
class UndoTest : public EngineTest, public ::testing::WithParamInterface<BackupMode> {
protected:
    UndoTest() : root(fs::canonical(folder.Path()).string()), journal(root + "/data/last-run") {
        Write("tree/plain.txt", "a cat\n", 0640);
        Write("outside/target.txt", "a linked cat\n", 0644);
        fs::create_symlink("../outside/target.txt", root + "/tree/link.txt");
        Write("tree/hard.txt", "a hard cat\n", 0644);
        ::link((root + "/tree/hard.txt").c_str(), (root + "/tree/hard.lnk").c_str());
        Write("tree/readonly.txt", "a read-only cat\n", 0444);
        Write("tree/edited.txt", "an edited cat\n", 0644);
        Write("tree/deleted.txt", "a deleted cat\n", 0644);
        Write("tree/locked/file.txt", "a locked cat\n", 0600);
        AddFolderAll(root + "/tree");
        AddMask("*.txt");
        AddPair("cat", "dog");
        batch.Options.PromptEachReplace = false;
        batch.Options.ShowFileList = false;
        batch.Options.ShowFinalStats = false;
        batch.Options.ReadOnlyFiles = static_cast<int>(ReadOnlyFilesMode::AlwaysModify);
        batch.Options.Backup = GetParam();
        engine.SetUndoJournal(&journal);
    }

    void Write(const std::string& relative, const std::string& contents, mode_t mode) {
        WriteFile(root + "/" + relative, contents);
        ::chmod((root + "/" + relative).c_str(), mode);
        SetTimes(root + "/" + relative, 123456789);
    }

    std::map<std::string, std::string> AllFacts() {
        std::map<std::string, std::string> facts;
        for (const char* name :
             {"tree/plain.txt", "tree/link.txt", "outside/target.txt", "tree/hard.txt", "tree/hard.lnk",
              "tree/readonly.txt", "tree/edited.txt", "tree/deleted.txt", "tree/locked/file.txt"})
            facts[name] = Facts(root + "/" + name);
        return facts;
    }

    std::string Path(const std::string& relative) const { return root + "/" + relative; }

    const std::string root;
    RunJournal journal;
};

TEST_P(UndoTest, GivesBackEveryByteAndMetadataAndNamesWhatChangedSince) {
    const auto before = AllFacts();
    struct stat hardBefore {};
    ::stat(Path("tree/hard.txt").c_str(), &hardBefore);
    engine.FindAndReplaceMnuClick();
    ASSERT_EQ(ReadFile(Path("tree/plain.txt")), "a dog\n");
    ASSERT_EQ(ReadFile(Path("outside/target.txt")), "a linked dog\n");

    WriteFile(Path("tree/edited.txt"), "an edited dog, edited again\n");
    fs::remove(Path("tree/deleted.txt"));
    ImmutableFolder locked(Path("tree/locked"));

    const UndoOutcome undo = UndoLastRun(root + "/data/last-run");
    EXPECT_EQ(undo.Result, UndoOutcome::Kind::Undone);
    EXPECT_EQ(undo.ChangedSince, std::vector<std::string>{Path("tree/edited.txt")});
    EXPECT_EQ(undo.Missing, std::vector<std::string>{Path("tree/deleted.txt")});
    EXPECT_EQ(undo.Restored.size(), locked.Ok() ? 4u : 5u);
    auto after = AllFacts();
    EXPECT_EQ(after["tree/edited.txt"], Facts(Path("tree/edited.txt")));
    EXPECT_NE(after["tree/edited.txt"].find("edited again"), std::string::npos);
    for (const char* same : {"tree/plain.txt", "tree/link.txt", "outside/target.txt", "tree/hard.txt",
                             "tree/hard.lnk", "tree/readonly.txt"})
        EXPECT_EQ(after[same], before.at(same)) << same;
    struct stat hardAfter {};
    ::stat(Path("tree/hard.txt").c_str(), &hardAfter);
    EXPECT_EQ(hardAfter.st_ino, hardBefore.st_ino)
        << "the hard-linked file must stay one file with two names";

    if (locked.Ok()) {
        // The immutable folder refused; the journal stays open for another try once it is writable.
        EXPECT_EQ(undo.Failed, std::vector<std::string>{Path("tree/locked/file.txt")});
        EXPECT_EQ(ReadFile(Path("tree/locked/file.txt")), "a locked dog\n");
    }
}

TEST_P(UndoTest, ASecondUndoDoesNothingAndSaysSo) {
    engine.FindAndReplaceMnuClick();
    const UndoOutcome first = UndoLastRun(root + "/data/last-run");
    ASSERT_EQ(first.Result, UndoOutcome::Kind::Undone);
    WriteFile(Path("tree/plain.txt"), "a dog\n");
    const UndoOutcome second = UndoLastRun(root + "/data/last-run");
    EXPECT_EQ(second.Result, UndoOutcome::Kind::AlreadyUndone);
    EXPECT_EQ(ReadFile(Path("tree/plain.txt")), "a dog\n");
}

TEST_P(UndoTest, AFolderThatRefusedIsPutBackByTheNextUndo) {
    engine.FindAndReplaceMnuClick();
    {
        ImmutableFolder locked(Path("tree/locked"));
        if (!locked.Ok())
            GTEST_SKIP() << "this file system cannot make a folder immutable";
        EXPECT_EQ(UndoLastRun(root + "/data/last-run").Failed.size(), 1u);
    }
    const UndoOutcome again = UndoLastRun(root + "/data/last-run");
    EXPECT_EQ(again.Result, UndoOutcome::Kind::Undone);
    EXPECT_EQ(ReadFile(Path("tree/locked/file.txt")), "a locked cat\n");
    EXPECT_EQ(UndoLastRun(root + "/data/last-run").Result, UndoOutcome::Kind::AlreadyUndone);
}

TEST_P(UndoTest, AFolderSwappedForALinkSinceTheRunIsNotEntered) {
    engine.FindAndReplaceMnuClick();
    ASSERT_EQ(ReadFile(Path("tree/locked/file.txt")), "a locked dog\n");
    // Someone who may write the tree moves a folder out of it and leaves a link to it in its place: an
    // undo must not write through that link, whatever the files there hold.
    fs::rename(Path("tree/locked"), Path("elsewhere"));
    fs::create_symlink(Path("elsewhere"), Path("tree/locked"));
    const std::string outside = Facts(Path("elsewhere/file.txt"));

    const UndoOutcome undo = UndoLastRun(root + "/data/last-run");
    EXPECT_EQ(undo.Failed, std::vector<std::string>{Path("tree/locked/file.txt")});
    EXPECT_EQ(Facts(Path("elsewhere/file.txt")), outside);
    EXPECT_EQ(ReadFile(Path("tree/plain.txt")), "a cat\n");
    EXPECT_EQ(ReadFile(Path("outside/target.txt")), "a linked cat\n");
}

// Where the run's backup is the old file itself, undo takes the old contents from it, and only while it
// still is that file: a backup removed, replaced or edited since, or reached through a folder swapped
// for a link, gives nothing back (the file stays as the run wrote it, and is named).
class UndoFromBackupTest : public UndoTest {};

TEST_P(UndoFromBackupTest, ABackupIsTakenBackOnlyWhileItIsStillTheOldFile) {
    const bool subfolder = GetParam() == BackupMode::CopyToSubfolder;
    const auto backupOf = [&](const std::string& relative) {
        const fs::path file(Path(relative));
        return subfolder ? (file.parent_path() / "BACKUP" / file.filename()).string()
                         : (file.parent_path() / ("~" + file.filename().string())).string();
    };
    engine.FindAndReplaceMnuClick();
    ASSERT_EQ(ReadFile(backupOf("tree/plain.txt")), "a cat\n");

    fs::remove(backupOf("tree/plain.txt"));
    const std::string planted = backupOf("tree/readonly.txt");
    fs::remove(planted);
    WriteFile(planted, "planted\n");
    ::chmod(backupOf("tree/edited.txt").c_str(), 0644);
    WriteFile(backupOf("tree/edited.txt"), "an edited backup\n");
    if (subfolder) {
        fs::rename(Path("tree/locked/BACKUP"), Path("elsewhere"));
        fs::create_directories(Path("swapped"));
        WriteFile(Path("swapped/file.txt"), "planted\n");
        fs::create_directory_symlink(Path("swapped"), Path("tree/locked/BACKUP"));
    }

    const UndoOutcome undo = UndoLastRun(root + "/data/last-run");
    std::set<std::string> lost(undo.Lost.begin(), undo.Lost.end());
    std::set<std::string> expected{Path("tree/plain.txt"), Path("tree/readonly.txt"),
                                   Path("tree/edited.txt")};
    if (subfolder)
        expected.insert(Path("tree/locked/file.txt"));
    EXPECT_EQ(lost, expected);
    EXPECT_EQ(ReadFile(Path("tree/plain.txt")), "a dog\n");
    EXPECT_EQ(ReadFile(Path("tree/readonly.txt")), "a read-only dog\n");
    EXPECT_EQ(ReadFile(Path("tree/edited.txt")), "an edited dog\n");
    EXPECT_EQ(ReadFile(Path("tree/locked/file.txt")), subfolder ? "a locked dog\n" : "a locked cat\n");
    EXPECT_EQ(ReadFile(Path("tree/deleted.txt")), "a deleted cat\n") << "its backup is untouched";
    EXPECT_TRUE(undo.Failed.empty());
}

// The old contents kept in the journal's folder.
int KeptFiles(const std::string& journalFolder) {
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(journalFolder))
        kept += entry.path().filename().string().starts_with("old-");
    return kept;
}

TEST_P(UndoTest, ANewRunReplacesTheJournalAndANoOpRunKeepsIt) {
    engine.FindAndReplaceMnuClick();
    const int keptByTheFirstRun = KeptFiles(root + "/data/last-run");
    ASSERT_GT(keptByTheFirstRun, 0);
    // What a killed run left set aside goes with the next run; a link of that name is no folder of ours.
    fs::create_directories(root + "/data/discarded-1/");
    WriteFile(root + "/data/discarded-1/old-1-1", "left by a kill");
    fs::create_directories(root + "/elsewhere");
    WriteFile(root + "/elsewhere/precious.txt", "keep me");
    fs::create_directory_symlink(root + "/elsewhere", root + "/data/discarded-2");
    // A run that writes nothing leaves the last run's journal as it was.
    batch.Strings = BatchDefinition().Strings;
    AddPair("no such text", "x");
    engine.FindAndReplaceMnuClick();
    batch.Strings = BatchDefinition().Strings;
    AddPair("dog", "cow");
    engine.FindAndReplaceMnuClick();
    ASSERT_EQ(ReadFile(Path("tree/plain.txt")), "a cow\n");
    // Once the run has ended, the last run's journal and what it kept are gone; only this run's are left.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(root + "/data"))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"discarded-2", "last-run"}));
    EXPECT_EQ(ReadFile(root + "/elsewhere/precious.txt"), "keep me");
    EXPECT_EQ(KeptFiles(root + "/data/last-run"), keptByTheFirstRun);
    const UndoOutcome undo = UndoLastRun(root + "/data/last-run");
    EXPECT_EQ(ReadFile(Path("tree/plain.txt")), "a dog\n");
    EXPECT_TRUE(undo.Failed.empty());
    EXPECT_EQ(KeptFiles(root + "/data/last-run"), 0);
}

// A journal that holds six bytes of old contents: the first file fits, the second does not.
class UndoBoundTest : public EngineTest {
protected:
    UndoBoundTest() : journal(folder / "data/last-run", 6) {
        WriteFile(folder / "tree/a.txt", "a cat\n");
        WriteFile(folder / "tree/b.txt", "b cat\n");
        AddFolder(folder / "tree", ToCodePage("无"));
        AddMask("*.txt");
        AddPair("cat", "dog");
        batch.Options.PromptEachReplace = false;
        batch.Options.ShowFileList = false;
        batch.Options.ShowFinalStats = false;
        batch.Options.Backup = BackupMode::None;
        engine.SetUndoJournal(&journal);
    }
    RunJournal journal;
};

TEST_F(UndoBoundTest, PastTheBoundTheRunAsksAndAFileSkippedStaysAsItWas) {
    services.ContinueAnswers = {AnswerNo};
    engine.FindAndReplaceMnuClick();
    ASSERT_EQ(services.CallCount("AskContinue"), 1u);
    EXPECT_EQ(ReadFile(folder / "tree/a.txt"), "a dog\n");
    EXPECT_EQ(ReadFile(folder / "tree/b.txt"), "b cat\n");
    EXPECT_EQ(UndoLastRun(folder / "data/last-run").Restored.size(), 1u);
    EXPECT_EQ(ReadFile(folder / "tree/a.txt"), "a cat\n");
}

TEST_F(UndoBoundTest, AnUnattendedRunGoesOnWithoutUndoAndSaysSoInTheStatistics) {
    services.Unattended = true;
    engine.FindAndReplaceMnuClick();
    EXPECT_EQ(services.CallCount("AskContinue"), 0u);
    EXPECT_EQ(ReadFile(folder / "tree/b.txt"), "b dog\n");
    ASSERT_EQ(GridEntryCount(engine.Statistics()), 2);
    EXPECT_EQ(engine.Statistics().Cell(1, StatisticsColumn::Note), "");
    EXPECT_EQ(engine.Statistics().Cell(2, StatisticsColumn::Note),
              ToCodePage("超过撤销记录的限度, 不能撤销"));
    const UndoOutcome undo = UndoLastRun(folder / "data/last-run");
    EXPECT_EQ(undo.Restored, std::vector<std::string>{folder / "tree/a.txt"});
    EXPECT_EQ(ReadFile(folder / "tree/a.txt"), "a cat\n");
    EXPECT_EQ(ReadFile(folder / "tree/b.txt"), "b dog\n");
}

TEST(UndoJournalTest, NothingToUndoWithoutAJournalOrInAFolderOthersMayWrite) {
    TemporaryFolder folder;
    EXPECT_EQ(UndoLastRun(folder / "none").Result, UndoOutcome::Kind::NothingToUndo);
    fs::create_directories(folder / "open");
    ::chmod((folder / "open").c_str(), 0777);
    WriteFile(folder / "open/journal", "sorvane-run-journal 2 sha256\n");
    EXPECT_EQ(UndoLastRun(folder / "open").Result, UndoOutcome::Kind::NothingToUndo);
}

// The journal keeps an old file by a second name once the new contents are written; a file that is then
// not replaced (changed meanwhile, or the run stopped first) must be left with its own names only.
class UndoJournalNamesTest : public ::testing::Test {
protected:
    UndoJournalNamesTest()
        : root(fs::canonical(folder.Path()).string()), journalFolder(root + "/data/last-run") {
        WriteFile(root + "/tree/a.txt", "a cat\n");
        WriteFile(root + "/tree/b.txt", "a cow\n");
    }

    // Prepares the rewrite of a file of the tree with the journal watching, and drops it unfinished.
    void PrepareAndDrop(RunJournal& journal, const std::string& name) {
        OpenedFile file;
        ASSERT_EQ(OpenFileBeneath(root + "/tree/", root + "/tree/" + name, {}, file), OpenOutcome::Opened);
        std::string contents;
        ASSERT_EQ(ReadOpenedFile(file, contents), ReadResult::Ok);
        RewriteOptions options;
        options.Watcher = &journal;
        PreparedRewrite prepared;
        ASSERT_EQ(PrepareRewrite(file, "a dog\n", options, prepared), PrepareOutcome::Ready);
        EXPECT_EQ(Links(name), 2) << "kept by the journal until the rename";
    }

    nlink_t Links(const std::string& name) const {
        struct stat status {};
        return ::lstat((root + "/tree/" + name).c_str(), &status) == 0 ? status.st_nlink : 0;
    }

    TemporaryFolder folder;
    const std::string root;
    const std::string journalFolder;
};

TEST_F(UndoJournalNamesTest, AFilePreparedAndNeverReplacedKeepsOnlyItsOwnName) {
    {
        RunJournal journal(journalFolder);
        journal.StartRun();
        PrepareAndDrop(journal, "a.txt");
        journal.FinishRun();
    }
    EXPECT_EQ(Links("a.txt"), 1);
    EXPECT_EQ(ReadFile(root + "/tree/a.txt"), "a cat\n");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(journalFolder))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"journal"});
}

// Large files: one written in place keeps its inode, so its old contents are copied into the journal a
// piece at a time; one renamed over has the hash of its new contents computed beside their writing.
// Either way undo knows the file as the run wrote it and gives every old byte back.
TEST_F(UndoJournalNamesTest, ALargeFileComesBackWhole) {
    std::string old;
    for (int k = 0; old.size() < (9u << 20) + 7; ++k)
        old += "line " + std::to_string(k) + " of a cat\n";
    std::string written = old;
    for (std::size_t at = 0; (at = written.find("cat", at)) != std::string::npos;)
        written.replace(at, 3, "dog");
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "written in place" : "renamed over");
        WriteFile(root + "/tree/big.txt", old);
        fs::remove(root + "/tree/big.lnk");
        if (inPlace) {
            ASSERT_EQ(::link((root + "/tree/big.txt").c_str(), (root + "/tree/big.lnk").c_str()), 0);
        }
        {
            RunJournal journal(journalFolder);
            journal.StartRun();
            OpenedFile file;
            ASSERT_EQ(OpenFileBeneath(root + "/tree/", root + "/tree/big.txt", {}, file),
                      OpenOutcome::Opened);
            std::string contents;
            ASSERT_EQ(ReadOpenedFile(file, contents), ReadResult::Ok);
            RewriteOptions options;
            options.Watcher = &journal;
            ASSERT_EQ(RewriteOpenedFile(file, written, options), RewriteOutcome::Done);
            journal.FinishRun();
        }
        ASSERT_TRUE(ReadFile(root + "/tree/big.txt") == written);
        const UndoOutcome undo = UndoLastRun(journalFolder);
        EXPECT_EQ(undo.Restored, std::vector<std::string>{root + "/tree/big.txt"});
        EXPECT_TRUE(ReadFile(root + "/tree/big.txt") == old) << "not every byte came back";
    }
}

// A run killed between an old file's second name and its rename leaves that name; the next run removes
// it before it reads anything, whether its entry was written or not.
TEST_F(UndoJournalNamesTest, TheNextRunRemovesWhatAKilledRunKeptOfFilesItNeverReplaced) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RunJournal journal(journalFolder);
        journal.StartRun();
        PrepareAndDrop(journal, "a.txt");
        // A second name made just before its entry would have been written.
        ::link((root + "/tree/b.txt").c_str(), (journalFolder + "/old-1-99").c_str());
        ::_exit(Links("a.txt") == 2 && Links("b.txt") == 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    RunJournal next(journalFolder);
    next.StartRun();
    EXPECT_EQ(Links("a.txt"), 1) << "entered";
    EXPECT_EQ(Links("b.txt"), 1) << "not entered";
    next.FinishRun();
}

INSTANTIATE_TEST_SUITE_P(Backups, UndoFromBackupTest,
                         ::testing::Values(BackupMode::CopyToSubfolder, BackupMode::CopyWithNewName),
                         [](const auto& info) {
                             return info.param == BackupMode::CopyToSubfolder ? "subfolder" : "newname";
                         });

INSTANTIATE_TEST_SUITE_P(Backups, UndoTest,
                         ::testing::Values(BackupMode::None, BackupMode::CopyToSubfolder,
                                           BackupMode::CopyWithNewName),
                         [](const auto& info) {
                             switch (info.param) {
                             case BackupMode::None:
                                 return "none";
                             case BackupMode::CopyToSubfolder:
                                 return "subfolder";
                             default:
                                 return "newname";
                             }
                         });

} // namespace
