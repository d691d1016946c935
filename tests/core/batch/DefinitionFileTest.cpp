/*
 * Checks how batch definitions turn into ini text and back. Tables go through WriteTableSection
 * and ReadTableSection alone, and whole batches through WriteDefinition, IniFile::Serialise,
 * IniFile::Parse and ReadDefinition. The tests at the end do the same through SaveDefinitionFile
 * and LoadDefinitionFile in a temporary folder. Small helpers build tables and reduce them to
 * plain rows, so that most checks compare rows or exact text. Targets of a load often start with
 * other content, because a load has to replace what was there and not merge with it.
 */
#include "batch/DefinitionFile.h"

#include "batch/SubfolderDepth.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// SetDataRows leaves the header alone, so the header fixes the number of columns and the rows can
// be swapped freely.
Table TableOf(std::vector<std::string> header, const Rows& rows) {
    Table table(std::move(header));
    table.SetDataRows(rows);
    return table;
}

Table StringsOf(const Rows& rows) {
    return TableOf({"F", "R", "O"}, rows);
}

Table FoldersOf(const Rows& rows) {
    return TableOf({"P", "D"}, rows);
}

// Row 0 is the header, so data starts at 1 and RowCount() is one more than the number of entries.
Rows DataRows(const Table& table) {
    Rows rows;
    for (int r = 1; r < table.RowCount(); ++r)
        rows.push_back(table.Row(r));
    return rows;
}

// value() throws when Serialise gives no text, so a cell with a line break would fail the calling
// test here.
std::string SectionText(const Table& table) {
    IniFile ini;
    WriteTableSection(ini, table, "S");
    return ini.Serialise().value();
}

// The table is copied from shape for its columns; its rows must not survive the read. Callers can
// therefore pass an empty table or one that holds unrelated rows.
Rows ReadBack(const std::string& iniText, const Table& shape, std::string_view section = "S") {
    Table table = shape;
    ReadTableSection(IniFile::Parse(iniText), table, section);
    return DataRows(table);
}

// Reads a table section by the plain numbering rule alone, as other programs that read this format
// do: GridHeight entries, cell (r, c) under "Value" + (r × GridHeight + c + 1), missing keys blank.
Rows ReadByPlainRule(const std::string& iniText) {
    const IniFile ini = IniFile::Parse(iniText);
    const int width = ini.ReadInteger("S", "GridWidth", 0);
    const int height = ini.ReadInteger("S", "GridHeight", 0);
    // The size comes straight from the text with no upper limit, so this helper suits small
    // sections such as those SectionText writes, not the damaged ones further down.
    Rows rows(height, std::vector<std::string>(width));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            rows[r][c] = ini.ReadString("S", "Value" + std::to_string(r * height + c + 1), "");
    return rows;
}

// Each line gets CR LF, the last one included, which is the form Serialise produces, so the result
// can be compared with written text directly.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

TEST(DefinitionFile, CellNumbersFollowEntriesTimesGridHeight) {
    // A table without entries still writes its width, but its height is 0 and no Value keys
    // follow.
    EXPECT_EQ(SectionText(FoldersOf({})), Lines({"[S]", "GridWidth=2", "GridHeight=0"}));
    // With height 3 the second entry starts at 1 × 3 + 0 + 1 = 4 and the third at 2 × 3 + 0 + 1 =
    // 7. Value3 and Value6 stay unused because there are two columns.
    EXPECT_EQ(SectionText(FoldersOf({{"a", "1"}, {"b", "2"}, {"c", "3"}})),
              Lines({"[S]", "GridWidth=2", "GridHeight=3", "Value1=a", "Value2=1", "Value4=b", "Value5=2",
                     "Value7=c", "Value8=3"}));
    // Height 4 exceeds the width 3, so Value4, Value8 and Value12 are skipped. The blank last cell
    // still gets its key, Value15: blank cells of a written entry are not left out.
    EXPECT_EQ(SectionText(StringsOf({{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}, {"j", "k", ""}})),
              Lines({"[S]", "GridWidth=3", "GridHeight=4", "Value1=a", "Value2=b", "Value3=c", "Value5=d",
                     "Value6=e", "Value7=f", "Value9=g", "Value10=h", "Value11=i", "Value13=j", "Value14=k",
                     "Value15="}));
    // Only row 1 decides emptiness: a later entry is not written when the first row is blank.
    EXPECT_EQ(SectionText(FoldersOf({{"", ""}, {"b", "2"}})), Lines({"[S]", "GridWidth=2", "GridHeight=0"}));
}

// The last entry is blank whenever there is more than one, which checks that trailing blank
// entries are not dropped. A single entry keeps its text, since a blank first row would be written
// as height 0. Width 3 with two entries also passes through the special layout for two pairs.
TEST(DefinitionFile, TablesOfEverySizeReadBackAsTheyWere) {
    for (int width : {2, 3}) {
        for (int entries = 1; entries <= 5; ++entries) {
            Rows rows;
            for (int r = 0; r < entries; ++r) {
                std::vector<std::string> row;
                for (int c = 0; c < width; ++c)
                    row.push_back(r == entries - 1 && entries > 1 ? "" : "r" + std::to_string(r) + "c" +
                                                                              std::to_string(c));
                rows.push_back(row);
            }
            const Table table = width == 2 ? FoldersOf(rows) : StringsOf(rows);
            EXPECT_EQ(ReadBack(SectionText(table), table), rows) << width << " columns, " << entries << " entries";
        }
    }
}

TEST(DefinitionFile, EmptyTableReadsBackAsOneBlankRow) {
    const Table table = FoldersOf({{"x", "y"}});
    // The target starts with the row x, y, so a reader that did nothing on height 0 would fail. An
    // empty section leaves one blank row, not zero rows.
    EXPECT_EQ(ReadBack(SectionText(FoldersOf({})), table), Rows({{"", ""}}));
}

// Two pairs would share Value3 under the plain rule; see WriteTableSection.
TEST(DefinitionFile, TwoPairsAreWrittenSoThatBothReadersGetEveryCell) {
    // With height 2, column 3 of the first pair is 0 × 2 + 2 + 1 = 3 and column 1 of the second is
    // 1 × 2 + 0 + 1 = 3. Writing height 3 moves the second pair to Value4 to Value6, so no number
    // is used twice.
    const Rows pairs = {{"find1", "replace1", "c"}, {"find2", "replace2", "nw"}};
    const std::string text = SectionText(StringsOf(pairs));
    EXPECT_EQ(text, Lines({"[S]", "GridWidth=3", "GridHeight=3", "Value1=find1", "Value2=replace1", "Value3=c",
                           "Value4=find2", "Value5=replace2", "Value6=nw"}));

    // The third entry that GridHeight=3 announces has no keys, since Value7 to Value9 are absent.
    // ReadTableSection leaves out entries without keys, so two pairs come back.
    EXPECT_EQ(ReadBack(text, StringsOf({})), pairs);

    // A reader that knows just the numbering rule does see the third entry, with all three cells
    // blank.
    const Rows plain = ReadByPlainRule(text);
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[0], pairs[0]);
    EXPECT_EQ(plain[1], pairs[1]);
    EXPECT_EQ(plain[2], std::vector<std::string>(3)); // a blank pair finds nothing
}

TEST(DefinitionFile, BlankSecondPairAndWrittenBlankEntriesAreKept) {
    // The second pair is blank but has the keys Value4 to Value6, and having keys is what keeps an
    // entry. The first pair needs some text, or the section would be written as empty.
    const Rows pairs = {{"find1", "", ""}, {"", "", ""}};
    EXPECT_EQ(ReadBack(SectionText(StringsOf(pairs)), StringsOf({})), pairs);

    // A three-entry table whose last entry is blank has keys for it, so it stays three entries.
    const Rows three = {{"a", "b", "c"}, {"d", "e", "f"}, {"", "", ""}};
    // Here GridHeight=3 is the true count: Value7 to Value9 are present with empty values, which
    // tells this table apart from two pairs written with height 3.
    EXPECT_EQ(ReadBack(SectionText(StringsOf(three)), StringsOf({})), three);
}

TEST(DefinitionFile, TwoPairsWrittenByThePlainRuleStillLoad) {
    // Another program writes Value3 twice; the second write, the second pair's find text, remains.
    const std::string text = Lines({"[S]", "GridWidth=3", "GridHeight=2", "Value1=find1", "Value2=replace1",
                                    "Value3=find2", "Value4=replace2", "Value5=w"});
    // Height 2 makes the first entry read Value1 to Value3 and the second Value3 to Value5. The
    // shared Value3 therefore shows up twice, as the third cell of the first pair and the find
    // text of the second.
    EXPECT_EQ(ReadBack(text, StringsOf({})), Rows({{"find1", "replace1", "find2"}, {"find2", "replace2", "w"}}));
}

TEST(DefinitionFile, ColumnsFollowTheFileWidthAndTheTableOwnColumns) {
    // Wider file than table: extra columns ignored; narrower file: the missing columns stay blank.
    const std::string wide = Lines({"[S]", "GridWidth=3", "GridHeight=3", "Value1=a", "Value2=b", "Value3=x",
                                    "Value4=c", "Value5=d", "Value6=y", "Value7=e", "Value8=f", "Value9=z"});
    // The step between entries is GridHeight, here 3, whatever the width, so c is found at Value4
    // and e at Value7 although the table has two columns.
    EXPECT_EQ(ReadBack(wide, FoldersOf({})), Rows({{"a", "b"}, {"c", "d"}, {"e", "f"}}));
    const std::string narrow = Lines({"[S]", "GridWidth=1", "GridHeight=2", "Value1=a", "Value2=b", "Value3=c"});
    // The second entry starts at 1 × 2 + 0 + 1 = 3, which gives c. Value2 would be column 2 of the
    // first entry, outside the file's width of 1, so b is not taken.
    EXPECT_EQ(ReadBack(narrow, StringsOf({})), Rows({{"a", "", ""}, {"c", "", ""}}));
}

// One row of the options test: the lines to put under [Options], a function that picks one option
// out of the result, and the number it must give.
struct OptionsCase {
    const char* behaviour;
    std::string lines;
    int (*field)(const BatchOptions&);
    int expected;
};

// These readers turn int, bool and enum options into int, so that one case table can hold them all
// through the same function pointer type.
int BinaryFiles(const BatchOptions& o) { return o.BinaryFiles; }
int ReadOnlyFiles(const BatchOptions& o) { return o.ReadOnlyFiles; }
int Backup(const BatchOptions& o) { return static_cast<int>(o.Backup); }
int PreserveDateTime(const BatchOptions& o) { return o.PreserveDateTime; }
int ShowFinalStats(const BatchOptions& o) { return o.ShowFinalStats; }
int UseIgnoreFiles(const BatchOptions& o) { return o.UseIgnoreFiles; }
int BinaryTest(const BatchOptions& o) { return o.BinaryTest; }

// The cases show three kinds of rule. A choice such as BinaryFiles is limited to -1 to 2, so 7
// becomes 2 and -40 becomes -1, while text that is not a number gives the default 1. Backup takes
// 1 to 3; another number leaves the current choice, but a missing or unreadable value selects 2.
// Yes/no keys count every number except 0 as yes.
TEST(DefinitionFile, OptionsFollowTheReadingRules) {
    const OptionsCase cases[] = {
        {"binary files above the last choice", "BinaryFiles=7", BinaryFiles, 2},
        {"binary files negative selects nothing", "BinaryFiles=-1", BinaryFiles, -1},
        {"binary files far negative", "BinaryFiles=-40", BinaryFiles, -1},
        {"binary files not a number", "BinaryFiles=abc", BinaryFiles, 1},
        {"binary files present but empty", "BinaryFiles=", BinaryFiles, 1},
        {"binary files in hexadecimal", "BinaryFiles=$0", BinaryFiles, 0},
        {"binary files missing", "", BinaryFiles, 1},
        {"read-only files on their own key", "ReadOnlyFiles=2\r\nBinaryFiles=0", ReadOnlyFiles, 2},
        {"binary files on their own key", "ReadOnlyFiles=2\r\nBinaryFiles=0", BinaryFiles, 0},
        {"read-only files above the last choice", "ReadOnlyFiles=0x10", ReadOnlyFiles, 2},
        {"backup 0 keeps the choice", "Backup=0", Backup, 1},
        {"backup 4 keeps the choice", "Backup=4", Backup, 1},
        {"backup not a number gives the default", "Backup=x", Backup, 2},
        {"backup missing selects copy to subfolder", "", Backup, 2},
        {"backup 3", "Backup=3", Backup, 3},
        {"yes/no 2 is yes", "PreserveDateTime=2", PreserveDateTime, 1},
        {"yes/no -1 is yes", "PreserveDateTime=-1", PreserveDateTime, 1},
        {"yes/no 0 is no", "PreserveDateTime=0", PreserveDateTime, 0},
        {"yes/no 0x0 is no", "PreserveDateTime=0x0", PreserveDateTime, 0},
        {"yes/no missing is yes", "", PreserveDateTime, 1},
        {"yes/no not a number is yes", "ShowFinalStats=no", ShowFinalStats, 1},
        {"ignore files missing: an old file runs as before", "", UseIgnoreFiles, 0},
        {"ignore files on", "UseIgnoreFiles=1", UseIgnoreFiles, 1},
        {"binary test missing: the old byte table", "", BinaryTest, 0},
        {"binary test NUL only", "BinaryTest=1", BinaryTest, 1},
        {"binary test unknown value: the old byte table", "BinaryTest=7", BinaryTest, 0},
    };
    for (const auto& c : cases) {
        BatchDefinition batch;
        // None has the number 1, which differs from the default 2. That separates "keeps the
        // choice" from "gives the default" in the Backup cases.
        batch.Options.Backup = BackupMode::None; // what a load that keeps the choice must leave
        // For the cases with empty lines this leaves [Options] present without keys, so they test
        // a missing key and not a missing section.
        ReadDefinition(IniFile::Parse("[Options]\r\n" + c.lines + "\r\n"), batch);
        EXPECT_EQ(c.field(batch.Options), c.expected) << c.behaviour;
    }
}

TEST(DefinitionFile, BackupTextsAreTakenAsTheyStand) {
    BatchDefinition batch;
    // An empty value is a real value: BackupFolder must become empty and not fall back to its
    // default name. BackupPrefix has no key and does get its default. The blanks and quotes around
    // the suffix belong to it.
    ReadDefinition(IniFile::Parse("[Options]\r\nBackupFolder=\r\nBackupSuffix= \"old\" \r\n"), batch);
    EXPECT_EQ(batch.Options.BackupFolder, "");
    EXPECT_EQ(batch.Options.BackupPrefix, "~");
    EXPECT_EQ(batch.Options.BackupSuffix, " \"old\" ");
}

// The options are set away from those of a new BatchDefinition, so a load that skipped one would
// show in a comparison. The texts hold what an ini reader could easily damage: equals signs,
// quotes, blanks at either end and code page bytes. The two string pairs also use the special
// layout for two pairs.
BatchDefinition SampleBatch() {
    BatchDefinition batch;
    batch.Directories.SetDataRows({{"/a", ToCodePage("所有")}, {"/b", ToCodePage("无")}, {"/c", ""}});
    batch.FileTypes.SetDataRows({{"*.txt", ToCodePage("文本")}, {"*.ini", ""}});
    batch.ExcludeFileTypes.SetDataRows({{"~*", " note "}});
    batch.Strings.SetDataRows({{"=x=", "\"y\"", "cnw"}, {" lead", "trail ", ""}});
    BatchOptions& o = batch.Options;
    o.BinaryFiles = 0;
    o.ReadOnlyFiles = 2;
    o.Backup = BackupMode::CopyWithNewName;
    o.BackupFolder = "";
    o.BackupPrefix = " [";
    o.BackupSuffix = ToCodePage(".备份");
    o.PreserveDateTime = false;
    o.SetArchiveAttribute = false;
    o.PromptEachReplace = false;
    o.ShowFileList = false;
    o.ShowFinalStats = false;
    o.UseIgnoreFiles = false;
    o.BinaryTest = static_cast<int>(BinaryTestMode::ControlBytes);
    o.FileEncoding = FileEncodingMode::CodePage;
    return batch;
}

// Compares data rows and options but not the table headers. EXPECT is used throughout, so one run
// reports all parts that differ.
void ExpectSameBatch(const BatchDefinition& actual, const BatchDefinition& expected) {
    EXPECT_EQ(DataRows(actual.Directories), DataRows(expected.Directories));
    EXPECT_EQ(DataRows(actual.FileTypes), DataRows(expected.FileTypes));
    EXPECT_EQ(DataRows(actual.ExcludeFileTypes), DataRows(expected.ExcludeFileTypes));
    EXPECT_EQ(DataRows(actual.Strings), DataRows(expected.Strings));
    EXPECT_EQ(actual.Options, expected.Options);
}

TEST(DefinitionFile, WholeBatchReadsBackAsItWasWithNoItemSelected) {
    BatchDefinition batch = SampleBatch();
    // -1 stands for no selected item. It has to be written and read as it is, neither raised to 0
    // nor replaced by the default 1.
    batch.Options.BinaryFiles = -1;
    IniFile ini;
    WriteDefinition(batch, ini);
    BatchDefinition loaded;
    ReadDefinition(IniFile::Parse(ini.Serialise().value()), loaded);
    ExpectSameBatch(loaded, batch);
}

TEST(DefinitionFile, MissingSectionsGiveEmptyTablesAndDefaults) {
    // Starting from a filled batch proves that sections absent from the file clear their tables
    // and reset their options, and do not leave the earlier values in place.
    BatchDefinition loaded = SampleBatch();
    ReadDefinition(IniFile::Parse("[FileTypes]\r\nGridWidth=2\r\nGridHeight=1\r\nValue1=*.c\r\n"), loaded);
    BatchDefinition expected;
    // The section gives Value1 but no Value2, so the second cell of the entry is blank.
    expected.FileTypes.SetDataRows({{"*.c", ""}});
    // What a file without the later keys ran with.
    expected.Options.UseIgnoreFiles = false;
    expected.Options.BinaryTest = static_cast<int>(BinaryTestMode::ControlBytes);
    // A file written before the key reads every file in the code page, as it always did.
    expected.Options.FileEncoding = FileEncodingMode::CodePage;
    ExpectSameBatch(loaded, expected);
}

TEST(DefinitionFile, FileEncodingReadsAsWrittenAndUnknownValuesAsTheCodePage) {
    const struct {
        const char* Value;
        FileEncodingMode Expected;
    } cases[] = {{"0", FileEncodingMode::CodePage}, {"1", FileEncodingMode::Recognise}, {"2", FileEncodingMode::CodePage},
                 {"-1", FileEncodingMode::CodePage}, {"x", FileEncodingMode::CodePage}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        // A new batch starts at Recognise, so the CodePage results show that the load sets the
        // option even for a value it does not know.
        BatchDefinition loaded;
        ReadDefinition(IniFile::Parse("[Options]\r\nFileEncoding=" + std::string(c.Value) + "\r\n"), loaded);
        EXPECT_EQ(loaded.Options.FileEncoding, c.Expected);
    }
}

// Damaged and hostile sections: each must load quickly, within bounded memory, what it can.
TEST(DefinitionFile, DamagedTableSectionsLoadWhatTheyHold) {
    // All cases are read into a table with two columns. Rows come from the keys that exist and not
    // from the announced height, which keeps a height of 2000000000 cheap. The far key is 2 ×
    // 2000000000 + 0 + 1 = 4000000001, so it belongs to the third entry; it needs more than int
    // can hold. Entries without keys are left out, and if nothing usable remains the result is one
    // blank row.
    const struct {
        const char* behaviour;
        std::string text;
        Rows expected;
    } cases[] = {
        {"huge height, two keys", Lines({"[S]", "GridWidth=2", "GridHeight=2000000000", "Value1=a", "Value2=b"}),
         {{"a", "b"}}},
        {"huge height, key of a far entry", Lines({"[S]", "GridWidth=2", "GridHeight=2000000000",
                                                   "Value4000000001=far", "Value1=near"}),
         {{"near", ""}, {"far", ""}}},
        {"huge width", Lines({"[S]", "GridWidth=2000000000", "GridHeight=1", "Value1=a", "Value2=b"}),
         {{"a", "b"}}},
        {"negative width", Lines({"[S]", "GridWidth=-5", "GridHeight=2", "Value1=a", "Value2=b"}), {{"", ""}}},
        {"negative height", Lines({"[S]", "GridWidth=2", "GridHeight=-2", "Value1=a"}), {{"", ""}}},
        {"height not a number", Lines({"[S]", "GridWidth=2", "GridHeight=many", "Value1=a"}), {{"", ""}}},
        {"entry without keys in the middle", Lines({"[S]", "GridWidth=2", "GridHeight=3", "Value1=a", "Value7=c"}),
         {{"a", ""}, {"c", ""}}},
        {"keys out of order, odd case", Lines({"[S]", "GridWidth=2", "GridHeight=2", "value4=d", "VALUE1=a"}),
         {{"a", ""}, {"", "d"}}},
        {"keys that are no cell numbers", Lines({"[S]", "GridWidth=2", "GridHeight=2", "Value01=z", "Value0=z",
                                                 "Value=z", "Value1x=z", "Value99999999999999999999=z",
                                                 "Value3=c"}),
         {{"c", ""}}},
        {"repeated section and key", Lines({"[S]", "GridWidth=2", "GridHeight=1", "Value1=first", "[S]",
                                            "Value1=second", "Value2=b", "GridHeight=9"}),
         {{"first", "b"}}},
        {"CR-only line ends", "[S]\rGridWidth=2\rGridHeight=1\rValue1=a\rValue2=b", {{"a", "b"}}},
        {"no line ends at all", "[S]GridWidth=2GridHeight=1Value1=a", {{"", ""}}},
        {"bytes 0 and 255", Lines({"[S]", "GridWidth=2", "GridHeight=1", "Value1=\xff"s + "\0"s + "\xff"}),
         {{"\xff"s + "\0"s + "\xff", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadBack(c.text, FoldersOf({})), c.expected) << c.behaviour;
}

TEST(DefinitionFile, BinaryGarbageLoadsWithoutHarm) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(2);
    for (int round = 0; round < 20; ++round) {
        // Each round starts with 65536 bytes. The pieces put in below are shorter than the 40
        // bytes they replace, so the string shrinks and the loop has to check its size again at
        // each step. Odd rounds insert a [Strings] head with a huge height, even rounds a loose
        // Value1 and an [Options] head.
        std::string bytes(64 << 10, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random());
        // Give the garbage a chance to look like sections and keys.
        for (size_t i = 0; i + 40 < bytes.size(); i += 997)
            bytes.replace(i, 40, round % 2 ? "\n[Strings]\nGridHeight=2000000000\nGridW" : "\rValue1=\r[Options]\r");
        BatchDefinition batch;
        ReadDefinition(IniFile::Parse(bytes), batch);
        // RowCount() includes the header, so 2 means at least one data row, which a load leaves
        // even when it finds nothing.
        EXPECT_GE(batch.Strings.RowCount(), 2);
    }
}

// Gives each test its own new folder and removes it afterwards, so the tests can share file names
// such as batch.ini without meeting each other's files.
class DefinitionFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "sorvane-deffile-XXXXXX").string();
        // mkdtemp replaces the X characters inside the buffer it is given, so pattern must be
        // writable and holds the real folder name only after this call. ASSERT in SetUp keeps the
        // test body from running without a folder.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // The overloads with an error code do not throw on file system errors, so a failed
        // clean-up does not turn a passing test into a failing one.
        std::error_code ignored;
        // The owner's rights are added back first, because a folder without them could not be
        // listed or emptied by remove_all.
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
    // Binary mode keeps CR LF as it is on disk. A file that cannot be opened gives an empty
    // string, not an error.
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The stream is a temporary that closes at the end of the statement, so the contents are
    // written out before the caller goes on.
    static void Put(const std::string& path, const std::string& contents) {
        std::ofstream(path, std::ios::binary) << contents;
    }

    std::filesystem::path folder_;
};

TEST_F(DefinitionFileOnDisk, WrittenFileMatchesTheHandBuiltExampleByteForByte) {
    BatchDefinition batch;
    const std::string folder = ToCodePage("/home/用户/文档");
    const std::string find = ToCodePage("旧的{TAB}文本");
    const std::string replace = ToCodePage("新的 文本");
    batch.Directories.SetDataRows({{folder, SubfolderDepthText(SubfolderDepth::All)}});
    batch.FileTypes.SetDataRows({{"*.txt", ""}});
    batch.Strings.SetDataRows({{find, replace, "c"}});

    // The literal lines pin down the order of sections and keys and the options of a new batch,
    // which a round trip would not notice if both directions changed together. ExcludeFileTypes
    // was never filled and therefore has height 0.
    const std::string expected = Lines({
        "[Directories]", "GridWidth=2", "GridHeight=1", "Value1=" + folder, "Value2=" + ToCodePage("所有"),
        "[FileTypes]", "GridWidth=2", "GridHeight=1", "Value1=*.txt", "Value2=",
        "[ExcludeFileTypes]", "GridWidth=2", "GridHeight=0",
        "[Strings]", "GridWidth=3", "GridHeight=1", "Value1=" + find, "Value2=" + replace, "Value3=c",
        "[Options]", "PreserveDateTime=1", "BinaryFiles=1", "ReadOnlyFiles=1", "SetArchiveAttribute=1",
        "Backup=2", "BackupFolder=BACKUP", "BackupPrefix=~", "BackupSuffix=", "ShowFileList=1",
        "PromptEachReplace=1", "ShowFinalStats=1", "UseIgnoreFiles=1", "BinaryTest=1", "FileEncoding=1",
    });
    const std::string path = PathOf(ToCodePage("例子.ini"));
    // SaveDefinitionFile returns an empty string on success and otherwise the message to show.
    ASSERT_EQ(SaveDefinitionFile(batch, path), "");
    // The path is passed in the code page, but the file is looked up under its UTF-8 name, so this
    // also checks that saving converts the path.
    EXPECT_EQ(Contents(ToUtf8(path)), expected);
}

TEST_F(DefinitionFileOnDisk, SaveWritesTheSerialisedBatchAndLoadReadsItBack) {
    const BatchDefinition batch = SampleBatch();
    const std::string path = PathOf("batch.ini");
    EXPECT_EQ(SaveDefinitionFile(batch, path), "");
    IniFile ini;
    WriteDefinition(batch, ini);
    // Comparing with the serialised text shows that saving adds nothing of its own, such as a byte
    // order mark.
    EXPECT_EQ(Contents(path), ini.Serialise().value());

    BatchDefinition loaded;
    LoadDefinitionFile(loaded, path);
    ExpectSameBatch(loaded, batch);
}

TEST_F(DefinitionFileOnDisk, SavingOverAFileLeavesNothingOfItsEarlierContent) {
    const std::string path = PathOf("batch.ini");
    // The old file is far longer than the new one, so a save that overwrote without shortening
    // would leave a tail of x. The foreign section and key would show up if saving merged into the
    // old content.
    Put(path, "[Extra]\r\nKey=old\r\n[Options]\r\nUnknown=1\r\n" + std::string(100000, 'x'));
    EXPECT_EQ(SaveDefinitionFile(BatchDefinition(), path), "");
    IniFile fresh;
    WriteDefinition(BatchDefinition(), fresh);
    EXPECT_EQ(Contents(path), fresh.Serialise().value());
}

TEST_F(DefinitionFileOnDisk, FailedSaveKeepsTheOldFileAndNamesThePath) {
    const std::string old = "[Options]\r\nBackup=3\r\n";
    const std::string path = PathOf("batch.ini");
    Put(path, old);

    BatchDefinition unwritable;
    // The line break makes Serialise refuse the batch, so this save fails because of its content;
    // the two below fail because of their paths.
    unwritable.Directories.SetDataRows({{"folder\nwith a line break", ""}});
    EXPECT_EQ(SaveDefinitionFile(unwritable, path), ToCodePage("无法写入 ") + path);
    EXPECT_EQ(Contents(path), old);

    // batch.ini is a regular file, so nothing can be created beneath it.
    const std::string underAFile = PathOf("batch.ini") + "/inside.ini";
    EXPECT_EQ(SaveDefinitionFile(BatchDefinition(), underAFile), ToCodePage("无法写入 ") + underAFile);
    const std::string aFolder = folder_.string();
    EXPECT_EQ(SaveDefinitionFile(BatchDefinition(), aFolder), ToCodePage("无法写入 ") + aFolder);
    EXPECT_TRUE(std::filesystem::is_directory(folder_));
    EXPECT_EQ(Contents(path), old);
    // A default-constructed directory_iterator is the end, so this counts the entries of the
    // folder: batch.ini alone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1); // no new file left
}

TEST_F(DefinitionFileOnDisk, ValuesFarBeyond2047CharactersSurviveSaveAndLoad) {
    BatchDefinition batch;
    // 5000 bytes already pass the length in the test's name, and the replacement text of 4 << 20 =
    // 4194304 bytes goes far beyond it.
    const std::string find = std::string(5000, 'f') + ToCodePage("{TAB}中文");
    const std::string replace(4 << 20, 'r');
    batch.Strings.SetDataRows({{find, replace, "c"}});
    const std::string path = PathOf("long.ini");
    ASSERT_EQ(SaveDefinitionFile(batch, path), "");
    BatchDefinition loaded;
    LoadDefinitionFile(loaded, path);
    EXPECT_EQ(DataRows(loaded.Strings), Rows({{find, replace, "c"}}));
}

// A batch whose file would be larger than a load takes is refused at save, with the message, and the
// file saved before stays: it must never save fine and then load back empty.
TEST_F(DefinitionFileOnDisk, ABatchBeyondTheLoadLimitIsRefusedAtSave) {
    const std::string path = PathOf("big.ini");
    ASSERT_EQ(SaveDefinitionFile(SampleBatch(), path), "");
    BatchDefinition big = SampleBatch();
    // Two halves fill the limit almost or exactly, and the section heads, keys and other values
    // push the file over it. Neither cell is too long by itself.
    const std::string half(static_cast<std::size_t>(MaxDefinitionFileBytes / 2), 'x');
    big.Strings.SetDataRows({{half, half, "c"}, {"y", "z", "c"}});
    EXPECT_EQ(SaveDefinitionFile(big, path), ToCodePage("无法写入 ") + path);
    BatchDefinition loaded;
    LoadDefinitionFile(loaded, path);
    ExpectSameBatch(loaded, SampleBatch());
}

TEST_F(DefinitionFileOnDisk, UnreadablePathsLoadAsANewBatch) {
    const std::string missing = PathOf("missing.ini");
    const std::string aFolder = folder_.string();
    const std::string tooLarge = PathOf("large.ini");
    {
        // Seeking to the limit and writing one byte makes the file exactly one byte too large
        // without writing out the gap. The valid Backup=3 at the start would show if the load used
        // part of the file. The inner block closes the stream before the file is loaded.
        std::ofstream out(tooLarge, std::ios::binary);
        out << "[Options]\r\nBackup=3\r\n";
        out.seekp(static_cast<std::streamoff>(MaxDefinitionFileBytes));
        out << '\n';
    }
    // A file that cannot be read holds none of the later keys either.
    BatchDefinition expected;
    expected.Options.UseIgnoreFiles = false;
    expected.Options.BinaryTest = static_cast<int>(BinaryTestMode::ControlBytes);
    expected.Options.FileEncoding = FileEncodingMode::CodePage;
    for (const std::string& path : {missing, aFolder, tooLarge}) {
        // The filled batch shows that a failed load still resets everything and does not simply
        // return early.
        BatchDefinition batch = SampleBatch();
        LoadDefinitionFile(batch, path);
        ExpectSameBatch(batch, expected);
    }
}

} // namespace
