/*
 * Checks the console side of a run: how texts become single lines, how statistics are printed, how
 * questions are answered with nobody there, and how a signal ends the work. Most tests write to
 * string streams without an engine; the last one runs a BatchEngine of its own on the fixture's
 * batch, with console services instead of the recording ones. Chinese texts go in through
 * ToCodePage and are expected back as UTF-8.
 */
#include "EngineFixture.h"

#include "engine/BatchEngine.h"
#include "engine/ConsoleRun.h"
#include "engine/ConsoleRunServices.h"
#include "engine/ModalAnswer.h"
#include "engine/RunTables.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

namespace {

struct LineCase {
    const char* name;
    std::string subject;
    std::string text;
    std::string line;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class ConsoleLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConsoleLineTest, IsOneLineInUtf8StartingWithTheSubject) {
    const LineCase& c = GetParam();
    EXPECT_EQ(ConsoleLine(ToCodePage(c.subject), ToCodePage(c.text)), c.line);
}

// Line breaks at the end of a text vanish, while an ordinary space there is kept. A tab becomes
// "?" in either part; a line break becomes "?" in the subject but a space in the text.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConsoleLineTest,
    ::testing::Values(LineCase{"Chinese", "/数据/a.txt", "没有找到文件.", "/数据/a.txt: 没有找到文件.\n"},
                      LineCase{"LineBreaksBecomeOneSpace", "/a", "批处理\n\n被停止.\r\n",
                               "/a: 批处理 被停止.\n"},
                      LineCase{"NoDoubleSpaceAtABreak", "/a", "备份失败!\n\n文件 ", "/a: 备份失败! 文件 \n"},
                      // A name may hold any byte but the separator: the line stays one line.
                      LineCase{"ControlBytesInTheName", "/a\nb\tc", "x\ty", "/a?b?c: x?y\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleRunTest, StatisticsAreTabSeparatedWithTotalsOfWhatWasWritten) {
    Table statistics = MakeStatisticsTable();
    AppendStatisticsRow(statistics, {ToCodePage("/数据/a.txt"), 3, 2, {}});
    AppendStatisticsRow(statistics, {"/b\tc.txt", 4, 4, ToCodePage("只读文件, 未修改")});
    AppendStatisticsRow(statistics, {"/d.txt", 1, 0, {}});
    std::ostringstream out;
    // The 7 is passed in and is not a count of rows. Events add up over all rows, 3 + 4 + 1 = 8.
    // The second row has a note, so its 4 replacements are left out, and the third has none: 1
    // file and 2 replacements remain.
    WriteConsoleStatistics(statistics, 7, out);
    EXPECT_EQ(out.str(), "/数据/a.txt\t3\t2\n"
                         "/b?c.txt\t4\t4\t只读文件, 未修改\n"
                         "/d.txt\t1\t0\n"
                         "总计\t7\t1\t8\t2\n");
}

TEST(ConsoleRunTest, QuestionsLeaveTheFileAndGoOn) {
    std::ostringstream errors;
    ConsoleRunServices services(errors, "job.ini");
    EXPECT_TRUE(services.IsUnattended());
    EXPECT_EQ(services.AskContinue("?", "a", "b", "c", "d"), AnswerNo);
    EXPECT_EQ(errors.str(), "");
    // This call names no subject, so the line begins with the name given to the constructor.
    services.ShowInfo(ToCodePage("没有指定文件类型."));
    services.ShowInfoAbout("/x", "y");
    EXPECT_EQ(errors.str(), "job.ini: 没有指定文件类型.\n/x: y\n");
}

class ConsoleStopTest : public EngineTest {};

TEST_F(ConsoleStopTest, ASignalStopsTheRunAsAStopButtonWould) {
    for (const char* name : {"a.txt", "b.txt"})
        WriteFile(folder / name, "cat\n");
    AddFolder(folder.Path().string(), ToCodePage("无"));
    AddMask("*.txt");
    AddPair("cat", "dog");
    batch.Options.Backup = BackupMode::None;
    std::ostringstream errors;
    ConsoleRunServices console(errors, "job.ini");
    BatchEngine run(batch, console);
    // As the handler leaves it once a signal came before the first file.
    const volatile std::sig_atomic_t interrupted = SIGTERM;
    // The engine needs the services to be built and this call needs the engine's state, so it can
    // only stand between the construction and the run.
    console.StopWhen(interrupted, run.State());
    run.FindAndReplaceMnuClick();
    // A stopped run ends with 2, apart from the 1 of an unattended run that could not start.
    EXPECT_EQ(run.ExitCode(), 2);
    EXPECT_EQ(ReadFile(folder / "a.txt"), "cat\n");
    EXPECT_EQ(ReadFile(folder / "b.txt"), "cat\n");
}

} // namespace
