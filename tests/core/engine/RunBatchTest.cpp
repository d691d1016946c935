/*
 * Runs the batch engine's search and replace over real files in a temporary folder and checks what
 * the files, the statistics, the exit code and the calls to the scripted services say afterwards.
 * A fixture fills the batch definition, a test adjusts its options or queues answers, and a click
 * handler or a direct collect-then-run call does the work. The first fixture has five small files
 * with one occurrence each, so counts of files, rows and questions can be read off directly. The
 * second repeats whole runs over one folder, with a pair whose effect piles up, to show what later
 * runs do with earlier backups.
 */
#include "EngineFixture.h"

#include "engine/ModalAnswer.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Each file f1.txt to f5.txt holds one "cat" and its own number, so one file means one occurrence,
// one statistics row and, when prompting is on, one question. Tests that need another number of
// files or occurrences change the folder or the pairs before they start the run.
class RunBatchTest : public EngineTest {
protected:
    // The root is made canonical because tests compare File(k) as plain text with the paths the
    // engine reports; a temporary folder reached through a symbolic link could otherwise give two
    // spellings of one file.
    RunBatchTest() : root(fs::canonical(folder.Path()).string()) {
        for (int k = 1; k <= 5; ++k)
            WriteFile(File(k), "cat " + std::to_string(k) + "\n");
        AddFolder(root, ToCodePage("无"));
        AddMask("*.txt");
        AddPair("cat", "dog");
        batch.Options.Backup = BackupMode::None;
        batch.Options.PromptEachReplace = false;
        batch.Options.ShowFileList = false;
    }

    std::string File(int k) const { return root + "/f" + std::to_string(k) + ".txt"; }
    // Compares the whole content, so a file that was changed in some other way also counts as not
    // replaced.
    bool Replaced(int k) const { return ReadFile(File(k)) == "dog " + std::to_string(k) + "\n"; }
    int Rewritten() const {
        int count = 0;
        for (int k = 1; k <= 5; ++k)
            count += Replaced(k);
        return count;
    }

    const std::string root;
};

TEST_F(RunBatchTest, RunsEveryFileAndShowsTheStatistics) {
    engine.FindAndReplaceMnuClick();
    EXPECT_EQ(Rewritten(), 5);
    EXPECT_EQ(GridEntryCount(engine.Statistics()), 5);
    EXPECT_EQ(services.Log({"GoToStep", "ShowStatistics", "HideWizard"}),
              (std::vector<std::string>{"GoToStep(8)", "GoToStep(10)", "ShowStatistics()", "HideWizard()"}));
    // The run's own window is the second one opened, hence index 1 below. It gets one message for
    // each of the five files and is finished exactly once.
    ASSERT_EQ(services.ProgressWindows().size(), 2u);
    const ProgressRecord& run = *services.ProgressWindows()[1];
    EXPECT_EQ(run.Caption, ToCodePage("正在替换..."));
    EXPECT_EQ(run.Options, ProgressOption::TextInsteadOfGauge);
    EXPECT_EQ(run.Messages.size(), 5u);
    EXPECT_EQ(run.FinishCalls, 1);
    EXPECT_FALSE(engine.RunInProgress());
}

TEST_F(RunBatchTest, StopDuringTheSecondFileFinishesItAndStartsNoOther) {
    // The run's window reports the stop once it has shown the second file.
    batch.Options.ShowFinalStats = true;
    // Collecting is done apart from the run here, so that the message limit set next counts only
    // the messages of the run's window and cannot stop the collecting.
    ASSERT_TRUE(engine.CollectFiles(false));
    services.CancelProgressAfterMessages = 2;
    engine.RunBatch();
    EXPECT_TRUE(Replaced(1));
    EXPECT_TRUE(Replaced(2));
    EXPECT_EQ(Rewritten(), 2);
    EXPECT_EQ(GridEntryCount(engine.Statistics()), 2);
    EXPECT_EQ(services.CallCount("ShowStatistics"), 1u);
}

TEST_F(RunBatchTest, CancelAtEachQuestionEndsTheRunAfterThatFile) {
    batch.Options.PromptEachReplace = true;
    // One question per file: Yes is for f1.txt, Cancel for f2.txt, and the remaining three files
    // are never asked about.
    services.ConfirmAnswers = {AnswerYes, AnswerCancel};
    engine.FindAndReplaceMnuClick();
    EXPECT_TRUE(Replaced(1));
    // The second file's run was cancelled: it is not written, but its findings are recorded.
    EXPECT_EQ(Rewritten(), 1);
    EXPECT_EQ(GridEntryCount(engine.Statistics()), 2);
    EXPECT_EQ(engine.Statistics().Cell(2, 2), "0");
}

TEST_F(RunBatchTest, YesToAllStopsLaterConfirmationsInLaterFiles) {
    batch.Options.PromptEachReplace = true;
    // No leaves f1.txt alone; Yes to all replaces in f2.txt and covers f3.txt to f5.txt without
    // asking. That gives four rewritten files from two questions.
    services.ConfirmAnswers = {AnswerNo, AnswerYesToAll};
    engine.FindAndReplaceMnuClick();
    EXPECT_FALSE(Replaced(1));
    EXPECT_EQ(Rewritten(), 4);
    EXPECT_EQ(services.CallCount("ConfirmReplacement"), 2u);
    // The answer holds for the run only: the option in the batch definition must not be switched
    // off by it, or the next run would no longer ask.
    EXPECT_TRUE(batch.Options.PromptEachReplace);
}

TEST_F(RunBatchTest, UnattendedShowsProgressInTheTitleAndPutsItBack) {
    services.Unattended = true;
    batch.Options.PromptEachReplace = true;
    batch.Options.ShowFileList = true;
    // Two files go before collecting, so the total in the title has to be the number of files
    // found, 3, and not a fixed 5.
    for (int k = 4; k <= 5; ++k)
        fs::remove(File(k));
    engine.FindAndReplaceMnuClick();
    EXPECT_EQ(Rewritten(), 3);
    EXPECT_EQ(
        services.Log({"SetApplicationTitle"}),
        (std::vector<std::string>{"SetApplicationTitle(\"ZNX [1/3]\")", "SetApplicationTitle(\"ZNX [2/3]\")",
                                  "SetApplicationTitle(\"ZNX [3/3]\")", "SetApplicationTitle(\"Sorvane\")"}));
    EXPECT_EQ(services.CallCount("ConfirmReplacement"), 0u);
    // Prompting and the file list are both switched on above; an unattended run has to pass over
    // them, as nobody is there to answer.
    EXPECT_EQ(services.CallCount("ReviewFileList"), 0u);
    EXPECT_EQ(services.CallCount("ShowStatistics"), 0u);
    EXPECT_TRUE(services.ProgressWindows().empty());
    EXPECT_EQ(engine.ExitCode(), 0);
}

TEST_F(RunBatchTest, WithoutPairsNothingIsTouchedAndTheStringsPageShows) {
    GridClear(batch.Strings);
    batch.Options.ShowFileList = true;
    // Accepts the file list, so that the command gets past the review and reaches the run, where
    // the empty pairs are noticed.
    services.ReviewAnswers = {true};
    engine.FindAndReplaceMnuClick();
    EXPECT_EQ(Rewritten(), 0);
    // The files are collected and reviewed first: the pairs are checked only by the run.
    EXPECT_EQ(
        services.Log({"ReviewFileList", "ShowPage", "ShowInfo"}),
        (std::vector<std::string>{
            "ReviewFileList(false)", "ShowPage(2)",
            ServiceCall{
                "ShowInfo", {ToCodePage("没有指定 \"查找/替换\\ 字符串. 至少必须指定一对字符串.")}, {true}}
                .Text()}));
    EXPECT_EQ(services.CallCount("HideWizard"), 1u);
}

TEST_F(RunBatchTest, UnattendedExitCodeIsOneForAMissingPart) {
    // Goes through the three tables by pointer to member and empties one per pass, leaving the
    // other two filled, so each missing part is shown to be enough for exit code 1.
    for (Table BatchDefinition::*missing :
         {&BatchDefinition::Directories, &BatchDefinition::FileTypes, &BatchDefinition::Strings}) {
        BatchDefinition incomplete;
        incomplete.Directories.SetCell(1, 0, root);
        incomplete.FileTypes.SetCell(1, 0, "*.txt");
        incomplete.Strings.SetCell(1, 0, "cat");
        GridClear(incomplete.*missing);
        ScriptedRunServices quiet;
        quiet.Unattended = true;
        // A fresh engine and fresh services per pass keep the exit code and the call counts of one
        // missing part from mixing with those of the next.
        BatchEngine run(incomplete, quiet);
        run.FindAndReplaceMnuClick();
        EXPECT_EQ(run.ExitCode(), 1);
        EXPECT_EQ(quiet.CallCount("ShowInfo"), 0u);
        // Whoever started the run is told why.
        EXPECT_EQ(quiet.CallCount("Report"), 1u);
    }
    EXPECT_EQ(Rewritten(), 0);
}

struct LeftFileCase {
    const char* name;
    // Makes the third file one the run has a rule or a question for.
    std::function<void(BatchDefinition&, const std::string& third)> prepare;
    // Replies to the questions whether to continue, in order; empty where no question is expected.
    std::vector<int> answers;
    // The third file's statistics row, "" for none; and the exit code of an unattended run.
    std::string row;
    // 0 when nothing was left undone, 2 when the third file needed a change and did not get it.
    // The test also derives from the 2 that one file is counted as left and one report is made.
    int exitCode;
};

// Found by GoogleTest through its name and argument types; without it a failing case would be
// printed as raw bytes instead of its name.
void PrintTo(const LeftFileCase& c, std::ostream* out) {
    *out << c.name;
}

class LeftFilesTest : public RunBatchTest, public ::testing::WithParamInterface<LeftFileCase> {};

// Runs each case unattended and then attended. Row, count of files left and report must be the
// same both times; only the exit code differs, as an attended run gives 0 whatever was left.
TEST_P(LeftFilesTest, UnattendedExitCodeSaysWhetherEveryFileThatNeededAChangeWasChanged) {
    const LeftFileCase& c = GetParam();
    for (bool unattended : {true, false}) {
        WriteFile(File(3), "cat 3\n");
        ASSERT_EQ(chmod(File(3).c_str(), 0644), 0);
        // A copy, because prepare changes options and the shared batch has to be unchanged for the
        // second pass and for the other files' rules.
        BatchDefinition run = batch;
        c.prepare(run, File(3));
        ScriptedRunServices answering;
        answering.Unattended = unattended;
        answering.ContinueAnswers = {c.answers.begin(), c.answers.end()};
        BatchEngine engine(run, answering);
        engine.FindAndReplaceMnuClick();

        // Joins the cells of the third file's row with bars. Cells "1", "1" and an empty note give
        // "1|1|"; no row at all leaves the text empty, which is how a case says that none is
        // expected.
        std::string row;
        for (int r = 1; r <= GridEntryCount(engine.Statistics()); ++r)
            if (engine.Statistics().Cell(r, StatisticsColumn::FileName) == File(3))
                for (int column :
                     {StatisticsColumn::Events, StatisticsColumn::Replacements, StatisticsColumn::Note})
                    row += (row.empty() ? "" : "|") + engine.Statistics().Cell(r, column);
        EXPECT_EQ(row, ToCodePage(c.row)) << "unattended " << unattended;
        EXPECT_EQ(engine.ExitCode(), unattended ? c.exitCode : 0);
        const bool left = c.exitCode == 2;
        EXPECT_EQ(engine.State().FilesLeft, left ? 1 : 0);
        std::vector<std::string> reports;
        // The reported reason is the note of the row, cut out behind the last bar: from "1|0|note"
        // it takes "note".
        if (left)
            reports.push_back(ServiceCall{
                "Report",
                {File(3), ToCodePage(c.row.substr(c.row.rfind('|') + 1))},
                {true, true}}.Text());
        EXPECT_EQ(answering.Log({"Report"}), reports);
        // A file that was left still counts as searched. The list's own size is used instead of 5,
        // since preparations and earlier passes may add entries to the folder.
        EXPECT_EQ(engine.State().FilesSearched, GridEntryCount(engine.FileList()));
        // Leaving the third file must not end the run: the last one is still replaced, or stays so
        // from the first pass.
        EXPECT_EQ(Replaced(5), true);
    }
}

const auto kBinary = [](BatchDefinition& run, const std::string& third, BinaryFilesMode mode) {
    // The explicit length 4 keeps the zero byte; built from the literal alone, the string would
    // end before it and the file would be plain text.
    WriteFile(third, std::string("cat\0", 4));
    run.Options.BinaryFiles = static_cast<int>(mode);
};
const auto kReadOnly = [](BatchDefinition& run, const std::string& third, ReadOnlyFilesMode mode) {
    // A fatal assertion returns from this lambda only, not from the test that called it, and it
    // compiles here because the lambda returns nothing.
    ASSERT_EQ(chmod(third.c_str(), 0444), 0);
    run.Options.ReadOnlyFiles = static_cast<int>(mode);
};

// A left file's row counts no replacement: only what was written is counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeftFilesTest,
    ::testing::Values(
        LeftFileCase{"AllChanged", [](BatchDefinition&, const std::string&) {}, {}, "1|1|", 0},
        LeftFileCase{
            "ReadOnlySkippedByRule",
            [](BatchDefinition& b, const std::string& f) { kReadOnly(b, f, ReadOnlyFilesMode::Skip); },
            {},
            "1|0|只读文件, 未修改",
            2},
        LeftFileCase{
            "ReadOnlySkippedByAnswer",
            [](BatchDefinition& b, const std::string& f) { kReadOnly(b, f, ReadOnlyFilesMode::Ask); },
            {AnswerNo},
            "1|0|只读文件, 未修改",
            2},
        // A binary file left alone is looked into for the count only: it is left when it holds an occurrence.
        LeftFileCase{"BinarySkippedByAnswer",
                     [](BatchDefinition& b, const std::string& f) { kBinary(b, f, BinaryFilesMode::Ask); },
                     {AnswerNo},
                     "1|0|看起来并不像个纯文本文件, 未修改",
                     2},
        LeftFileCase{"BinarySkippedByRule",
                     [](BatchDefinition& b, const std::string& f) { kBinary(b, f, BinaryFilesMode::Skip); },
                     {},
                     "1|0|看起来并不像个纯文本文件, 未修改",
                     2},
        LeftFileCase{"BinaryWithoutAnOccurrence",
                     [](BatchDefinition& b, const std::string& f) {
                         // Still binary, but without "cat": there was nothing to change, so the
                         // file gets no row, is not reported and leaves the exit code at 0.
                         WriteFile(f, std::string("dog\0", 4));
                         b.Options.BinaryFiles = static_cast<int>(BinaryFilesMode::Skip);
                     },
                     {},
                     "",
                     0},
        LeftFileCase{"BackupFailedSkippedByAnswer",
                     [](BatchDefinition& b, const std::string& f) {
                         // A folder where the copy beside the file would go.
                         b.Options.Backup = BackupMode::CopyWithNewName;
                         // For f3.txt the copy would be named ~f3.txt. A folder of that name makes
                         // the backup of this one file fail, while the others can still be copied.
                         fs::create_directories(fs::path(f).parent_path() /
                                                ("~" + fs::path(f).filename().string()));
                     },
                     {AnswerNo},
                     "1|0|备份失败, 未修改",
                     2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunBatchTest, AnUnusablePatternIsReportedOnceBeforeTheFilesAndFindsNothing) {
    // The open parenthesis makes this pattern invalid. The pairs before and after it are good and
    // must still work, so "cat 2" first becomes "dog 2" and then "dog [2]".
    AddPair("dog(", "wolf", "x");
    AddPair("(\\d)", "[$1]", "x");
    engine.FindAndReplaceMnuClick();
    // No file equals "dog k" exactly, because the digit is now in brackets; the zero does not mean
    // that the files were left unwritten. The next check shows the real content.
    EXPECT_EQ(Rewritten(), 0);
    EXPECT_EQ(ReadFile(File(2)), "dog [2]\n");
    EXPECT_EQ(
        InfoTexts(),
        std::vector<std::string>{ToCodePage(
            "正则表达式无效: \"dog(\": missing closing parenthesis (位置 4). 这一对字符串什么也找不到.")});
    // Said before the first file is processed: before the progress window shows the first path.
    const std::vector<std::string> log = services.Log({"ShowInfo", "Progress.SetMessage"});
    // One ShowInfo and five progress messages, one per file. A warning repeated for each file
    // would make the log longer.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log.front().substr(0, 8), "ShowInfo");
}

TEST_F(RunBatchTest, AFailedWriteStopsTheRunAfterThatFileThoughLaterFilesWereUnderWay) {
    // Five folders of one file each; the third cannot take a new file.
    GridClear(batch.Directories);
    // With one file per folder, locking d3 hits just the third file, and any stray file in d4 or
    // d5 can be found by counting entries.
    for (int k = 1; k <= 5; ++k) {
        const std::string sub = root + "/d" + std::to_string(k);
        WriteFile(sub + "/f.txt", "cat\n");
        AddFolder(sub, ToCodePage("无"));
    }
    ImmutableFolder guard(root + "/d3");
    if (!guard.Ok())
        GTEST_SKIP() << "this file system cannot make a folder immutable";

    engine.FindAndReplaceMnuClick();
    // Folders 1 and 2 were done before the failure; 3 could not be written, and 4 and 5 must keep
    // "cat" even if work on them had begun.
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(ReadFile(root + "/d" + std::to_string(k) + "/f.txt"), k < 3 ? "dog\n" : "cat\n") << k;
    EXPECT_EQ(InfoTexts(),
              std::vector<std::string>{ToCodePage("发生意外错误, 在保存文件 \"") + root + "/d3/f.txt" +
                                       ToCodePage("\". 请从备份中恢复 该文件.\n\n批处理被停止.")});
    // The statistics end with the file that failed, and nothing of the files after it is left behind.
    EXPECT_EQ(GridEntryCount(engine.Statistics()), 3);
    EXPECT_EQ(engine.Statistics().Cell(3, 0), root + "/d3/f.txt");
    // Exactly one entry means only f.txt itself; a temporary file prepared ahead and not removed
    // would make it two.
    for (int k = 4; k <= 5; ++k)
        EXPECT_EQ(
            std::distance(fs::directory_iterator(root + "/d" + std::to_string(k)), fs::directory_iterator()),
            1);
}

// What a run cleans up it knows from its record, never from a name: a file that only looks like a
// temporary file of ours is someone's file.
TEST_F(RunBatchTest, AFileNamedLikeATemporaryFileIsLeftAlone) {
    // The name does not match "*.txt", so the file is not searched either; only a cleanup going by
    // names could touch it.
    const std::string lookAlike = root + "/.f1.txt.sorvane-AbC123";
    WriteFile(lookAlike, "someone's notes");
    engine.FindAndReplaceMnuClick();
    EXPECT_EQ(ReadFile(lookAlike), "someone's notes");
    EXPECT_EQ(Rewritten(), 5);
}

TEST_F(RunBatchTest, StatisticsNeverHoldRowsOfAnEarlierRun) {
    engine.FindAndReplaceMnuClick();
    engine.FindAndReplaceMnuClick();
    // The first run turned every "cat" into "dog", so the second finds nothing. Any row here would
    // be one of the five left over from the first.
    EXPECT_EQ(GridEntryCount(engine.Statistics()), 0);
    WriteFile(File(1), "cat");
    engine.FindAndReplaceMnuClick();
    EXPECT_EQ(GridEntryCount(engine.Statistics()), 1);
}

TEST_F(RunBatchTest, ASecondCommandDuringARunIsRefused) {
    int nested = 0;
    services.OnPumpMessages = [&] {
        // Issues the second command from inside the run's message pumping. The counter rises only
        // while a run is in progress, so pumping before that does not use up the single attempt,
        // and later pumping does not repeat it.
        if (engine.RunInProgress() && nested++ == 0)
            engine.FindAndReplaceMnuClick();
    };
    engine.FindAndReplaceMnuClick();
    EXPECT_EQ(Rewritten(), 5);
    // A second run, nested or queued, would hide the wizard again.
    EXPECT_EQ(services.CallCount("HideWizard"), 1u);
}

} // namespace

namespace {

// Whole runs over one folder, again and again, as a user repeats a batch.
class RepeatedRunTest : public EngineTest {
protected:
    RepeatedRunTest() : root(fs::canonical(folder.Path()).string()) {
        WriteFile(root + "/a.txt", "version 1");
        AddFolderAll(root);
        AddMask("*");
        // The replacement contains the search text, so every run finds it again and adds one "x":
        // "version 1" becomes "version x 1", then "version x x 1". The number of x's tells how
        // many runs have changed a file, and a backup that was searched by mistake would show it
        // too.
        AddPair("version", "version x");
        batch.Options.PromptEachReplace = false;
        batch.Options.ShowFileList = false;
        batch.Options.ShowFinalStats = false;
    }

    void RunTimes(int times) {
        for (int k = 0; k < times; ++k)
            engine.FindAndReplaceMnuClick();
    }

    // Lists folders as well as files, so an unexpected empty backup folder is noticed. Sorting is
    // needed because directory iteration has no fixed order; it goes by byte, which puts
    // "BACKUP/..." before "BACKUP001" and capitals before small letters.
    std::vector<std::string> Tree() const {
        std::vector<std::string> paths;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            paths.push_back(fs::relative(entry.path(), root).string());
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    const std::string root;
};

TEST_F(RepeatedRunTest, BackupFoldersOfEarlierRunsAreNeverCollected) {
    // A folder of the user's that happens to bear the name is searched as any other.
    WriteFile(root + "/BACKUP/mine.txt", "version 0");
    // BACKUP is taken by the user's folder, so this run's copy of a.txt goes to BACKUP001. That
    // folder must exist as the program's own before the stray file is put into it.
    RunTimes(1);
    // What lies in a backup folder of the program's is left alone, whoever put it there.
    WriteFile(root + "/BACKUP001/stray.txt", "version s");
    RunTimes(2);
    EXPECT_EQ(ReadFile(root + "/BACKUP001/stray.txt"), "version s");
    EXPECT_EQ(ReadFile(root + "/a.txt"), "version x x x 1");
    EXPECT_EQ(ReadFile(root + "/BACKUP/mine.txt"), "version x x x 0");
    // Each backup holds the text as it was before its run: BACKUP001 has no x, BACKUP002 one and
    // BACKUP003 two. The user's BACKUP folder, searched like any other, gets its own series
    // inside, beginning with the plain name.
    EXPECT_EQ(ReadFile(root + "/BACKUP001/a.txt"), "version 1");
    EXPECT_EQ(ReadFile(root + "/BACKUP002/a.txt"), "version x 1");
    EXPECT_EQ(ReadFile(root + "/BACKUP003/a.txt"), "version x x 1");
    EXPECT_EQ(ReadFile(root + "/BACKUP/BACKUP/mine.txt"), "version 0");
    EXPECT_EQ(Tree(), (std::vector<std::string>{"BACKUP", "BACKUP/BACKUP", "BACKUP/BACKUP/mine.txt", "BACKUP/BACKUP001",
                                                "BACKUP/BACKUP001/mine.txt", "BACKUP/BACKUP002",
                                                "BACKUP/BACKUP002/mine.txt", "BACKUP/mine.txt", "BACKUP001",
                                                "BACKUP001/a.txt", "BACKUP001/stray.txt", "BACKUP002", "BACKUP002/a.txt", "BACKUP003",
                                                "BACKUP003/a.txt", "a.txt"}));
}

TEST_F(RepeatedRunTest, BackupCopiesBesideTheFileAreNeverCollected) {
    batch.Options.Backup = BackupMode::CopyWithNewName;
    RunTimes(2);
    EXPECT_EQ(ReadFile(root + "/a.txt"), "version x x 1");
    EXPECT_EQ(ReadFile(root + "/~a.txt"), "version 1");
    EXPECT_EQ(ReadFile(root + "/~a.txt001"), "version x 1");
    // The mask "*" matches ~a.txt too, so had the second run collected it, a copy of the copy
    // would appear here and its text would have gained an x.
    EXPECT_EQ(Tree(), (std::vector<std::string>{"a.txt", "~a.txt", "~a.txt001"}));
}

TEST_F(RepeatedRunTest, BackupFoldersWhosePathsDifferOnlyInLetterCaseAreTwo) {
    fs::remove(root + "/a.txt");
    WriteFile(root + "/A/x.txt", "version A");
    WriteFile(root + "/a/x.txt", "version a");
    // Takes the plain name in the folder "a" only, so its run must move on to BACKUP001 while "A"
    // can still use BACKUP. If the two paths were treated as one, a copy would land under the
    // wrong name or over this file. The text has no "version", so only overwriting could change
    // it.
    WriteFile(root + "/a/BACKUP/x.txt", "an earlier copy");
    GridClear(batch.Directories);
    AddFolder(root + "/A", ToCodePage("无"));
    AddFolder(root + "/a", ToCodePage("无"));
    RunTimes(1);
    EXPECT_EQ(services.CallCount("AskContinue"), 0u);
    EXPECT_EQ(ReadFile(root + "/A/BACKUP/x.txt"), "version A");
    EXPECT_EQ(ReadFile(root + "/a/BACKUP001/x.txt"), "version a");
    EXPECT_EQ(ReadFile(root + "/a/BACKUP/x.txt"), "an earlier copy");
}

} // namespace
