/*
 * Checks how command-line arguments become a CommandRequest: which action is chosen, which
 * definition file is named, whether an error is reported and what batch is built. The first tests
 * compare the tables of a built batch cell by cell, the parameterized ones cover the choice of
 * action and the errors, and the last ones cover the old unattended switches and the version text.
 * Arguments go in as UTF-8, while tables and error texts are in the code page, hence the
 * conversions in the expectations.
 */
#include "batch/CommandRequest.h"
#include "batch/SubfolderDepth.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;
using Action = CommandRequest::Action;

// Copies one row so that a single comparison covers all its columns. Row 0 is the header, so the
// first entry is row 1.
std::vector<std::string> Row(const Table& table, int row) {
    std::vector<std::string> cells;
    for (int column = 0; column < table.ColCount(); ++column)
        cells.push_back(table.Cell(row, column));
    return cells;
}

// One line with nearly everything: options before and after the first --find, an empty value
// joined with "=", a folder with a blank and a trailing slash, and repeated --in and --mask.
TEST(CommandRequestTest, BuildsTheBatchInTheOrderOfTheOptions) {
    const CommandRequest request =
        ReadCommandRequest({"--batch",   "--options",  "w",        "--depth",       "first",  "--find",
                            "旧\t文本",  "--replace",  "{新}",     "--find",        "b",      "--options",
                            "wc",        "--replace=", "--in",     "/srv/数据 一/", "--in",   "/srv/b",
                            "--depth",   "all",        "--mask",   "*.txt",         "--mask", "*.htm",
                            "--exclude", "~*",         "--backup", "rename"});
    // ASSERT ends the test here; going on would dereference an empty Batch below.
    ASSERT_EQ(request.Error, "");
    ASSERT_EQ(request.What, Action::Batch);
    ASSERT_TRUE(request.Batch);
    const BatchDefinition& batch = *request.Batch;
    ASSERT_EQ(GridEntryCount(batch.Strings), 2);
    // Texts in the cell form; --options after a --find is that pair's own, before every --find everyone's.
    EXPECT_EQ(Row(batch.Strings, 1),
              (std::vector<std::string>{ToCodePage("旧{TAB}文本"), "{{}" + ToCodePage("新}"), "w"}));
    // The general "w" and this pair's own "wc" merge into "cw": each letter once, in a fixed order
    // and not as typed. "--replace=" counts as a replacement that is empty, not as a missing one.
    EXPECT_EQ(Row(batch.Strings, 2), (std::vector<std::string>{"b", "", "cw"}));
    ASSERT_EQ(GridEntryCount(batch.Directories), 2);
    // The trailing slash is gone. --depth follows the rule of --options: "first" stands before
    // every --in and is the general value, while "all" comes after /srv/b and holds for that
    // folder alone.
    EXPECT_EQ(Row(batch.Directories, 1),
              (std::vector<std::string>{ToCodePage("/srv/数据 一"),
                                        SubfolderDepthText(SubfolderDepth::FirstLevel)}));
    EXPECT_EQ(Row(batch.Directories, 2),
              (std::vector<std::string>{"/srv/b", SubfolderDepthText(SubfolderDepth::All)}));
    EXPECT_EQ(Row(batch.FileTypes, 2), (std::vector<std::string>{"*.htm", ""}));
    EXPECT_EQ(Row(batch.ExcludeFileTypes, 1), (std::vector<std::string>{"~*", ""}));
    EXPECT_EQ(batch.Options.Backup, BackupMode::CopyWithNewName);
}

// The letters come out in the fixed order whatever the order typed: "xc" is stored as "cx" and
// "bl" as "lb". They are in the last column, hence back().
TEST(CommandRequestTest, EveryOptionLetterOfAPairIsAnOption) {
    const CommandRequest request = ReadCommandRequest(
        {"--batch", "--find", "count\\((\\w+)\\)", "--replace", "tally($1)", "--options", "xc", "--find", "a\nb",
         "--replace", "c", "--options", "bl", "--in", "/srv"});
    // The error is in the code page and is converted so that a failure prints readably.
    ASSERT_TRUE(request.Batch) << ToUtf8(request.Error);
    EXPECT_EQ(Row(request.Batch->Strings, 1).back(), "cx");
    EXPECT_EQ(Row(request.Batch->Strings, 2).back(), "lb");
}

// Only the three required options are given, so everything else shows its default: no subfolders,
// the mask "*.*", no exclusions and default BatchOptions.
TEST(CommandRequestTest, DefaultsMakeABatchOfTheFolderAloneForEveryFile) {
    const CommandRequest request =
        ReadCommandRequest({"--batch", "--find", "a", "--replace", "b", "--in", "data"});
    ASSERT_TRUE(request.Batch) << ToUtf8(request.Error);
    const BatchDefinition& batch = *request.Batch;
    // A relative folder is made absolute: a saved batch must name the same folder wherever it is opened.
    EXPECT_EQ(Row(batch.Directories, 1),
              (std::vector<std::string>{ToCodePage((std::filesystem::current_path() / "data").string()),
                                        SubfolderDepthText(SubfolderDepth::None)}));
    EXPECT_EQ(Row(batch.FileTypes, 1), (std::vector<std::string>{"*.*", ""}));
    EXPECT_TRUE(GridIsEmpty(batch.ExcludeFileTypes));
    EXPECT_EQ(batch.Options, BatchOptions());
}

// One argument list with the expected outcome. The error member says only whether there is a
// message, so its wording can change without touching the cases.
struct RequestCase {
    const char* name;
    Arguments arguments;
    Action what;
    std::string definitionFile;
    bool error;
};

void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandRequestCases : public ::testing::TestWithParam<RequestCase> {};

// Action and definition file are checked in the failing cases too: a faulty line still tells what
// it asked for, and RunSorvane picks its branch by the action before it looks at the error.
TEST_P(CommandRequestCases, ReadsTheArgumentsOneAfterAnother) {
    const RequestCase& c = GetParam();
    const CommandRequest request = ReadCommandRequest(c.arguments);
    EXPECT_EQ(request.What, c.what);
    EXPECT_EQ(request.DefinitionFile, c.definitionFile);
    EXPECT_EQ(!request.Error.empty(), c.error) << ToUtf8(request.Error);
}

// The blank in the path makes a case fail if a value is ever split at blanks.
const std::string f = "/jobs/a b.ini";

// Without --batch, old switches open the windows and DefinitionFile stays empty. With --batch
// anywhere on the line, even last, "-f" takes its value joined, after a colon or from the next
// argument, unless that one is an option. An option's value is consumed before it can count as a
// switch: in "--find --help --help" the first --help is the text to find and the second asks for
// help. Help wins over version and over errors, so "--nonsense" after it reports nothing.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandRequestCases,
    ::testing::Values(
        RequestCase{"OldSwitchesOpenTheWindows", {"-f" + f, "-r", "-s"}, Action::Windows, "", false},
        RequestCase{"OldPathInTheNextArgumentIsNotTaken", {"-f", f, "-r"}, Action::Windows, "", false},
        RequestCase{"BatchJoinedValue", {"--batch", "-f:" + f}, Action::Batch, f, false},
        RequestCase{"BatchSlashAndPrefixRule", {"/F" + f, "--batch", "-run"}, Action::Batch, f, false},
        RequestCase{"BatchValueInTheNextArgument", {"-f", f, "--batch"}, Action::Batch, f, false},
        RequestCase{
            "BatchBareSwitchBeforeAnOption", {"--batch", "-f", "--find", "x"}, Action::Batch, "", true},
        RequestCase{"BatchBareSwitchAtTheEnd", {"--batch", "-f"}, Action::Batch, "", true},
        RequestCase{"BatchWithNothingToRun", {"--batch", "-r", "-s"}, Action::Batch, "", true},
        RequestCase{"BatchStrayArgument", {"--batch", "-f" + f, "job.ini"}, Action::Batch, f, true},
        RequestCase{"BatchStrayPathLikeASwitch", {"--batch", "-f" + f, "/srv/data"}, Action::Batch, f, true},
        RequestCase{"FileAndBuiltBatchTogether",
                    {"--batch", "-f" + f, "--find", "a", "--replace", "b", "--in", "/d"},
                    Action::Batch,
                    f,
                    true},
        RequestCase{
            "ReplaceWithoutFind", {"--batch", "--replace", "b", "--in", "/d"}, Action::Batch, "", true},
        RequestCase{"FindWithoutReplace",
                    {"--batch", "--find", "a", "--find", "b", "--replace", "c", "--in", "/d"},
                    Action::Batch,
                    "",
                    true},
        RequestCase{
            "EmptyFind", {"--batch", "--find=", "--replace", "c", "--in", "/d"}, Action::Batch, "", true},
        RequestCase{"NoFolder", {"--batch", "--find", "a", "--replace", "b"}, Action::Batch, "", true},
        RequestCase{"UnknownDepth", {"--batch", "--depth", "deep"}, Action::Batch, "", true},
        RequestCase{"UnknownBackup", {"--batch", "--backup", "copy"}, Action::Batch, "", true},
        RequestCase{"UpperCaseOptionLetter", {"--batch", "--options", "C"}, Action::Batch, "", true},
        RequestCase{"OptionWithoutItsValue", {"--batch", "--find"}, Action::Batch, "", true},
        RequestCase{"ValueForAnOptionWithout", {"--batch=yes"}, Action::Windows, "", true},
        RequestCase{"BatchOptionWithoutBatch",
                    {"--find", "a", "--replace", "b", "--in", "/d"},
                    Action::Windows,
                    "",
                    true},
        // "--batch" as a text to find is a value, not the switch.
        RequestCase{"BatchAsAValue", {"--find", "--batch"}, Action::Windows, "", true},
        RequestCase{"UnknownOption", {"--quiet", "-f" + f}, Action::Windows, "", true},
        RequestCase{"HelpWhateverElse",
                    {"--batch", "--find", "--help", "--help", "--nonsense"},
                    Action::Help,
                    "",
                    false},
        RequestCase{"Version", {"-r", "--version"}, Action::Version, "", false},
        RequestCase{"HelpBeforeVersion", {"--version", "--help"}, Action::Help, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The old form accepts only a joined path: "-fa.ini" names the file, while "-f" followed by
// "a.ini" gives an error. The action is Batch even then, so the caller can hand the request to the
// console run, error included.
TEST(CommandRequestTest, UnattendedOldSwitchesRunTheirDefinitionFile) {
    EXPECT_EQ(BatchOfOldSwitches(CommandLine({"-fa.ini", "-r", "-s"})).DefinitionFile, "a.ini");
    const CommandRequest request = BatchOfOldSwitches(CommandLine({"-f", "a.ini", "-r", "-s"}));
    EXPECT_EQ(request.What, Action::Batch);
    EXPECT_NE(request.Error, "");
}

TEST(CommandRequestTest, VersionIsTheProgramsOwn) {
    EXPECT_EQ(VersionText().substr(0, 8), "Sorvane ");
    // RunSorvane writes this text to the console without adding a line end, so the text must bring
    // its own.
    EXPECT_EQ(VersionText().back(), '\n');
}

} // namespace
