#include "EngineFixture.h"
#include "TreeSnapshot.h"

#include "engine/ChangeHunks.h"
#include "engine/FileChanges.h"
#include "engine/ReplaceInBuffer.h"
#include "platform/CodePage.h"
#include "platform/FileIdentity.h"
#include "platform/OpenedFile.h"
#include "platform/PreparedRewrite.h"
#include "platform/RewriteWatcher.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

void AddRow(Table& table, std::initializer_list<std::string> cells) {
    GridAppendRow(table);
    int column = 0;
    for (const std::string& cell : cells)
        table.SetCell(table.RowCount() - 1, column++, cell);
}

// A tree with what a preview must leave alone: subfolders, a read-only file, a file with its archive
// attribute, a hard-linked file, a link to a file outside the tree, a file without a final line feed,
// matches across line ends, in other letter cases, next to each other and inside words.
class PreviewTest : public EngineTest {
protected:
    PreviewTest() : root(fs::canonical(folder.Path()).string() + "/tree") {
        WriteFile(root + "/a.txt", "The cat sat.\nA CAT  and\tcat\ncatalog cat\ncat\n  and more\n");
        WriteFile(root + "/sub/b.txt",
                  "no match here\n" + std::string(20, '\n') + "cat\n\ncatcat cat\nlast cat");
        WriteFile(root + "/sub/deeper/c.txt", "cat\n");
        WriteFile(root + "/readonly.txt", "a cat\n");
        ::chmod((root + "/readonly.txt").c_str(), 0444);
        ::setxattr((root + "/a.txt").c_str(), "user.sorvane.archive", "", 0, 0);
        WriteFile(root + "/hard.txt", "hard cat\n");
        ::link((root + "/hard.txt").c_str(), (root + "/hard.dat").c_str());
        WriteFile(folder / "outside/t.txt", "linked cat\n");
        fs::create_symlink("../outside/t.txt", root + "/link.txt");
        WriteFile(root + "/none.txt", "nothing to find\n");
        AddFolderAll(root);
        AddMask("*.txt");
        batch.Options.PromptEachReplace = false;
        batch.Options.ShowFileList = false;
        batch.Options.ShowFinalStats = false;
        batch.Options.ReadOnlyFiles = static_cast<int>(ReadOnlyFilesMode::AlwaysModify);
    }

    std::vector<std::string> StatisticsRows() {
        std::vector<std::string> rows;
        const Table& table = engine.Statistics();
        for (int row = 1; row <= GridEntryCount(table); ++row)
            rows.push_back(table.Cell(row, 0) + " " + table.Cell(row, 1) + " " + table.Cell(row, 2));
        return rows;
    }

    static std::vector<std::string> Rows(const RunPreview& preview) {
        std::vector<std::string> rows;
        for (const PreviewFile& file : preview.Files)
            rows.push_back(file.Path + " " + std::to_string(file.Events) + " " +
                           std::to_string(file.Replacements));
        return rows;
    }

    // Whether the diff, given to patch, turns the old contents into the new.
    bool PatchGives(const std::string& old, const std::string& diff, const std::string& expected) {
        const std::string base = folder / "patch";
        WriteFile(base + ".old", old);
        WriteFile(base + ".diff", diff);
        const std::string command = "patch -s -o '" + base + ".out' '" + base + ".old' < '" + base + ".diff'";
        return std::system(command.c_str()) == 0 && ReadFile(base + ".out") == expected;
    }

    const std::string root;
};

class PreviewEqualsRunTest : public PreviewTest,
                             public ::testing::WithParamInterface<std::tuple<const char*, BackupMode>> {};

TEST_P(PreviewEqualsRunTest, CountsAndDiffsAreThoseOfTheRunAndThePreviewWritesNothing) {
    const auto [letters, backup] = GetParam();
    AddPair("cat", "doggy", letters);
    AddPair("A doggy and", "X", letters);
    batch.Options.Backup = backup;
    const auto before = SnapshotTree(folder.Path().string());

    RunPreview preview;
    ASSERT_TRUE(engine.PreviewBatch(preview));
    EXPECT_EQ(SnapshotTree(folder.Path().string()), before) << "the preview changed the tree";
    EXPECT_EQ(services.CallCount("AskContinue") + services.CallCount("ConfirmReplacement"), 0u);
    ASSERT_FALSE(preview.Files.empty());

    std::vector<FileChanges> previewed;
    for (const PreviewFile& file : preview.Files) {
        auto changes = engine.ChangesOf(file);
        ASSERT_TRUE(changes) << file.Path;
        EXPECT_EQ(changes->Replacements, file.Replacements) << file.Path;
        previewed.push_back(std::move(*changes));
    }

    engine.FindAndReplaceMnuClick();
    EXPECT_EQ(StatisticsRows(), Rows(preview));
    for (std::size_t k = 0; k < preview.Files.size(); ++k) {
        const std::string now = ReadFile(preview.Files[k].Path);
        EXPECT_EQ(now, previewed[k].New) << preview.Files[k].Path;
        const std::string diff = UnifiedDiffText(previewed[k], ShownEncoding::CodePage, "a/x", "b/x");
        EXPECT_EQ(diff.empty(), previewed[k].Old == now);
        EXPECT_TRUE(PatchGives(previewed[k].Old, diff, now)) << preview.Files[k].Path << "\n" << diff;
    }
}

INSTANTIATE_TEST_SUITE_P(LettersAndBackups, PreviewEqualsRunTest,
                         ::testing::Combine(::testing::Values("", "c", "n", "w", "cn", "cw", "nw", "cnw"),
                                            ::testing::Values(BackupMode::CopyToSubfolder,
                                                              BackupMode::CopyWithNewName)),
                         [](const auto& info) {
                             const std::string letters = std::get<0>(info.param);
                             return (letters.empty() ? std::string("none") : letters) +
                                    (std::get<1>(info.param) == BackupMode::CopyToSubfolder ? "_subfolder"
                                                                                            : "_newname");
                         });

TEST_F(PreviewTest, AsksNothingAndNamesTheFilesARunWouldAskAboutOrLeave) {
    AddPair("cat", "dog");
    batch.Options.PromptEachReplace = true;
    batch.Options.BinaryFiles = static_cast<int>(BinaryFilesMode::Ask);
    batch.Options.ReadOnlyFiles = static_cast<int>(ReadOnlyFilesMode::Skip);
    WriteFile(root + "/binary.txt", std::string("cat\0\0", 5));
    RunPreview preview;
    ASSERT_TRUE(engine.PreviewBatch(preview));
    EXPECT_EQ(services.CallCount("AskContinue") + services.CallCount("ConfirmReplacement"), 0u);
    std::map<std::string, std::pair<bool, std::string>> notes;
    for (const PreviewFile& file : preview.Files)
        notes[fs::path(file.Path).filename().string()] = {file.Writable, file.Note};
    EXPECT_EQ(notes["binary.txt"], std::make_pair(true, ToCodePage("二进制文件")));
    EXPECT_EQ(notes["readonly.txt"], std::make_pair(false, ToCodePage("只读文件, 不会修改")));
    EXPECT_EQ(notes["a.txt"], std::make_pair(true, std::string()));
    EXPECT_EQ(notes.count("none.txt"), 0u);
    EXPECT_EQ(preview.FilesCollected, 8);
}

TEST_F(PreviewTest, WithoutPairsThereIsNoPreviewAndTheUserIsTold) {
    RunPreview preview;
    EXPECT_FALSE(engine.PreviewBatch(preview));
    EXPECT_EQ(InfoTexts(),
              std::vector<std::string>{ToCodePage("没有指定 \"查找/替换\\ 字符串. 至少必须指定一对字符串.")});
}

TEST_F(PreviewTest, ApplyWritesTheTickedFilesAndLeavesOnesChangedSince) {
    AddPair("cat", "dog");
    batch.Options.Backup = BackupMode::None;
    RunPreview preview;
    ASSERT_TRUE(engine.PreviewBatch(preview));
    std::map<std::string, PreviewFile> byName;
    for (const PreviewFile& file : preview.Files)
        byName[fs::path(file.Path).filename().string()] = file;
    const std::string a = byName["a.txt"].Path, b = byName["b.txt"].Path, c = byName["c.txt"].Path;
    const std::string unticked = byName["hard.txt"].Path;
    const std::string aNew = engine.ChangesOf(byName["a.txt"])->New;

    // b grows; c is written with as many bytes and its old modification time put back: only its change
    // time tells.
    WriteFile(b, ReadFile(b) + "\nmore cat");
    struct stat old {};
    ::stat(c.c_str(), &old);
    WriteFile(c, "CAT\n");
    const struct timespec times[2] = {old.st_atim, old.st_mtim};
    ::utimensat(AT_FDCWD, c.c_str(), times, 0);
    EXPECT_FALSE(engine.ChangesOf(byName["c.txt"]));

    engine.ApplyPreview({byName["a.txt"], byName["b.txt"], byName["c.txt"]});
    EXPECT_EQ(ReadFile(a), aNew);
    EXPECT_EQ(ReadFile(b).substr(ReadFile(b).size() - 8), "more cat");
    EXPECT_EQ(ReadFile(c), "CAT\n");
    EXPECT_EQ(ReadFile(unticked), "hard cat\n");
    EXPECT_EQ(engine.FilesChangedSincePreview(), (std::vector<std::string>{b, c}));
    EXPECT_EQ(engine.State().FilesLeft, 2);
    ASSERT_EQ(GridEntryCount(engine.Statistics()), 3);
    EXPECT_EQ(engine.Statistics().Cell(2, StatisticsColumn::Note), ToCodePage("预览后已被修改"));
}

// A change that lands after the apply read the file, while it works on it, is a change since the
// preview all the same, and is noted in the preview's words.
TEST_F(PreviewTest, AFileChangedWhileTheApplyHoldsItIsNotedAsChangedSinceThePreview) {
    AddPair("cat", "dog");
    batch.Options.Backup = BackupMode::None;
    RunPreview preview;
    ASSERT_TRUE(engine.PreviewBatch(preview));
    const auto c = std::find_if(preview.Files.begin(), preview.Files.end(),
                                [](const PreviewFile& file) { return file.Path.ends_with("/c.txt"); });
    ASSERT_NE(c, preview.Files.end());
    bool edited = false;
    services.OnPumpMessages = [&] {
        if (!std::exchange(edited, true))
            WriteFile(c->Path, "an edited cat\n");
    };
    engine.ApplyPreview({*c});
    ASSERT_TRUE(edited);
    EXPECT_EQ(ReadFile(c->Path), "an edited cat\n");
    EXPECT_EQ(engine.FilesChangedSincePreview(), std::vector<std::string>{c->Path});
    ASSERT_EQ(GridEntryCount(engine.Statistics()), 1);
    EXPECT_EQ(engine.Statistics().Cell(1, StatisticsColumn::Note), ToCodePage("预览后已被修改"));
}

// A UTF-16 file is matched in its text, as the run matches it: the preview shows the bytes the run
// then writes, and applying them writes just those.
TEST_F(PreviewTest, AUtf16FileShowsAndAppliesWhatTheRunWrites) {
    const std::string path = root + "/wide.txt";
    const std::string old("\xFF\xFE"
                          "c\0a\0t\0\n\0",
                          10),
        wanted("\xFF\xFE"
               "d\0o\0g\0\n\0",
               10);
    WriteFile(path, old);
    AddPair("cat", "dog");
    batch.Options.Backup = BackupMode::None;
    batch.Options.FileEncoding = FileEncodingMode::Recognise;
    RunPreview preview;
    ASSERT_TRUE(engine.PreviewBatch(preview));
    const auto file = std::find_if(preview.Files.begin(), preview.Files.end(),
                                   [&](const PreviewFile& f) { return f.Path == path; });
    ASSERT_NE(file, preview.Files.end());
    EXPECT_EQ(file->Replacements, 1);
    const auto changes = engine.ChangesOf(*file);
    ASSERT_TRUE(changes);
    EXPECT_EQ(changes->New, wanted);
    EXPECT_EQ(ReadFile(path), old);
    engine.ApplyPreview({*file});
    EXPECT_EQ(ReadFile(path), wanted);
}

// Every way of matching shows each occurrence in a hunk of its own, with its context, and marks just
// what was replaced: the places come from the run's own replacements, in the file's own bytes.
class PreviewHunksTest : public EngineTest {
protected:
    PreviewHunksTest() : path(fs::canonical(folder.Path()).string() + "/f.txt") {
        AddFolderAll(fs::canonical(folder.Path()).string());
        AddMask("*.txt");
        batch.Options.PromptEachReplace = false;
        batch.Options.ShowFileList = false;
        batch.Options.ShowFinalStats = false;
        batch.Options.Backup = BackupMode::None;
        batch.Options.FileEncoding = FileEncodingMode::Recognise;
    }
    const std::string path;
};

std::string Utf16Le(const std::string& ascii) {
    std::string wide = "\xFF\xFE";
    for (const char c : ascii)
        wide += std::string{c, '\0'};
    return wide;
}

TEST_F(PreviewHunksTest, EachOccurrenceIsAHunkWithItsContextAndItsMarks) {
    struct Case {
        const char* Name;
        std::string Contents, Find, Replace, Letters;
        // Per hunk, its marked lines: the line's kind, then the marks as byte offset:length in the line
        // (a UTF-16 file's first line holds its byte order mark).
        std::vector<std::string> Hunks;
    };
    const std::string middle = "x\nx\nx\nx\nx\nx\nx\nx\nx\nx\n";
    const std::string crlfMiddle = "x\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\n";
    const std::vector<Case> cases = {
        {"a regular expression",
         "a cat\n" + middle + "b cot\n",
         "c.t",
         "dog",
         "x",
         {"- 2:3 + 2:3", "- 2:3 + 2:3"}},
        {"a regular expression with a group, twice on a line",
         "cat cut\n" + middle + "cot\n",
         "c(.)t",
         "<$1>",
         "x",
         {"- 0:3 4:3 + 0:3 4:3", "- 0:3 + 0:3"}},
        {"a typed line break for every kind",
         "a cat\r\n" + crlfMiddle + "b cat\r\n",
         "cat{LF}",
         "dog{LF}",
         "l",
         {"- 2:5 + 2:5", "- 2:5 + 2:5"}},
        {"a regular expression for every kind of line break",
         "a cat\r\n" + crlfMiddle + "b cat\r\n",
         "t{LF}",
         "g{LF}",
         "xl",
         {"- 4:3 + 4:3", "- 4:3 + 4:3"}},
        {"UTF-16",
         Utf16Le("a cat\n" + middle + "b cat\n"),
         "cat",
         "doggy",
         "",
         {"- 6:6 + 6:10", "- 4:6 + 4:10"}},
        {"UTF-16 and a regular expression",
         Utf16Le("a cat\n" + middle + "b cut\n"),
         "c.t",
         "dog",
         "x",
         {"- 6:6 + 6:6", "- 4:6 + 4:6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(path, c.Contents);
        batch.Strings = BatchDefinition().Strings;
        AddPair(c.Find, c.Replace, c.Letters);
        RunPreview preview;
        ASSERT_TRUE(engine.PreviewBatch(preview));
        ASSERT_EQ(preview.Files.size(), 1u);
        const auto changes = engine.ChangesOf(preview.Files[0]);
        ASSERT_TRUE(changes);
        const std::vector<DiffHunk> hunks = MakeDiffHunks(*changes, DetectShownEncoding(changes->Old));
        std::vector<std::string> shown;
        for (const DiffHunk& hunk : hunks) {
            std::string marked;
            for (const DiffLine& line : hunk.Lines) {
                if (line.Marks.empty())
                    continue;
                marked += std::string(marked.empty() ? "" : " ") + line.Kind;
                for (const auto& [offset, length] : line.Marks)
                    marked += " " + std::to_string(offset) + ":" + std::to_string(length);
            }
            shown.push_back(marked);
        }
        EXPECT_EQ(shown, c.Hunks);
        // What the hunks show is what the run then writes.
        engine.FindAndReplaceMnuClick();
        EXPECT_EQ(ReadFile(path), changes->New);
    }
}

// The changes as the diff computes them are those the run's own replacement makes, for the cases where
// the scan's state matters: the byte before a candidate taken from a replacement, runs of whitespace,
// candidates that overlap, pairs working on what earlier pairs put in.
TEST(FileChangesTest, GiveTheContentsTheRunWrites) {
    const std::vector<std::string> buffers = {"aaaa a  a\taa", " a a  a\n\nb ab a b", "xaax aa xa", ""};
    using Pair = std::tuple<std::string, std::string>;
    const std::vector<Pair> all = {{"a", "b "}, {"aa", ""},         {"a b", "ab"},
                                   {"b", "aa"}, {"a{LF}", "{TAB}"}, {" a", "b "}};
    // Each pair alone, then all of them one after another.
    std::vector<std::vector<Pair>> sequences;
    for (const Pair& pair : all)
        sequences.push_back({pair});
    sequences.push_back(all);
    for (const std::string letters : {"", "c", "n", "w", "nw", "cnw"})
        for (const auto& sequence : sequences)
            for (const std::string& buffer : buffers) {
                Table strings = BatchDefinition().Strings;
                std::string expected = buffer;
                RunState state;
                state.Reset(false);
                ScriptedRunServices quiet;
                long long found = 0, made = 0;
                for (const auto& [find, replace] : sequence) {
                    AddRow(strings, {find, replace, letters});
                    ReplaceInBuffer(expected, find, replace, letters, "f", found, made, state, quiet);
                }
                const FileChanges changes = ComputeFileChanges(buffer, strings);
                EXPECT_EQ(changes.New, expected) << "letters " << letters << ", first find "
                                                 << std::get<0>(sequence[0]) << ", buffer " << buffer;
                EXPECT_EQ(changes.Replacements, made);
            }
}

FileChanges ChangesFor(const std::string& old, const std::string& find, const std::string& replace) {
    Table strings = BatchDefinition().Strings;
    AddRow(strings, {find, replace, "c"});
    return ComputeFileChanges(old, strings);
}

TEST(UnifiedDiffTest, ShowsHunksWithContextAndMarksTheOccurrences) {
    struct Case {
        const char* Name;
        std::string Old, Find, Replace, Diff;
    };
    const std::string twelve = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n";
    const std::vector<Case> cases = {
        {"one line in the middle", "a\nb\nc\nd\ne\nf\ng\n", "d", "D",
         "@@ -1,7 +1,7 @@\n a\n b\n c\n-d\n+D\n e\n f\n g\n"},
        {"far apart, two hunks", twelve, "1\n", "one\n",
         "@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n@@ -8,5 +8,5 @@\n 8\n 9\n 10\n-11\n+1one\n 12\n"},
        {"a line end taken out joins two lines", "ab\ncd\nef\n", "b{LF}", "B",
         "@@ -1,3 +1,2 @@\n-ab\n-cd\n+aBcd\n ef\n"},
        {"no line feed at the end", "x\ncat", "cat", "dog",
         "@@ -1,2 +1,2 @@\n x\n-cat\n\\ No newline at end of file\n+dog\n\\ No newline at end of file\n"},
        {"the whole file taken out", "cat\n", "cat{LF}", "", "@@ -1,1 +0,0 @@\n-cat\n"},
    };
    for (const Case& c : cases) {
        const FileChanges changes = ChangesFor(c.Old, c.Find, c.Replace);
        EXPECT_EQ(UnifiedDiffText(changes, ShownEncoding::CodePage, "a/f", "b/f"),
                  "--- a/f\n+++ b/f\n" + c.Diff)
            << c.Name;
    }
    // Contents whose replacements are not known one by one still give a diff of whole lines.
    EXPECT_EQ(UnifiedDiffText(ChangesBetween("a\nb c\nd\n", "a\nb C\nd\n", 1), ShownEncoding::CodePage, "a/f",
                              "b/f"),
              "--- a/f\n+++ b/f\n@@ -1,3 +1,3 @@\n a\n-b c\n+b C\n d\n");
    EXPECT_EQ(UnifiedDiffText(ChangesBetween("ab\n", "abb\n", 1), ShownEncoding::CodePage, "a/f", "b/f"),
              "--- a/f\n+++ b/f\n@@ -1,1 +1,1 @@\n-ab\n+abb\n");

    const FileChanges marked = ChangesFor("one cat, two cats\n", "cat", "dog");
    const auto hunks = MakeDiffHunks(marked, ShownEncoding::CodePage);
    ASSERT_EQ(hunks.size(), 1u);
    ASSERT_EQ(hunks[0].Lines.size(), 2u);
    using Marks = std::vector<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(hunks[0].Lines[0].Marks, (Marks{{4, 3}, {13, 3}}));
    EXPECT_EQ(hunks[0].Lines[1].Marks, (Marks{{4, 3}, {13, 3}}));
}

TEST(ShownEncodingTest, TellsTheEncodingAndSplitsLinesOnWholeLineFeeds) {
    // ASCII alone reads the same in either; the run's rule calls it UTF-8.
    EXPECT_EQ(DetectShownEncoding("plain"), ShownEncoding::Utf8);
    EXPECT_EQ(DetectShownEncoding("\xC4\xE3\xBA\xC3"), ShownEncoding::CodePage); // GB2312 text
    EXPECT_EQ(DetectShownEncoding("\xE4\xBD\xA0\xE5\xA5\xBD"), ShownEncoding::Utf8);
    EXPECT_EQ(DetectShownEncoding("\xEF\xBB\xBFx"), ShownEncoding::Utf8);
    const std::string utf16("\xFF\xFE"
                            "a\0\n\0\x0A\x4E\n\0",
                            10);
    EXPECT_EQ(DetectShownEncoding(utf16), ShownEncoding::Utf16LittleEndian);
    // The byte 0x0A of the character U+4E0A is no line feed.
    EXPECT_EQ(LineEnd(utf16, 0, ShownEncoding::Utf16LittleEndian), 6u);
    EXPECT_EQ(LineEnd(utf16, 6, ShownEncoding::Utf16LittleEndian), 10u);
    EXPECT_EQ(TextToUtf8(std::string_view(utf16).substr(6, 2), ShownEncoding::Utf16LittleEndian),
              "\xE4\xB8\x8A");
}

} // namespace

namespace {

// What the run's journal does once the new contents are written beside the old file, a hard link of its
// own to the old file, changes only that file's change time: the rename goes ahead. Anything else that
// changed the file, before or after, is someone else's work, which the rename must not overwrite; a file
// changed before is not even shown to the watcher.
class LinkingWatcher : public RewriteWatcher {
public:
    LinkingWatcher(std::string linkPath, std::string alsoWrite = {})
        : linkPath_(std::move(linkPath)), alsoWrite_(std::move(alsoWrite)) {}
    bool Prepared(const RewriteMoment& moment) override {
        const std::string path = std::string(moment.Folder) + "/" + std::string(moment.Name);
        if (::link(path.c_str(), linkPath_.c_str()) != 0)
            return false;
        if (!alsoWrite_.empty())
            WriteFile(path, alsoWrite_);
        return true;
    }
    bool Replacing(const RewriteMoment&) override { return true; }

private:
    std::string linkPath_, alsoWrite_;
};

TEST(RewriteWatcherTest, ItsOwnLinkIsAcceptedAndAnotherChangeIsNot) {
    struct Case {
        const char* Name;
        const char* AlsoWrite; // by "someone else", after the watcher's link
        bool ChmodBefore;      // by "someone else", after the read
        RewriteOutcome Expected;
        const char* Left;
        const char* Kept; // nullptr: the watcher made no link
    };
    const Case cases[] = {
        {"own link only", "", false, RewriteOutcome::Done, "dog\n", "cat\n"},
        {"written after the link", "cow\n", false, RewriteOutcome::ChangedMeanwhile, "cow\n", "cow\n"},
        {"mode changed before", "", true, RewriteOutcome::ChangedMeanwhile, "cat\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TemporaryFolder folder;
        const std::string path = folder / "f.txt";
        WriteFile(path, "cat\n");
        OpenedFile file;
        ASSERT_EQ(OpenFileBeneath(folder.Path().string() + "/", path, {}, file), OpenOutcome::Opened);
        std::string contents;
        ASSERT_EQ(ReadOpenedFile(file, contents), ReadResult::Ok);
        if (c.ChmodBefore) {
            ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        }
        LinkingWatcher watcher(folder / "kept", c.AlsoWrite);
        RewriteOptions options;
        options.Watcher = &watcher;
        PreparedRewrite prepared;
        ASSERT_EQ(PrepareRewrite(file, "dog\n", options, prepared), PrepareOutcome::Ready);
        EXPECT_EQ(FinishRewrite(prepared), c.Expected);
        EXPECT_EQ(ReadFile(path), c.Left);
        EXPECT_EQ(fs::exists(folder / "kept"), c.Kept != nullptr);
        if (c.Kept) {
            EXPECT_EQ(ReadFile(folder / "kept"), c.Kept) << "the link holds the old file";
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()),
                  c.Kept ? 2 : 1)
            << "no new file left beside it";
    }
}

} // namespace

namespace {

// A pair the changes cannot follow one by one (a regular expression) still shows, and applies, exactly
// what the run writes: the preview takes the contents from the run's own pair loop.
TEST_F(PreviewTest, ARegularExpressionPairShowsWhatTheRunWrites) {
    AddPair("c.t", "dog", "x");
    batch.Options.Backup = BackupMode::None;
    RunPreview preview;
    ASSERT_TRUE(engine.PreviewBatch(preview));
    ASSERT_FALSE(preview.Files.empty());
    std::vector<std::string> shown;
    for (const PreviewFile& file : preview.Files) {
        const auto changes = engine.ChangesOf(file);
        ASSERT_TRUE(changes);
        shown.push_back(changes->New);
        EXPECT_TRUE(PatchGives(changes->Old, UnifiedDiffText(*changes, ShownEncoding::CodePage, "a/x", "b/x"),
                               changes->New));
    }
    engine.FindAndReplaceMnuClick();
    for (std::size_t k = 0; k < preview.Files.size(); ++k)
        EXPECT_EQ(ReadFile(preview.Files[k].Path), shown[k]) << preview.Files[k].Path;
    EXPECT_EQ(ReadFile(root + "/sub/deeper/c.txt"), "dog\n");
}

} // namespace
