/*
 * Builds a small source tree in the fixture's folder, runs one replacement batch over it and
 * checks what each file and the statistics hold afterwards. The batch is saved to a definition
 * file and loaded into the fixture's batch before the run, so its settings pass through the file
 * format first. The expectations then compare file contents with what the constructor wrote, and
 * the statistics table with the files the run reported on.
 */
#include "EngineFixture.h"

#include "batch/DefinitionFile.h"
#include "platform/CodePage.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A checked-out project as a new user meets it: a repository with ignored output, installed packages,
// a source file with a form feed, a binary and a read-only file that hold the identifier too.
class SourceTreeRunTest : public EngineTest {
protected:
    // The canonical path has its symbolic links resolved and no trailing slash; StatisticsRows
    // relies on both when it cuts root.size() + 1 characters off each reported path.
    SourceTreeRunTest() : root(fs::canonical(folder.Path()).string()) {
        WriteFile(root + "/.git/HEAD", "ref: refs/heads/count\n");
        WriteFile(root + "/.git/info/exclude", "local.h\n");
        // In these rules a later pattern overrides an earlier one: keep.gen.cpp matches *.gen.cpp
        // but is taken back in by the last line, while old.gen.cpp stays ignored.
        WriteFile(root + "/.gitignore", "build/\n*.gen.cpp\n!keep.gen.cpp\n");
        WriteFile(root + "/src/count.cpp", "int count(int y) { return y ? count(y - 1) : 0; } // counter\n");
        WriteFile(root + "/src/count.h", "int count(int);\n");
        WriteFile(root + "/src/pager.cpp", "/* page one */\n\f\n/* page two */ int n = count(2);\n");
        WriteFile(root + "/src/keep.gen.cpp", "auto k = count(1);\n");
        WriteFile(root + "/src/old.gen.cpp", "auto o = count(1);\n");
        WriteFile(root + "/src/local.h", "#define C count\n");
        // The explicit length keeps the NUL: the visible text has 13 characters and the NUL is the
        // 14th. Without the length the string would end before it and the file would be plain
        // text.
        WriteFile(root + "/src/blob.cpp", std::string("x = count(1);\0", 14));
        WriteFile(root + "/src/frozen.h", "int count(void);\n");
        chmod((root + "/src/frozen.h").c_str(), 0444);
        WriteFile(root + "/build/gen/moc_count.cpp", "count();\n");
        WriteFile(root + "/node_modules/left-pad/lib/x.h", "int count;\n");
        WriteFile(root + "/src/node_modules/y.h", "int count;\n");
    }

    // What each file of the tree holds now, by its path below the root.
    std::string Now(const std::string& relative) const { return ReadFile(root + "/" + relative); }

    // Gives one line per entry: path below the root, the two counts, then the note converted to
    // UTF-8. Rows start at 1, and an empty note leaves a trailing space. The const_cast is there
    // because engine is const inside this const method.
    std::vector<std::string> StatisticsRows() const {
        std::vector<std::string> rows;
        const Table& table = const_cast<BatchEngine&>(engine).Statistics();
        for (int row = 1; row <= GridEntryCount(table); ++row)
            rows.push_back(table.Cell(row, 0).substr(root.size() + 1) + " " + table.Cell(row, 1) + " " +
                           table.Cell(row, 2) + " " + ToUtf8(table.Cell(row, 3)));
        return rows;
    }

    const std::string root;
};

TEST_F(SourceTreeRunTest, RenamesAnIdentifierOnlyWhereItShouldAndSaysWhatWasLeft) {
    // The batch as a definition file holds it, so that the new letters and keys are read as a run sees them.
    BatchDefinition written;
    written.Directories.SetDataRows({{root, SubfolderDepthText(SubfolderDepth::All)}});
    written.FileTypes.SetDataRows({{"*.cpp", ""}, {"*.h", ""}});
    written.ExcludeFileTypes.SetDataRows({{"node_modules/", ""}});
    // The lookbehind refuses a match after a word character or a dot, and the lookahead wants a
    // parenthesis without consuming it. So "count(y - 1)" becomes "tally(y - 1)", while "counter"
    // stays because an "e" follows.
    written.Strings.SetDataRows({{"(?<![\\w.])count(?=\\()", "tally", "cx"}});
    written.Options.Backup = BackupMode::None;
    written.Options.BinaryFiles = static_cast<int>(BinaryFilesMode::Skip);
    written.Options.ReadOnlyFiles = static_cast<int>(ReadOnlyFilesMode::Skip);
    written.Options.ShowFileList = false;
    const std::string definition = folder / "rename.ini";
    // An empty string means the save succeeded; otherwise the test stops here instead of running a
    // batch that was never loaded.
    ASSERT_EQ(SaveDefinitionFile(written, definition), "");
    LoadDefinitionFile(batch, definition);
    services.Unattended = true;

    engine.FindAndReplaceMnuClick();

    EXPECT_EQ(Now("src/count.cpp"), "int tally(int y) { return y ? tally(y - 1) : 0; } // counter\n");
    EXPECT_EQ(Now("src/count.h"), "int tally(int);\n");
    // The form feed must survive, and unlike the NUL in blob.cpp it must not get the file skipped
    // as binary.
    EXPECT_EQ(Now("src/pager.cpp"), "/* page one */\n\f\n/* page two */ int n = tally(2);\n");
    EXPECT_EQ(Now("src/keep.gen.cpp"), "auto k = tally(1);\n");
    // Ignored, excluded or left by the options: as they were.
    EXPECT_EQ(Now("src/old.gen.cpp"), "auto o = count(1);\n");
    EXPECT_EQ(Now("src/local.h"), "#define C count\n");
    EXPECT_EQ(Now("build/gen/moc_count.cpp"), "count();\n");
    EXPECT_EQ(Now("node_modules/left-pad/lib/x.h"), "int count;\n");
    EXPECT_EQ(Now("src/node_modules/y.h"), "int count;\n");
    EXPECT_EQ(Now("src/blob.cpp"), std::string("x = count(1);\0", 14));
    EXPECT_EQ(Now("src/frozen.h"), "int count(void);\n");
    EXPECT_EQ(Now(".git/HEAD"), "ref: refs/heads/count\n");

    // The counts are matches found and matches replaced: 1 0 marks a file left alone, with the
    // reason in its note. Ignored and excluded files get no row.
    EXPECT_EQ(StatisticsRows(), (std::vector<std::string>{
                                    "src/blob.cpp 1 0 看起来并不像个纯文本文件, 未修改",
                                    "src/count.cpp 2 2 ",
                                    "src/count.h 1 1 ",
                                    "src/frozen.h 1 0 只读文件, 未修改",
                                    "src/keep.gen.cpp 1 1 ",
                                    "src/pager.cpp 1 1 ",
                                }));
    // The two files left are blob.cpp and frozen.h, the rows with a match but no replacement.
    EXPECT_EQ(engine.State().FilesLeft, 2);
    EXPECT_TRUE(InfoTexts().empty());
}

} // namespace
