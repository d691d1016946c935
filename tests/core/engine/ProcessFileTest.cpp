/*
 * Exercises the handling of a single file from end to end: whether it counts as text, which
 * encoding it is read in, how the pairs change it, and what becomes of its backup, date, mode and
 * statistics row. A test sets the options and pairs in batch, queues the answers that services
 * gives to questions, calls engine.ProcessFile, then checks the bytes on disk, the statistics and
 * the engine state. Run state and statistics carry over between calls within a test, which the
 * tests with several files rely on; State().Reset(false) marks the start of another run.
 */
#include "EngineFixture.h"

#include "engine/LooksLikeText.h"
#include "engine/ModalAnswer.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// One input with the verdict expected from each test mode. The two verdicts differ for control
// bytes other than NUL and for well-formed UTF-16, whose NUL bytes do not make it binary under
// NulOnly.
struct TextCase {
    const char* name;
    std::string contents;
    bool textByControlBytes;
    bool textByNulOnly;
};

class LooksLikeTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(LooksLikeTextTest, JudgesByTheChosenTest) {
    EXPECT_EQ(LooksLikeText(GetParam().contents, BinaryTestMode::ControlBytes),
              GetParam().textByControlBytes);
    EXPECT_EQ(LooksLikeText(GetParam().contents, BinaryTestMode::NulOnly), GetParam().textByNulOnly);
}

// Takes ints because values such as 0xFF in a list of char would be a narrowing error where char
// is signed. Zero bytes are kept as well, whereas building a string from a bare literal stops at
// the first one.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

// Contents with an embedded NUL are given an explicit length, as in the 7 bytes of "abc\0def". In
// Utf16LittleEndian the units after the byte order mark are 0x0061, 0xD83D and 0xDE00, a letter
// and a complete surrogate pair, so NulOnly accepts it. Dropping half of the pair, or leaving an
// odd number of bytes, makes the same kind of data binary in both modes.
INSTANTIATE_TEST_SUITE_P(
    Bytes, LooksLikeTextTest,
    ::testing::Values(
        TextCase{"Empty", "", true, true}, TextCase{"TabsAndLineEnds", "a\tb\r\nc\nd\re", true, true},
        TextCase{"CodePageText", ToCodePage("所有的文件 are text\r\n") + "\xFF\x80", true, true},
        TextCase{"NulByte", std::string("abc\0def", 7), false, false},
        TextCase{"FormFeed", "page\fbreak", false, true}, TextCase{"EndOfFileMark", "text\x1A", false, true},
        TextCase{"EscapeCodesOfALog", "\x1B[31mred\x1B[0m\n", false, true},
        TextCase{"ControlByteLateInALongText", std::string(1000, 'x') + "\x01", false, true},
        TextCase{"NulLateInALongText", std::string(1000, 'x') + std::string(1, '\0'), false, false},
        TextCase{"ControlByteNearTheStart", "\x0B" + std::string(100, 'x'), false, true},
        TextCase{"Utf16LittleEndian", Bytes({0xFF, 0xFE, 'a', 0, 0x3D, 0xD8, 0x00, 0xDE}), false, true},
        TextCase{"Utf16BigEndian", Bytes({0xFE, 0xFF, 0, 'a', 0, '\n'}), false, true},
        TextCase{"Utf16OddLength", Bytes({0xFF, 0xFE, 'a', 0, 'b'}), false, false},
        TextCase{"Utf16LoneHighSurrogateAtTheEnd", Bytes({0xFF, 0xFE, 'a', 0, 0x3D, 0xD8}), false, false},
        TextCase{"Utf16LoneLowSurrogate", Bytes({0xFF, 0xFE, 0x00, 0xDE, 'a', 0}), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Joins mode, modification time down to the nanosecond, and inode number. The nanoseconds reveal a
// rewrite within the same second, and the inode reveals a file that was replaced by another under
// the same name. A failed stat is reported by EXPECT, because ASSERT cannot be used in a function
// that returns a value; the fields are then all zero.
std::string StatFingerprint(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return std::to_string(info.st_mode) + "/" + std::to_string(info.st_mtim.tv_sec) + "." +
           std::to_string(info.st_mtim.tv_nsec) + "/" + std::to_string(info.st_ino);
}

class ProcessFileTest : public EngineTest {
protected:
    // Every test starts from two occurrences of "cat", one pair that turns them into "dog", and no
    // backup. The expected counts of 2 below come from this text, so changing it means changing
    // them too. Tests that need other pairs clear or replace the table.
    ProcessFileTest() : file(folder / "b.txt") {
        WriteFile(file, "one cat, two cats\n");
        AddPair("cat", "dog");
        batch.Options.Backup = BackupMode::None;
        engine.State().Reset(false);
    }

    std::vector<std::string> StatisticsRows() {
        std::vector<std::string> rows;
        const Table& table = engine.Statistics();
        // Entries begin at row 1, so the loop runs up to and including the entry count. The three
        // joined cells are the file's path, the occurrences found and the occurrences replaced:
        // "b.txt 2 0" would mean two found and none written.
        for (int row = 1; row <= GridEntryCount(table); ++row)
            rows.push_back(table.Cell(row, 0) + " " + table.Cell(row, 1) + " " + table.Cell(row, 2));
        return rows;
    }

    // The note column of each statistics row, and how many files the run counts as left.
    std::vector<std::string> Notes() {
        std::vector<std::string> notes;
        const Table& table = engine.Statistics();
        for (int row = 1; row <= GridEntryCount(table); ++row)
            notes.push_back(table.Cell(row, StatisticsColumn::Note));
        return notes;
    }

    const std::string file;
};

TEST_F(ProcessFileTest, ReplacesRecordsAndKeepsTheDateRoundedToTwoSeconds) {
    // An odd second is needed to see the rounding: 1,700,000,001 comes back as 1,700,000,000,
    // since a DOS time counts in steps of two seconds.
    SetModificationTime(file, 1'700'000'001);
    engine.ProcessFile(file);
    EXPECT_EQ(ReadFile(file), "one dog, two dogs\n");
    EXPECT_EQ(StatisticsRows(), std::vector<std::string>{file + " 2 2"});
    EXPECT_EQ(ModificationTime(file), 1'700'000'000);
}

// Runs the test in one time zone and puts the process's own back afterwards.
class TimeZoneScope {
public:
    // The old value is copied into a string before setenv, which may invalidate the pointer that
    // getenv returned. The C library's time conversions depend on tzset to pick up the changed
    // variable.
    explicit TimeZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // A variable that was absent is removed again instead of being set to some value, so code run
    // later sees the environment as it was.
    ~TimeZoneScope() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // A copy would restore the zone a second time, possibly while another scope is still in force.
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    // Empty when TZ was not set at construction, which the destructor must tell apart from a TZ
    // that was set.
    std::optional<std::string> old_;
};

// DOS dates cover 1980 to 2107 in local time without a daylight-saving mark. The last two cases
// are both 02:30:01 on the Berlin clock but 3600 seconds apart, so a date carried through local
// time alone could come back an hour off. The times outside the DOS range, in 1975 and 2109, must
// keep even their odd second.
TEST_F(ProcessFileTest, KeepsTheFilesOwnDateWhereADosDateCannotHoldIt) {
    const TimeZoneScope berlin("Europe/Berlin");
    struct Case {
        const char* behaviour;
        std::time_t time;
        std::time_t kept;
    };
    const Case cases[] = {
        {"an ordinary date rounds down to two seconds", 1'700'000'001, 1'700'000'000},
        {"before 1980 to the second", 170'000'001, 170'000'001},
        {"after 2107 to the second", 4'400'000'001, 4'400'000'001},
        {"02:30:01 CEST in the repeated hour stays daylight-saving time", 1'698'539'401, 1'698'539'400},
        {"02:30:01 CET in the repeated hour stays standard time", 1'698'543'001, 1'698'543'000},
    };
    for (const Case& c : cases) {
        // The previous turn left "dog" in the file, so it needs an occurrence again. The date is
        // set after the write, because writing would move it to the present.
        WriteFile(file, "cat");
        SetModificationTime(file, c.time);
        engine.ProcessFile(file);
        EXPECT_EQ(ReadFile(file), "dog") << c.behaviour;
        EXPECT_EQ(ModificationTime(file), c.kept) << c.behaviour;
    }
}

TEST_F(ProcessFileTest, WithoutPreserveDateTimeTheFileGetsTheTimeOfTheWrite) {
    batch.Options.PreserveDateTime = false;
    SetModificationTime(file, 1'000'000'000);
    engine.ProcessFile(file);
    // The starting date lies in 2001 and the bound in 2020. The exact moment of the write is
    // unknown, so a bound between the old date and the present is enough to show that the old date
    // was not put back.
    EXPECT_GT(ModificationTime(file), 1'600'000'000);
}

TEST_F(ProcessFileTest, AnEmptyOrUnmatchedFileIsNeitherTouchedNorRecorded) {
    const std::string empty = folder / "empty.txt";
    WriteFile(empty, "");
    WriteFile(file, "nothing here\n");
    // Taken after the last WriteFile, since that write changes the modification time itself. The
    // missing file in the third call must also pass without adding a row.
    const std::string before = StatFingerprint(file);
    engine.ProcessFile(empty);
    engine.ProcessFile(file);
    engine.ProcessFile(folder / "missing.txt");
    EXPECT_EQ(StatFingerprint(file), before);
    EXPECT_TRUE(StatisticsRows().empty());
}

TEST_F(ProcessFileTest, DeclinedReplacementsLeaveTheFileAloneButAreCounted) {
    engine.State().AskEachReplace = true;
    // One answer for each of the two occurrences. With both declined there is nothing to write, so
    // no backup folder appears although backups are switched on, and the row reads 2 found, 0
    // replaced.
    services.ConfirmAnswers = {AnswerNo, AnswerNo};
    batch.Options.Backup = BackupMode::CopyToSubfolder;
    const std::string before = StatFingerprint(file);
    engine.ProcessFile(file);
    EXPECT_EQ(StatFingerprint(file), before);
    EXPECT_FALSE(fs::exists(folder / "BACKUP"));
    EXPECT_EQ(StatisticsRows(), std::vector<std::string>{file + " 2 0"});
}

TEST_F(ProcessFileTest, AppliesThePairsInOrderToTheSameBuffer) {
    AddPair("dog", "wolf");
    engine.ProcessFile(file);
    EXPECT_EQ(ReadFile(file), "one wolf, two wolfs\n");
    // Both pairs count in the one row: two cats become dogs, then those same two dogs become
    // wolves, giving 2 + 2 = 4 found and 4 replaced. Reversing the pairs would leave "dog" in the
    // file.
    EXPECT_EQ(StatisticsRows(), std::vector<std::string>{file + " 4 4"});
}

// The flags describe what the first file shows, except askedAgain, which tells whether a second
// binary file in the same run raises the question again.
struct BinaryCase {
    const char* name;
    BinaryFilesMode mode;
    std::vector<int> answers;
    bool written;
    bool askedAgain;
    bool stopped;
};

// The parameter comes in through WithParamInterface because the fixture already derives from the
// test base class; TestWithParam would bring in that base a second time.
class BinaryFilesTest : public ProcessFileTest, public ::testing::WithParamInterface<BinaryCase> {};

TEST_P(BinaryFilesTest, FollowsTheModeAndTheAnswer) {
    const BinaryCase& c = GetParam();
    batch.Options.BinaryFiles = static_cast<int>(c.mode);
    const std::string second = folder / "c.bin";
    // The explicit length of 4 keeps the trailing NUL, the byte that makes the file binary.
    // Without it the string would be plain "cat" and the mode would have no effect.
    WriteFile(file, std::string("cat\0", 4));
    WriteFile(second, std::string("cat\0", 4));
    services.ContinueAnswers = {c.answers.begin(), c.answers.end()};

    engine.ProcessFile(file);
    EXPECT_EQ(ReadFile(file) == std::string("dog\0", 4), c.written);
    EXPECT_EQ(engine.State().StopRequested, c.stopped);
    // A binary file left alone that holds an occurrence is listed with the reason, never silently.
    EXPECT_EQ(StatisticsRows(), std::vector<std::string>{file + (c.written ? " 1 1" : " 1 0")});
    EXPECT_EQ(Notes(),
              std::vector<std::string>{c.written ? "" : ToCodePage("看起来并不像个纯文本文件, 未修改")});
    EXPECT_EQ(engine.State().FilesLeft, c.written ? 0 : 1);
    if (c.mode == BinaryFilesMode::Ask) {
        ASSERT_EQ(services.CallCount("AskContinue"), 1u);
        const ServiceCall question = FirstCall("AskContinue");
        EXPECT_EQ(question.Arguments[0],
                  ToCodePage("文件 \"") + file +
                      ToCodePage("\" "
                                 "看起来并不像个纯文本文件.修改二进制文件会导致不可预测的结果."
                                 "\n\n您真的要替换这个文件中的字符串吗?"));
        EXPECT_EQ(question.Arguments[2], ToCodePage("在所有二进制文件进行替换"));
    }
    // The second file shows how long an answer lasts. Clearing the recorded calls makes the count
    // start at zero: after a plain Yes or No it reaches 1, after Yes to all it stays 0, as it does
    // in the modes that do not ask. A cancelled run is left out because it has already been
    // stopped.
    if (!c.stopped) {
        services.ClearCalls();
        services.ContinueAnswers = {AnswerYes};
        engine.ProcessFile(second);
        EXPECT_EQ(services.CallCount("AskContinue"), c.askedAgain ? 1u : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BinaryFilesTest,
    ::testing::Values(BinaryCase{"Skip", BinaryFilesMode::Skip, {}, false, false, false},
                      BinaryCase{"TreatAsText", BinaryFilesMode::TreatAsText, {}, true, false, false},
                      BinaryCase{"AskYes", BinaryFilesMode::Ask, {AnswerYes}, true, true, false},
                      BinaryCase{"AskYesToAll", BinaryFilesMode::Ask, {AnswerYesToAll}, true, false, false},
                      BinaryCase{"AskNo", BinaryFilesMode::Ask, {AnswerNo}, false, true, false},
                      BinaryCase{"AskCancel", BinaryFilesMode::Ask, {AnswerCancel}, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProcessFileTest, ABinaryFileIsAskedAboutEvenWhenNoPairWouldMatch) {
    // Seven letters and a NUL, with no "cat" among them. In the asking mode the question comes
    // regardless of whether a pair matches, unlike the listing of a skipped file, which depends on
    // an occurrence.
    WriteFile(file, std::string("nothing\0", 8));
    services.ContinueAnswers = {AnswerYes};
    engine.ProcessFile(file);
    EXPECT_EQ(services.CallCount("AskContinue"), 1u);
}

TEST_F(ProcessFileTest, ASkippedBinaryFileWithoutOccurrencesIsNotListed) {
    batch.Options.BinaryFiles = static_cast<int>(BinaryFilesMode::Skip);
    WriteFile(file, std::string("nothing\0", 8));
    engine.ProcessFile(file);
    // The skipped "cat" file of the parameterised test gets a row with 1 found and 0 replaced.
    // Here nothing would have been replaced anyway, so there is neither a row nor a file counted
    // as left.
    EXPECT_TRUE(StatisticsRows().empty());
    EXPECT_EQ(engine.State().FilesLeft, 0);
}

TEST_F(ProcessFileTest, TheBinaryTestFollowsTheOption) {
    batch.Options.BinaryFiles = static_cast<int>(BinaryFilesMode::Skip);
    const struct {
        const char* behaviour;
        BinaryTestMode test;
        std::string contents;
        bool written;
    } cases[] = {
        {"a form feed is binary by the byte table", BinaryTestMode::ControlBytes, "cat\f\n", false},
        {"a form feed is text when only NUL counts", BinaryTestMode::NulOnly, "cat\f\n", true},
        {"an escape code is text when only NUL counts", BinaryTestMode::NulOnly, "\x1B[1mcat\n", true},
        {"a NUL byte is binary by either test", BinaryTestMode::NulOnly, std::string("cat\0", 4), false},
    };
    for (const auto& c : cases) {
        batch.Options.BinaryTest = static_cast<int>(c.test);
        WriteFile(file, c.contents);
        engine.ProcessFile(file);
        // An untouched file still starts with "cat", or with the escape code followed by "cat"; a
        // written one has "dog" there. The check therefore fits each of the contents above without
        // an expected text of its own.
        EXPECT_EQ(ReadFile(file).starts_with("cat") || ReadFile(file).starts_with("\x1B[1mcat"), !c.written)
            << c.behaviour;
    }
}

struct ReadOnlyCase {
    const char* name;
    ReadOnlyFilesMode mode;
    std::vector<int> answers;
    bool written;
    bool stopped;
};

// Each case starts from a file with mode 0444 and an odd modification second, so one run shows
// whether it was written, whether it is still read-only, and which date it ended up with.
class ReadOnlyFilesTest : public ProcessFileTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyFilesTest, FollowsTheModeAndKeepsTheFileReadOnly) {
    const ReadOnlyCase& c = GetParam();
    batch.Options.ReadOnlyFiles = static_cast<int>(c.mode);
    batch.Options.Backup = BackupMode::CopyToSubfolder;
    SetModificationTime(file, 1'600'000'003);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    services.ContinueAnswers = {c.answers.begin(), c.answers.end()};

    engine.ProcessFile(file);
    EXPECT_EQ(ReadFile(file) == "one dog, two dogs\n", c.written);
    EXPECT_EQ(engine.State().StopRequested, c.stopped);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions along with the set-ID and sticky
    // bits. The mode must be 0444 even after a write, so whatever access the write needed has to
    // be withdrawn again.
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    // The odd second tells the two outcomes apart: a written file gets its date back rounded from
    // ...003 to ...002, while a file left alone keeps ...003 exactly.
    EXPECT_EQ(info.st_mtim.tv_sec, c.written ? 1'600'000'002 : 1'600'000'003);
    // The backup is made before the read-only question, also for a file that is then left alone.
    EXPECT_EQ(ReadFile(folder / "BACKUP/b.txt"), "one cat, two cats\n");
    // Only what was written counts as replaced.
    EXPECT_EQ(StatisticsRows(), std::vector<std::string>{file + (c.written ? " 2 2" : " 2 0")});
    EXPECT_EQ(Notes(), std::vector<std::string>{c.written ? "" : ToCodePage("只读文件, 未修改")});
    EXPECT_EQ(engine.State().FilesLeft, c.written ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ReadOnlyFilesTest,
    ::testing::Values(ReadOnlyCase{"Skip", ReadOnlyFilesMode::Skip, {}, false, false},
                      ReadOnlyCase{"AlwaysModify", ReadOnlyFilesMode::AlwaysModify, {}, true, false},
                      ReadOnlyCase{"AskYes", ReadOnlyFilesMode::Ask, {AnswerYes}, true, false},
                      ReadOnlyCase{"AskYesToAll", ReadOnlyFilesMode::Ask, {AnswerYesToAll}, true, false},
                      ReadOnlyCase{"AskNo", ReadOnlyFilesMode::Ask, {AnswerNo}, false, false},
                      ReadOnlyCase{"AskCancel", ReadOnlyFilesMode::Ask, {AnswerCancel}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProcessFileTest, BackupsGoIntoAFreshNumberedFolderSharedForTheRun) {
    batch.Options.Backup = BackupMode::CopyToSubfolder;
    // An existing BACKUP folder forces the run on to BACKUP001. Both files must land there, so the
    // folder is chosen once and remembered, not searched for again with each file.
    WriteFile(folder / "BACKUP/b.txt", "from an earlier run");
    const std::string other = folder / "c.txt";
    WriteFile(other, "cat\n");
    engine.ProcessFile(file);
    engine.ProcessFile(other);
    EXPECT_EQ(ReadFile(folder / "BACKUP/b.txt"), "from an earlier run");
    EXPECT_EQ(ReadFile(folder / "BACKUP001/b.txt"), "one cat, two cats\n");
    EXPECT_EQ(ReadFile(folder / "BACKUP001/c.txt"), "cat\n");

    // The next run never reuses a folder that exists from before.
    engine.State().Reset(false);
    WriteFile(other, "cat again\n");
    engine.ProcessFile(other);
    EXPECT_EQ(ReadFile(folder / "BACKUP002/c.txt"), "cat again\n");
}

class BackupFolderNameTest : public ProcessFileTest, public ::testing::WithParamInterface<const char*> {};

// A rejected folder name neither stops the run nor drops the backup: the copy goes into the
// default folder. A name with a slash, for example, must not be able to lead the copy into some
// other folder.
TEST_P(BackupFolderNameTest, AnInvalidNameFallsBackToBackup) {
    batch.Options.Backup = BackupMode::CopyToSubfolder;
    batch.Options.BackupFolder = GetParam();
    engine.ProcessFile(file);
    EXPECT_EQ(ReadFile(folder / "BACKUP/b.txt"), "one cat, two cats\n");
}

// No name generator is given, so the cases are numbered. The values themselves could not serve as
// test names, which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Names, BackupFolderNameTest, ::testing::Values(".bak", "a:b", "   ", "a/b", ""));

TEST_F(ProcessFileTest, BackupFolderNameIsTrimmed) {
    batch.Options.Backup = BackupMode::CopyToSubfolder;
    // Spaces and tabs go at both ends, while the space inside the name stays.
    batch.Options.BackupFolder = "  old copies\t";
    engine.ProcessFile(file);
    EXPECT_EQ(ReadFile(folder / "old copies/b.txt"), "one cat, two cats\n");
}

TEST_F(ProcessFileTest, BackupsBesideTheFileUnderPrefixAndSuffix) {
    batch.Options.Backup = BackupMode::CopyWithNewName;
    engine.ProcessFile(file);
    EXPECT_EQ(ReadFile(folder / "~b.txt"), "one cat, two cats\n");

    // A prefix of one space leaves no mark on the name, so the copies are told apart by a number:
    // b.txt001 for the first and b.txt002 for the second. The second call must not overwrite the
    // first copy, hence the different contents.
    batch.Options.BackupPrefix = " ";
    batch.Options.BackupSuffix = "";
    WriteFile(file, "cat");
    engine.ProcessFile(file);
    WriteFile(file, "cat cat");
    engine.ProcessFile(file);
    EXPECT_EQ(ReadFile(folder / "b.txt001"), "cat");
    EXPECT_EQ(ReadFile(folder / "b.txt002"), "cat cat");
}

TEST_F(ProcessFileTest, APrefixThatNamesAnotherFolderIsAFailedBackup) {
    batch.Options.Backup = BackupMode::CopyWithNewName;
    // Taken literally, the prefix would put the copy in the parent directory as b.txt. It is
    // handled as a failed backup instead: the question comes up, and the answer No leaves the file
    // unchanged.
    batch.Options.BackupPrefix = "../";
    services.ContinueAnswers = {AnswerNo};
    engine.ProcessFile(file);
    EXPECT_EQ(services.CallCount("AskContinue"), 1u);
    EXPECT_EQ(ReadFile(file), "one cat, two cats\n");
    EXPECT_FALSE(fs::exists(folder.Path().parent_path() / "b.txt"));
}

TEST_F(ProcessFileTest, AFailedBackupIsAskedAboutAndYesWritesWithoutOne) {
    batch.Options.Backup = BackupMode::CopyToSubfolder;
    const std::string locked = folder / "locked";
    const std::string inside = locked + "/b.txt";
    WriteFile(inside, "cat");
    // The file has to exist before the folder is made immutable, because nothing can be created in
    // it afterwards. Where the file system cannot do this, neither failure can be provoked and the
    // test is skipped.
    ImmutableFolder guard(locked);
    if (!guard.Ok())
        GTEST_SKIP() << "this file system cannot make a folder immutable";

    // One answer is enough: Yes settles the failed backup, and the failed write that follows is
    // reported as a message, not as a question. The occurrence was found but not saved, so the row
    // ends at 1 0.
    services.ContinueAnswers = {AnswerYes};
    engine.ProcessFile(inside);
    ASSERT_EQ(services.CallCount("AskContinue"), 1u);
    EXPECT_EQ(FirstCall("AskContinue").Arguments[0],
              ToCodePage("备份失败!\n\n文件 \"") + inside + ToCodePage("\" 不能被复制到文件夹 \"") + locked +
                  "/BACKUP" +
                  ToCodePage("\". 如果文件中的更改不是所要求的 "
                             "那就很难以恢复到以前的状态.\n\n您真的要替换这个文件中的字符串吗?"));
    // Writing into the immutable folder fails in turn: the file stays as it was and the run stops.
    EXPECT_EQ(ReadFile(inside), "cat");
    EXPECT_EQ(InfoTexts(),
              std::vector<std::string>{ToCodePage("发生意外错误, 在保存文件 \"") + inside +
                                       ToCodePage("\". 请从备份中恢复 该文件.\n\n批处理被停止.")});
    EXPECT_TRUE(engine.State().StopRequested);
    EXPECT_EQ(StatisticsRows(), std::vector<std::string>{inside + " 1 0"});
}

TEST_F(ProcessFileTest, BackupFailureAnswersForAllFiles) {
    batch.Options.Backup = BackupMode::CopyToSubfolder;
    const std::string locked = folder / "locked";
    WriteFile(locked + "/b.txt", "cat");
    WriteFile(locked + "/c.txt", "cat");
    ImmutableFolder guard(locked);
    if (!guard.Ok())
        GTEST_SKIP() << "this file system cannot make a folder immutable";

    // No holds for one file, so the second file raises the question again and the count reaches 2.
    // Cancel then stops the run. Both files are noted and counted as left, and no message appears
    // because no write was attempted.
    services.ContinueAnswers = {AnswerNo};
    engine.ProcessFile(locked + "/b.txt");
    services.ContinueAnswers = {AnswerCancel};
    engine.ProcessFile(locked + "/c.txt");
    EXPECT_EQ(services.CallCount("AskContinue"), 2u);
    EXPECT_TRUE(engine.State().StopRequested);
    EXPECT_TRUE(InfoTexts().empty());
    EXPECT_EQ(Notes(),
              (std::vector<std::string>{ToCodePage("备份失败, 未修改"), ToCodePage("备份失败, 未修改")}));
    EXPECT_EQ(engine.State().FilesLeft, 2);
}

TEST_F(ProcessFileTest, ArchiveAttributeFollowsTheOption) {
    // The turn without the attribute comes first, so a mark set by the other turn cannot linger
    // and spoil its check.
    for (bool setArchive : {false, true}) {
        batch.Options.SetArchiveAttribute = setArchive;
        WriteFile(file, "cat");
        engine.ProcessFile(file);
        const auto attributes = GetFileAttributes(file);
        ASSERT_TRUE(attributes.has_value());
        // The temporary folder lies on a file system with user extended attributes.
        EXPECT_EQ(attributes->Archive, setArchive);
    }
}

TEST_F(ProcessFileTest, AnInvalidPatternFindsNothingAndTheRunSaysSoOnce) {
    // The fixture's cat pair has to go, since it would change the text before the patterns see it.
    // The broken first pattern must not hold up the second: of "one cat, two cats" just the "ts"
    // matches, the group keeps the t, and the result is "catz". Position 4 in the message is the
    // end of the four-character pattern "cat(".
    GridClear(batch.Strings);
    AddPair("cat(", "dog", "x");
    AddPair("(t)s", "${1}z", "cx");
    const std::string other = folder / "c.txt";
    WriteFile(other, "cats\n");
    engine.ProcessFile(file);
    engine.ProcessFile(other);
    EXPECT_EQ(ReadFile(file), "one cat, two catz\n");
    EXPECT_EQ(ReadFile(other), "catz\n");
    const std::vector<std::string> infos = InfoTexts();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(
        infos[0],
        ToCodePage(
            "正则表达式无效: \"cat(\": missing closing parenthesis (位置 4). 这一对字符串什么也找不到."));
}

TEST_F(ProcessFileTest, APatternThatHitsItsLimitLeavesTheFileWithAMessageAndANote) {
    GridClear(batch.Strings);
    AddPair("x", "y", "c");
    // Nested repetition over 100,000 letters can be split up in exponentially many ways, and the
    // "!" after them makes each one fail at the "$", so the matcher runs into its limit instead of
    // reporting a plain mismatch.
    AddPair("(a+)+$", "b", "cx");
    WriteFile(file, "x" + std::string(100000, 'a') + "!\n");
    const std::string other = folder / "c.txt";
    WriteFile(other, "x" + std::string(100000, 'a') + "!\n");
    engine.ProcessFile(file);
    engine.ProcessFile(other);
    // The first pair had already matched the leading x. Seeing "xa" and not "ya" shows that the
    // whole file is left alone when a later pair fails, with no half-finished result written.
    EXPECT_EQ(ReadFile(file).substr(0, 2), "xa");
    EXPECT_EQ(ReadFile(other).substr(0, 2), "xa");
    ASSERT_EQ(InfoTexts().size(), 1u); // once for the pair, each file noted
    EXPECT_NE(InfoTexts()[0].find("match limit exceeded"), std::string::npos);
    EXPECT_EQ(Notes(), (std::vector<std::string>{ToCodePage("正则表达式超出匹配限制, 未修改"),
                                                 ToCodePage("正则表达式超出匹配限制, 未修改")}));
    EXPECT_EQ(engine.State().FilesLeft, 2);
    EXPECT_FALSE(engine.State().StopRequested);
}

// --- Each file in its own encoding -----------------------------------------------------------------------

std::string Utf16(const std::string& utf8, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    const std::u16string units = [&] {
        std::u16string result;
        for (std::size_t at = 0; at < utf8.size();) {
            const auto lead = static_cast<unsigned char>(utf8[at]);
            // The lead byte gives the length of the sequence, and the shifted mask strips its
            // length bits. For 世, E4 B8 96, the length is 3 and the mask 0x0F: 4, then 0x138, then
            // 0x4E16. The input must be valid UTF-8, because continuation bytes are read without a
            // check for the end of the string.
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            std::uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k)
                value = (value << 6) | (static_cast<unsigned char>(utf8[at + k]) & 0x3F);
            // Characters beyond 0xFFFF need two units. For 😀, 0x1F600 less 0x10000 is 0xF600; its
            // upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
            if (value >= 0x10000) {
                result += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
                result += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
            } else {
                result += static_cast<char16_t>(value);
            }
            at += length;
        }
        return result;
    }();
    // Splitting each unit by shifts keeps the output independent of the byte order of the machine
    // running the test.
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

struct EncodedFileCase {
    const char* Name;
    std::string Before;
    std::string After;       // when each file's encoding is recognised
    bool InCodePage; // a code-page file: read so in both modes
};

// One line with 世界 → 天下 and, with word bounds and letter case folded, SIZE → x, in every form.
const std::string kLine = "你好，世界！ size 😀\n";
const std::string kNewLine = "你好，天下！ x 😀\n";

// Must stay below kLine and kNewLine: globals within a source file are initialised in order, and
// the entries copy both strings. In the lone surrogate case, substr(2) drops the second byte order
// mark so that the unit D800 sits between two pieces of one text. That unit, like the odd last
// byte and the four-byte character, has to survive while the text around it changes.
const EncodedFileCase kEncodedFileCases[] = {
    {"Utf8", kLine, kNewLine, false},
    {"Utf8WithByteOrderMark", "\xEF\xBB\xBF" + kLine, "\xEF\xBB\xBF" + kNewLine, false},
    {"Utf16LittleEndian", Utf16(kLine, false), Utf16(kNewLine, false), false},
    {"Utf16BigEndian", Utf16(kLine, true), Utf16(kNewLine, true), false},
    {"Utf16OddLastByteStays", Utf16(kLine, false) + "\x01", Utf16(kNewLine, false) + "\x01", false},
    {"Utf16LoneSurrogateStays", Utf16("世界", false) + std::string("\x00\xD8", 2) + Utf16(" size", false).substr(2),
     Utf16("天下", false) + std::string("\x00\xD8", 2) + Utf16(" x", false).substr(2), false},
    {"CodePage", ToCodePage("你好，世界！ size\n"), ToCodePage("你好，天下！ x\n"), true},
    {"CodePageFourByteCharacterStays", ToCodePage("世界") + "\x81\x30\x81\x30" + " size",
     ToCodePage("天下") + "\x81\x30\x81\x30" + " x", true},
};

class ProcessFileEncodings : public ProcessFileTest, public ::testing::WithParamInterface<EncodedFileCase> {};

TEST_P(ProcessFileEncodings, SamePairsSameCountsRightBytes) {
    const EncodedFileCase& c = GetParam();
    for (const FileEncodingMode mode : {FileEncodingMode::Recognise, FileEncodingMode::CodePage}) {
        SCOPED_TRACE(mode == FileEncodingMode::Recognise ? "recognised" : "code page only");
        // Files in the Unicode encodings would be misread in code-page mode and their expected
        // results would not hold, so they run in the first mode alone.
        if (mode == FileEncodingMode::CodePage && !c.InCodePage)
            continue;
        batch.Strings.SetDataRows({{ToCodePage("世界"), ToCodePage("天下"), "c"}, {"SIZE", "x", "b"}});
        batch.Options.FileEncoding = mode;
        // Code-page cases go through the loop twice, and the row from the first turn would
        // otherwise stand beside the second.
        GridClear(engine.Statistics());
        WriteFile(file, c.Before);
        engine.ProcessFile(file);
        EXPECT_TRUE(ReadFile(file) == c.After);
        EXPECT_EQ(StatisticsRows(), std::vector<std::string>{file + " 2 2"});
    }
}

TEST_F(ProcessFileTest, CodePageModeReadsAUtf8FileInTheCodePageAsBefore) {
    batch.Options.FileEncoding = FileEncodingMode::CodePage;
    // The pair for "size" is left out on purpose of the check: those letters have the same bytes
    // in either encoding and could match, while the code-page bytes of 世界 do not occur in the
    // UTF-8 text.
    batch.Strings.SetDataRows({{ToCodePage("世界"), ToCodePage("天下"), "c"}});
    WriteFile(file, kLine);
    engine.ProcessFile(file);
    EXPECT_EQ(ReadFile(file), kLine);
    EXPECT_TRUE(StatisticsRows().empty());
}

INSTANTIATE_TEST_SUITE_P(ProcessFile, ProcessFileEncodings, ::testing::ValuesIn(kEncodedFileCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ProcessFileTest, AsciiFileTakesNewCharactersInTheEncodingOfItsMode) {
    for (const FileEncodingMode mode : {FileEncodingMode::Recognise, FileEncodingMode::CodePage}) {
        batch.Strings.SetDataRows({{"world", ToCodePage("世界"), "c"}});
        batch.Options.FileEncoding = mode;
        WriteFile(file, "hello world\n");
        engine.ProcessFile(file);
        // Plain ASCII gives no hint of an encoding, so the mode decides how the inserted
        // characters are stored: as UTF-8 when encodings are recognised, otherwise as code-page
        // bytes.
        EXPECT_EQ(ReadFile(file), mode == FileEncodingMode::Recognise ? "hello 世界\n" : ToCodePage("hello 世界\n"));
    }
}

TEST_F(ProcessFileTest, BinaryFileThatIsValidUtf8IsStillBinary) {
    batch.Options.BinaryFiles = static_cast<int>(BinaryFilesMode::Skip);
    batch.Strings.SetDataRows({{ToCodePage("世界"), ToCodePage("天下"), "c"}});
    // Two characters of three bytes each, plus NUL and 0x01, make the length of 8. The row with 1
    // found shows that the search still understood the UTF-8 part although the file is left as
    // binary.
    const std::string contents = std::string("世界\0\x01", 8);
    WriteFile(file, contents);
    engine.ProcessFile(file);
    EXPECT_EQ(ReadFile(file), contents);
    EXPECT_EQ(StatisticsRows(), std::vector<std::string>{file + " 1 0"}); // found, left as binary
}

TEST_F(ProcessFileTest, PlainPatternsFollowTheCharactersOfAUtf8File) {
    // In UTF-8, 世 follows 你 at the third byte: read as code-page characters it would begin inside one.
    batch.Strings.SetDataRows({{ToCodePage("世界"), ToCodePage("天下"), "cx"}, {ToCodePage("世界"), "?", "c"}});
    WriteFile(file, "你世界\n");
    engine.ProcessFile(file);
    // The second pair looks for the same text and puts "?" in its place, so a question mark here
    // would mean that the pattern in the first pair had missed it.
    EXPECT_EQ(ReadFile(file), "你天下\n");
}

TEST_F(ProcessFileTest, PairsPreparedForOneFileFollowTheTableForTheNext) {
    engine.ProcessFile(file);
    EXPECT_EQ(ReadFile(file), "one dog, two dogs\n");
    // The table changes between two calls without a reset of the run. Pairs kept from the first
    // call would look for "cat", find none and leave "one dog, two dogs"; the new ones change both
    // dogs and the word "two".
    batch.Strings.SetDataRows({{"dog", "cow", "c"}, {"two", "2", "c"}});
    engine.ProcessFile(file);
    EXPECT_EQ(ReadFile(file), "one cow, 2 cows\n");
}

} // namespace
