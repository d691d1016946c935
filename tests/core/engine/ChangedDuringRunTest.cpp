// Files that someone else changes while the run holds them, folders swapped under it, and what the
// statistics then claim.

#include "EngineFixture.h"

#include "engine/ModalAnswer.h"
#include "engine/RunTables.h"
#include "platform/CodePage.h"

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ChangedDuringRunTest : public EngineTest {
protected:
    ChangedDuringRunTest() {
        AddFolderAll(folder.Path().string());
        AddMask("*.txt");
        AddPair("cat", "dog");
        batch.Options.Backup = BackupMode::None;
        batch.Options.ShowFileList = false;
        batch.Options.ShowFinalStats = false;
        batch.Options.PromptEachReplace = true;
    }

    std::string Row(int row) {
        const Table& statistics = engine.Statistics();
        return statistics.Cell(row, StatisticsColumn::Events) + " " +
               statistics.Cell(row, StatisticsColumn::Replacements) + " " +
               statistics.Cell(row, StatisticsColumn::Note);
    }
};

struct EditCase {
    const char* name;
    bool hardLinked;
    std::function<void(const std::string& path)> edit;
    std::string expected;
};

class EditWhileConfirmingTest : public ChangedDuringRunTest,
                                public ::testing::WithParamInterface<EditCase> {};

// An editor saves the file while its confirmation is open; the user then says yes. The save is kept,
// the file's row says why it was not written, and the user is told.
TEST_P(EditWhileConfirmingTest, TheEditIsKeptAndTheFileReported) {
    const EditCase& c = GetParam();
    const std::string file = folder / "a.txt";
    WriteFile(file, "one cat\n");
    if (c.hardLinked) {
        ASSERT_EQ(::link(file.c_str(), (folder / "twin.dat").c_str()), 0);
    }
    services.OnConfirmReplacement = [&](const std::string&) {
        c.edit(file);
        services.OnConfirmReplacement = nullptr;
    };
    services.ConfirmAnswers = {AnswerYes};
    engine.FindAndReplaceMnuClick();

    EXPECT_EQ(ReadFile(file), c.expected);
    EXPECT_EQ(Row(1), "1 0 " + ToCodePage("读取后被其他程序修改, 未修改"));
    EXPECT_EQ(engine.State().FilesLeft, 1);
    EXPECT_EQ(InfoTexts(),
              std::vector<std::string>{
                  ToCodePage("文件 \"") + file +
                  ToCodePage("\" 在读取之后被其他程序修改过. 为了不丢失那些修改, 这个文件没有被写入.")});
}

void SaveByRename(const std::string& path) {
    WriteFile(path + ".new", "the editor's cat\n");
    fs::rename(path + ".new", path);
}
void SaveInPlace(const std::string& path) {
    WriteFile(path, "one bat\n"); // the same size, the same inode
}
void Append(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    (void)!::write(fd, "two cats\n", 9);
    ::close(fd);
}
void TouchOnly(const std::string& path) {
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditWhileConfirmingTest,
    ::testing::Values(EditCase{"SavedByRename", false, SaveByRename, "the editor's cat\n"},
                      EditCase{"SavedInPlace", false, SaveInPlace, "one bat\n"},
                      EditCase{"Appended", false, Append, "one cat\ntwo cats\n"},
                      EditCase{"OnlyItsTimeChanged", false, TouchOnly, "one cat\n"},
                      EditCase{"HardLinkedSavedInPlace", true, SaveInPlace, "one bat\n"},
                      EditCase{"HardLinkedAppended", true, Append, "one cat\ntwo cats\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A subfolder swapped for a link while the run is under way: the run never follows it out of the
// listed folder, and the file it already holds is written where it really is.
TEST_F(ChangedDuringRunTest, AFolderSwappedForALinkIsNotFollowed) {
    TemporaryFolder elsewhere;
    WriteFile(folder / "sub/a.txt", "a cat\n");
    WriteFile(folder / "sub/b.txt", "b cat\n");
    WriteFile(elsewhere / "b.txt", "someone else's cat\n");
    services.OnConfirmReplacement = [&](const std::string&) {
        fs::rename(folder / "sub", folder / "sub.old");
        fs::create_directory_symlink(elsewhere.Path(), folder / "sub");
        services.OnConfirmReplacement = nullptr;
    };
    services.ConfirmAnswers = {AnswerYes, AnswerYes};
    engine.FindAndReplaceMnuClick();

    EXPECT_EQ(ReadFile(elsewhere / "b.txt"), "someone else's cat\n");
    EXPECT_EQ(ReadFile(folder / "sub.old/a.txt"), "a dog\n");
    EXPECT_EQ(ReadFile(folder / "sub.old/b.txt"), "b cat\n");
}

// A file is written whole or not at all: yes to the first occurrence, then cancel all at the second.
TEST_F(ChangedDuringRunTest, CancelAllHalfwayThroughAFileWritesNothingOfIt) {
    const std::string file = folder / "a.txt";
    WriteFile(file, "cat and cat\n");
    services.ConfirmAnswers = {AnswerYes, AnswerCancel};
    engine.FindAndReplaceMnuClick();
    EXPECT_EQ(ReadFile(file), "cat and cat\n");
    EXPECT_EQ(Row(1), "2 0 " + ToCodePage("批处理被停止, 未修改"));
}

// "For all files" after a failed backup is asked once: the later files go on without a backup.
TEST_F(ChangedDuringRunTest, YesToAllAfterAFailedBackupIsNotAskedAgain) {
    batch.Options.PromptEachReplace = false;
    batch.Options.Backup = BackupMode::CopyWithNewName;
    batch.Options.BackupPrefix = "no/such/folder/";
    WriteFile(folder / "a.txt", "cat\n");
    WriteFile(folder / "b.txt", "cat\n");
    WriteFile(folder / "c.txt", "cat\n");
    services.ContinueAnswers = {AnswerYesToAll};
    engine.FindAndReplaceMnuClick();
    EXPECT_EQ(services.CallCount("AskContinue"), 1u);
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_EQ(ReadFile(folder / name), "dog\n") << name;
}

// What is counted is what happened: a file left after a "no" at a question shows no replacement.
TEST_F(ChangedDuringRunTest, AFileLeftAtAQuestionCountsNoReplacement) {
    batch.Options.PromptEachReplace = false;
    batch.Options.ReadOnlyFiles = static_cast<int>(ReadOnlyFilesMode::Ask);
    WriteFile(folder / "a.txt", "cat cat\n");
    ::chmod((folder / "a.txt").c_str(), 0444);
    services.ContinueAnswers = {AnswerNo};
    engine.FindAndReplaceMnuClick();
    EXPECT_EQ(Row(1), "2 0 " + ToCodePage("只读文件, 未修改"));
    EXPECT_EQ(engine.State().FilesLeft, 1);
}

// A state folder that another user could change cannot hold the record of rewrites: the run says so
// and rewrites nothing.
TEST_F(ChangedDuringRunTest, NothingIsRewrittenWithoutAPrivateRecord) {
    batch.Options.PromptEachReplace = false;
    WriteFile(folder / "a.txt", "cat\n");
    const std::string open = folder / "open";
    fs::create_directories(open);
    ::chmod(open.c_str(), 0777);
    const std::string saved = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    ::setenv("XDG_STATE_HOME", (open + "/state").c_str(), 1);
    engine.FindAndReplaceMnuClick();
    ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
    EXPECT_EQ(ReadFile(folder / "a.txt"), "cat\n");
    ASSERT_EQ(InfoTexts().size(), 1u);
    EXPECT_NE(InfoTexts()[0].find(open + "/state/sorvane/pending"), std::string::npos);
}

} // namespace
