/*
 * Checks which files a collection puts into the engine's file list, in what order, and what the
 * user is told when it finds nothing, is stopped or may not start. The fixtures share one small
 * tree in a temporary folder; a test adds to it, fills the batch's folder, mask and exclusion
 * grids, calls CollectFiles and compares ListedPaths with absolute paths under root. Lists are
 * compared element by element, so these checks cover the sort order too. Messages, pages and
 * progress windows are read back from the recording services, whose scripted answers have to be
 * set before the call that uses them.
 */
#include "EngineFixture.h"

#include "platform/CodePage.h"
#include "platform/NativePath.h"

#include <filesystem>
#include <set>
#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One file at each of three depths is enough to tell the depth settings apart. The derived
// fixtures inherit this tree, so their expected lists have to include these files wherever the
// mask takes them.
class CollectFilesTest : public EngineTest {
protected:
    // The temporary folder may lie behind a link, so its path is resolved first and expected paths
    // can be compared with listed ones as plain strings. The folder is a member of the base class
    // and therefore exists before root is initialised.
    CollectFilesTest() : root(fs::canonical(folder.Path()).string()) {
        WriteFile(root + "/top.txt", "t");
        WriteFile(root + "/sub/middle.txt", "m");
        WriteFile(root + "/sub/deeper/bottom.txt", "b");
    }

    // Keeps the order it is given, so the names have to be passed in the order the list should
    // have.
    std::vector<std::string> Under(std::initializer_list<const char*> relative) const {
        std::vector<std::string> paths;
        for (const char* name : relative)
            paths.push_back(root + "/" + name);
        return paths;
    }

    // Absolute, with its links resolved and no trailing slash, so a "/" has to be put before each
    // relative name.
    const std::string root;
};

// The depth text is UTF-8 here and is converted with ToCodePage before it goes into the grid. The
// expected names are relative to root and in list order.
struct DepthCase {
    const char* name;
    const char* depthText;
    std::vector<const char*> expected;
};

class CollectFilesDepthTest : public CollectFilesTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(CollectFilesDepthTest, ListsTheFilesDownToTheDepth) {
    AddFolder(root, ToCodePage(GetParam().depthText));
    AddMask("*.txt");
    ASSERT_TRUE(engine.CollectFiles(false));
    std::vector<std::string> expected;
    for (const char* name : GetParam().expected)
        expected.push_back(root + "/" + name);
    EXPECT_EQ(ListedPaths(), expected);
}

// A text that names no depth, such as "deep", counts as the folder alone. With "第一层" the walk goes
// one folder down: sub/middle.txt is listed and sub/deeper/bottom.txt, two folders down, is not.
INSTANTIATE_TEST_SUITE_P(
    Depths, CollectFilesDepthTest,
    ::testing::Values(DepthCase{"FolderAlone", "无", {"top.txt"}},
                      DepthCase{"UnknownTextIsFolderAlone", "deep", {"top.txt"}},
                      DepthCase{"FirstLevel", "第一层", {"sub/middle.txt", "top.txt"}},
                      DepthCase{"All", "所有", {"sub/deeper/bottom.txt", "sub/middle.txt", "top.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder sub is reached three times: by the walk from root, by a row of its own and by a row
// spelled with "." and "..". The file page.htm matches both "*.htm" and "*.h*". Each file must
// still get a single row.
TEST_F(CollectFilesTest, ListsEachFileOnceWhateverReachesItTwice) {
    WriteFile(root + "/page.htm", "p");
    fs::create_hard_link(root + "/top.txt", root + "/also.txt");
    AddFolderAll(root);
    AddFolder(root + "/sub", ToCodePage("无"));
    AddFolder(root + "/./sub/../sub/", ToCodePage("无"));
    AddMask("*.htm");
    AddMask("*.h*");
    AddMask("*.txt");
    ASSERT_TRUE(engine.CollectFiles(false));
    // The hard link and its original are one file, listed under the name that sorts first.
    EXPECT_EQ(ListedPaths(), Under({"also.txt", "page.htm", "sub/deeper/bottom.txt", "sub/middle.txt"}));
}

// In byte order B.txt would come before a.txt, since "B" is 0x42 and "a" is 0x61; the list has to
// put it between a.txt and c.txt. The mask in capitals must take the names in small letters as
// well.
TEST_F(CollectFilesTest, OrdersByPathIgnoringCaseWithTheDateTimeBeside) {
    WriteFile(root + "/B.txt", "b");
    WriteFile(root + "/a.txt", "a");
    WriteFile(root + "/c.txt", "c");
    AddFolder(root, ToCodePage("无"));
    AddMask("*.TXT");
    ASSERT_TRUE(engine.CollectFiles(false));
    EXPECT_EQ(ListedPaths(), Under({"a.txt", "B.txt", "c.txt", "top.txt"}));
    EXPECT_FALSE(engine.FileList().Cell(1, FileListColumn::DateTime).empty());
}

// The mask "*" takes every visible name, so each missing file is missing for its own reason: the
// exclusion for the two .bak files, the leading dot for .hidden, and the hidden folder for
// inside.txt.
TEST_F(CollectFilesTest, LeavesOutExclusionsHiddenEntriesAndSpecialFiles) {
    WriteFile(root + "/old.bak", "o");
    WriteFile(root + "/sub/older.bak", "o");
    WriteFile(root + "/.hidden", "h");
    WriteFile(root + "/.secret/inside.txt", "s");
    // The pipe has a visible name that fits the mask, so only its type can keep it out. Opening a
    // pipe for reading blocks until someone writes to it, which would hang a run that listed it.
    ASSERT_EQ(mkfifo((root + "/pipe.txt").c_str(), 0600), 0);
    AddFolderAll(root);
    AddMask("*");
    AddExclusion("*.bak");
    ASSERT_TRUE(engine.CollectFiles(false));
    EXPECT_EQ(ListedPaths(), Under({"sub/deeper/bottom.txt", "sub/middle.txt", "top.txt"}));
}

struct FolderExclusionCase {
    const char* name;
    std::vector<const char*> exclusions;
    const char* depthText;
    std::vector<const char*> expected;

    // GoogleTest finds this through the argument's type and prints the case's name; without it, it
    // would print the raw bytes of the struct.
    friend void PrintTo(const FolderExclusionCase& c, std::ostream* out) { *out << c.name; }
};

class FolderExclusionTest : public CollectFilesTest,
                            public ::testing::WithParamInterface<FolderExclusionCase> {
protected:
    // The folder node_modules stands both at the top and below src, and build-debug and Build
    // differ in letter case, so a mask has to work at any depth and in either case. The file
    // node_modules.h shares its beginning with a folder mask and must survive it.
    FolderExclusionTest() {
        WriteFile(root + "/node_modules/pad/x.h", "n");
        WriteFile(root + "/src/node_modules/y.h", "n");
        WriteFile(root + "/build-debug/gen/moc.h", "g");
        WriteFile(root + "/src/Build/z.h", "g");
        WriteFile(root + "/src/main.h", "m");
        WriteFile(root + "/node_modules.h", "f");
    }
};

TEST_P(FolderExclusionTest, ExcludesMatchingFoldersAtEveryDepth) {
    AddFolder(root, ToCodePage(GetParam().depthText));
    AddMask("*.h");
    for (const char* mask : GetParam().exclusions)
        AddExclusion(mask);
    ASSERT_TRUE(engine.CollectFiles(false));
    std::vector<std::string> expected;
    for (const char* name : GetParam().expected)
        expected.push_back(root + "/" + name);
    EXPECT_EQ(ListedPaths(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, FolderExclusionTest,
    ::testing::Values(
        FolderExclusionCase{"NoFolderMaskEntersEverything",
                            {"node_modules"},
                            "所有",
                            {"build-debug/gen/moc.h", "node_modules.h", "node_modules/pad/x.h",
                             "src/Build/z.h", "src/main.h", "src/node_modules/y.h"}},
        FolderExclusionCase{"ANameAtTheTopAndBelow",
                            {"node_modules/"},
                            "所有",
                            {"build-debug/gen/moc.h", "node_modules.h", "src/Build/z.h", "src/main.h"}},
        FolderExclusionCase{"WildcardsAndLetterCase",
                            {"build*/"},
                            "所有",
                            {"node_modules.h", "node_modules/pad/x.h", "src/main.h", "src/node_modules/y.h"}},
        FolderExclusionCase{
            "SeveralMasks", {"node_modules/", "b?ild*/"}, "所有", {"node_modules.h", "src/main.h"}},
        FolderExclusionCase{"FirstLevelOnly", {"node_modules/"}, "第一层", {"node_modules.h", "src/main.h"}},
        FolderExclusionCase{"AFolderMaskExcludesNoFile", {"node_modules.h/"}, "无", {"node_modules.h"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CollectFilesTest, FollowsIgnoreFilesWhenTheBatchAsksForIt) {
    WriteFile(root + "/.git/info/exclude", "secret.txt\n");
    WriteFile(root + "/.gitignore", "build/\n*.txt\n!top.txt\n");
    WriteFile(root + "/sub/.ignore", "!middle.txt\n");
    WriteFile(root + "/build/out.txt", "o");
    WriteFile(root + "/secret.txt", "s");
    AddFolderAll(root);
    AddMask("*.txt");
    batch.Options.UseIgnoreFiles = true;
    ASSERT_TRUE(engine.CollectFiles(false));
    EXPECT_EQ(ListedPaths(), Under({"sub/middle.txt", "top.txt"}));

    // A repository inside the tree follows its own ignore files only.
    WriteFile(root + "/sub/inner/.git/HEAD", "ref: refs/heads/main\n");
    // This rule does not concern notes.txt, so the file is listed; the "*.txt" of the outer
    // repository would have dropped it.
    WriteFile(root + "/sub/inner/.gitignore", "*.log\n");
    WriteFile(root + "/sub/inner/notes.txt", "n");
    ASSERT_TRUE(engine.CollectFiles(false));
    EXPECT_EQ(ListedPaths(), Under({"sub/inner/notes.txt", "sub/middle.txt", "top.txt"}));
    // Taken away again so that notes.txt does not turn up in the lists below.
    fs::remove_all(root + "/sub/inner");

    // A listed folder below the top of the repository follows the ignore files above it.
    GridClear(batch.Directories);
    // The file bottom.txt is missing from this list only through the "*.txt" line in root, one
    // level above the listed folder.
    AddFolderAll(root + "/sub");
    ASSERT_TRUE(engine.CollectFiles(false));
    EXPECT_EQ(ListedPaths(), Under({"sub/middle.txt"}));

    // The same masks over the same tree now give all five text files, which shows that the rules,
    // and not the masks, left the others out before.
    batch.Options.UseIgnoreFiles = false;
    GridClear(batch.Directories);
    AddFolderAll(root);
    ASSERT_TRUE(engine.CollectFiles(false));
    EXPECT_EQ(ListedPaths(),
              Under({"build/out.txt", "secret.txt", "sub/deeper/bottom.txt", "sub/middle.txt", "top.txt"}));
}

// The two names are equal when case is ignored, so the order needs a second criterion to be the
// same on every run; the capital is expected first, as in byte order. Both masks match both files,
// and neither file may appear twice. The test needs a file system that tells case apart.
TEST_F(CollectFilesTest, NamesThatDifferOnlyInCaseAreTwoFiles) {
    WriteFile(root + "/Top.txt", "T");
    AddFolder(root, ToCodePage("无"));
    AddMask("*.txt");
    AddMask("*.TXT");
    ASSERT_TRUE(engine.CollectFiles(false));
    EXPECT_EQ(ListedPaths(), Under({"Top.txt", "top.txt"}));
}

// Each of these files holds its own name as its contents. Reading the files back through the
// listed paths shows whether a path still leads to its own file or has come to name a look-alike.
TEST_F(CollectFilesTest, EveryNameIsReachedAndNoOtherFileStandsInForIt) {
    // Names the old code page could not spell, and look-alikes that a "?" in their place would reach.
    const char* names[] = {"a\xF0\x9F\x98\x80", "a?", "한국어.txt", "\xC4\xE3\xBA\xC3.txt", "????.txt", "所有.txt"};
    for (const char* name : names)
        WriteFile(root + "/" + name, name);
    // The byte 0xE9 followed by "-" is not valid UTF-8. If it were replaced by "?" on the way, the
    // path would lead into the second folder, which really exists.
    fs::create_directory(root + "/\xE9-real");
    fs::create_directory(root + "/?-real");
    WriteFile(root + "/\xE9-real/inside.txt", "real");
    WriteFile(root + "/?-real/inside.txt", "look-alike");
    // A link given as a listed folder is entered, unlike one met during a walk. The folder ?-real
    // is not listed itself, so "look-alike" among the contents would mean that the link's target
    // had been misread.
    fs::create_directory_symlink(root + "/\xE9-real", root + "/link");
    AddFolder(root, ToCodePage("无"));
    AddFolder(root + "/link", ToCodePage("无"));
    AddMask("*");
    ASSERT_TRUE(engine.CollectFiles(false));
    // A multiset also shows a file that was reached twice, which a plain set would hide.
    std::multiset<std::string> reached;
    for (const std::string& path : ListedPaths())
        reached.insert(ReadFile(NativePath(path)));
    EXPECT_EQ(reached, (std::multiset<std::string>{"a\xF0\x9F\x98\x80", "a?", "한국어.txt", "\xC4\xE3\xBA\xC3.txt",
                                                  "????.txt", "所有.txt", "t", "real"}));
    // A window shows what the code page cannot hold as "?".
    EXPECT_EQ(ToUtf8(engine.FileList().Cell(1, FileListColumn::Path)), ToUtf8(root) + "/????.txt");
}

struct DotMaskCase {
    const char* name;
    const char* mask;
    std::vector<const char*> expected;
};

class DotMaskTest : public CollectFilesTest, public ::testing::WithParamInterface<DotMaskCase> {};

TEST_P(DotMaskTest, OnlyAMaskBeginningWithADotTakesHiddenNamesAndHiddenFoldersStayUnentered) {
    for (const char* name : {".htaccess", ".env", ".env.local", "a.env", "sub/.htaccess", ".git/.htaccess", ".git/x.env"})
        WriteFile(root + "/" + name, "x");
    AddFolderAll(root);
    AddMask(GetParam().mask);
    // The result is not checked because one case finds no file, and a collection that finds
    // nothing returns false.
    engine.CollectFiles(false);
    std::vector<std::string> expected;
    for (const char* name : GetParam().expected)
        expected.push_back(root + "/" + name);
    EXPECT_EQ(ListedPaths(), expected);
}

// The wildcard in "*env*" could match the empty text before ".env", and the "?" in "?env" could
// match its dot; neither is allowed to take a hidden name. The file sub/.htaccess is listed
// because only the file is hidden, .git/.htaccess is not because its folder is.
INSTANTIATE_TEST_SUITE_P(
    Masks, DotMaskTest,
    ::testing::Values(DotMaskCase{"DotFileByName", ".htaccess", {".htaccess", "sub/.htaccess"}},
                      DotMaskCase{"DotFileWithWildcard", ".env*", {".env", ".env.local"}},
                      DotMaskCase{"WildcardLeavesHiddenOut", "*env*", {"a.env"}},
                      DotMaskCase{"QuestionMarkNeverStandsForTheDot", "?env", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CollectFilesTest, LinksOfOtherUsersAreFollowedOnlyIntoListedFolders) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to give a link to another user";
    TemporaryFolder outside;
    const std::string elsewhere = fs::canonical(outside.Path()).string() + "/secret.txt";
    WriteFile(elsewhere, "s");
    struct Link {
        const char* name;
        std::string target;
        bool theirs;
    };
    // A link owned by the running user may lead anywhere, one owned by somebody else only to a
    // file below a listed folder. The target sub/middle.txt lies below root but is not collected
    // itself at depth "无", so theirs-in.txt is not dropped as a second name of a listed file.
    const Link links[] = {{"theirs-out.txt", elsewhere, true},
                          {"theirs-in.txt", root + "/sub/middle.txt", true},
                          {"ours-out.txt", elsewhere, false}};
    for (const Link& link : links) {
        fs::create_symlink(link.target, root + "/" + link.name);
        if (link.theirs) {
            // The owner of the link itself is changed; chown would follow the link and give away
            // its target.
            ASSERT_EQ(::lchown((root + "/" + link.name).c_str(), 4242, 4242), 0);
        }
    }
    AddFolder(root, ToCodePage("无"));
    AddMask("*.txt");
    ASSERT_TRUE(engine.CollectFiles(false));
    EXPECT_EQ(ListedPaths(), Under({"ours-out.txt", "theirs-in.txt", "top.txt"}));
    // The one passed over is said, and heads the statistics of the run.
    ASSERT_EQ(InfoTexts().size(), 1u);
    EXPECT_NE(InfoTexts()[0].find(root + "/theirs-out.txt"), std::string::npos);
    // None of the files contains "zzz", so none adds a row of its own and the single row in the
    // statistics is that of the link passed over.
    AddPair("zzz", "y");
    batch.Options.ShowFinalStats = false;
    engine.RunBatch();
    ASSERT_EQ(GridEntryCount(engine.Statistics()), 1);
    EXPECT_EQ(engine.Statistics().Cell(1, StatisticsColumn::FileName), root + "/theirs-out.txt");
    EXPECT_FALSE(engine.Statistics().Cell(1, StatisticsColumn::Note).empty());
    EXPECT_EQ(engine.Statistics().Cell(1, StatisticsColumn::Replacements), "0");
    EXPECT_EQ(engine.State().FilesLeft, 1);
}

TEST_F(CollectFilesTest, LongFolderAndMaskCellsAreUsedWhole) {
    // Cut to 255 bytes, the folder cell would name a sibling and the mask would take every long name.
    const std::string outer = root + "/" + std::string(200, 'o');
    const std::string inner = std::string(120, 'i');
    const std::string wanted = outer + "/" + inner;
    ASSERT_GT(wanted.size(), 255u);
    // The first 255 bytes of the wanted path, which end inside the run of "i". With a root of 35
    // bytes, outer has 236, and the cut keeps 18 of the 120 letters: a different folder that
    // really exists and holds a matching file.
    const std::string sibling = wanted.substr(0, 255);
    const std::string longName = "name";
    WriteFile(wanted + "/" + longName + ".keep", "k");
    WriteFile(wanted + "/" + longName + ".drop", "d");
    WriteFile(sibling + "/" + longName + ".keep", "wrong folder");
    AddFolder(wanted, ToCodePage("无"));
    // A row of stars means the same as a single one, so the whole mask takes only names ending in
    // ".keep". Its first 255 bytes are nothing but stars and would let the .drop file in as well.
    AddMask(std::string(255, '*') + ".keep");
    ASSERT_TRUE(engine.CollectFiles(false));
    EXPECT_EQ(ListedPaths(), std::vector<std::string>{wanted + "/" + longName + ".keep"});
}

TEST_F(CollectFilesTest, FilesBeyondTheSystemsPathLengthAreFoundByTheDescriptorWalkAndReported) {
    // A chain of folders deeper than a path may be, made and removed relative to each other.
    const std::string part(200, 'd');
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    std::string deep = root;
    // Each level adds 201 bytes, so 22 of them make 4422 and pass the limit of 4096 even before
    // root is counted. The file near.txt goes in after 19 levels, at 3819 bytes plus root and its
    // own name, and stays within the limit.
    for (int level = 0; level < 22; ++level) {
        ASSERT_EQ(::mkdirat(fd, part.c_str(), 0755), 0);
        // The next folder is opened relative to the current one, so no call is ever given the long
        // path. The old descriptor is closed afterwards, which leaves one open at a time.
        const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        deep += "/" + part;
        if (level == 18) {
            const int file = ::openat(fd, "near.txt", O_WRONLY | O_CREAT, 0644);
            ::close(file);
        }
    }
    const int file = ::openat(fd, "far.txt", O_WRONLY | O_CREAT, 0644);
    ::close(file);
    ::close(fd);
    ASSERT_GT(deep.size(), 4096u);
    AddFolderAll(root);
    AddMask("*.txt");
    ASSERT_TRUE(engine.CollectFiles(false));
    const std::vector<std::string> listed = ListedPaths();
    EXPECT_EQ(listed.size(), 4u); // top, middle, bottom and the one still within the limit
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](const std::string& path) {
                  return path.find("near.txt") != std::string::npos;
              }),
              1);
    ASSERT_EQ(InfoTexts().size(), 1u);
    EXPECT_NE(InfoTexts()[0].find("far.txt"), std::string::npos);
    // The destructor of the temporary folder ignores errors, so a chain it failed to remove would
    // stay behind unnoticed; here the removal is checked.
    ASSERT_EQ(std::system(("rm -rf '" + root + "/" + part + "'").c_str()), 0);
}

// The first link leads from sub back to root and, if followed, would give sub/loop/sub/loop and so
// on without end. The second would reach the files of sub by another name.
TEST_F(CollectFilesTest, LinksToFoldersAreNotDescendedSoALoopEnds) {
    fs::create_directory_symlink(root, root + "/sub/loop");
    fs::create_directory_symlink(root + "/sub", root + "/sideways");
    AddFolderAll(root);
    AddMask("*.txt");
    ASSERT_TRUE(engine.CollectFiles(false));
    EXPECT_EQ(ListedPaths(), Under({"sub/deeper/bottom.txt", "sub/middle.txt", "top.txt"}));
}

// One row names nothing and one names a file instead of a folder. The valid row after them must
// still be searched, so neither may end the collection.
TEST_F(CollectFilesTest, AMissingFolderContributesNothingWithoutAMessage) {
    WriteFile(root + "/other/x.txt", "x");
    AddFolder(root, ToCodePage("无"));
    AddFolder(root + "/missing", ToCodePage("无"));
    AddFolder(root + "/top.txt", ToCodePage("无"));
    AddFolder(root + "/other", ToCodePage("无"));
    AddMask("*.txt");
    ASSERT_TRUE(engine.CollectFiles(false));
    EXPECT_EQ(ListedPaths(), Under({"other/x.txt", "top.txt"}));
    EXPECT_TRUE(InfoTexts().empty());
}

// The current directory belongs to the whole process, so a change here would alter the meaning of
// relative paths everywhere else in it.
TEST_F(CollectFilesTest, NeverChangesTheCurrentDirectory) {
    const fs::path before = fs::current_path();
    AddFolderAll(root);
    AddMask("*.txt");
    ASSERT_TRUE(engine.CollectFiles(false));
    EXPECT_EQ(fs::current_path(), before);
}

struct ValidationCase {
    const char* name;
    bool folders;
    bool masks;
    int page;
    const char* message;
};

class CollectFilesValidationTest : public CollectFilesTest,
                                   public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(CollectFilesValidationTest, RefusesAnIncompleteBatch) {
    if (GetParam().folders)
        AddFolder(root, "");
    if (GetParam().masks)
        AddMask("*.txt");
    // A leftover row from an earlier search: the refusal has to empty the list too, so that old
    // results are not taken for new ones.
    GridAppendRow(engine.FileList());
    engine.FileList().SetCell(1, 0, "stale");

    EXPECT_FALSE(engine.CollectFiles(true));
    EXPECT_EQ(services.Log({"ShowPage"}),
              std::vector<std::string>{"ShowPage(" + std::to_string(GetParam().page) + ")"});
    EXPECT_EQ(InfoTexts(), std::vector<std::string>{ToCodePage(GetParam().message)});
    EXPECT_TRUE(GridIsEmpty(engine.FileList()));
    EXPECT_EQ(engine.ExitCode(), 0);
}

// With nobody to read a message, the exit code alone tells the caller that the batch was
// incomplete.
TEST_P(CollectFilesValidationTest, UnattendedSetsTheExitCodeInstead) {
    services.Unattended = true;
    if (GetParam().folders)
        AddFolder(root, "");
    if (GetParam().masks)
        AddMask("*.txt");
    EXPECT_FALSE(engine.CollectFiles(false));
    EXPECT_TRUE(InfoTexts().empty());
    EXPECT_EQ(engine.ExitCode(), 1);
}

// Folders are checked before masks. When both are missing, only the message about the folder
// appears, with page 0.
INSTANTIATE_TEST_SUITE_P(
    Checks, CollectFilesValidationTest,
    ::testing::Values(ValidationCase{"NoFolder", false, true, 0,
                                     "没有指定要搜索文件夹. 要搜索文件究竟位于何处, 必需指定至少一个文件夹."},
                      ValidationCase{"NoFolderNorMask", false, false, 0,
                                     "没有指定要搜索文件夹. 要搜索文件究竟位于何处, 必需指定至少一个文件夹."},
                      ValidationCase{"NoMask", true, false, 1,
                                     "没有指定文件类型. 要搜索/替换字符串, 必需指定至少一种文件类型."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CollectFilesTest, NothingFoundIsSaidInEveryMode) {
    for (bool unattended : {false, true}) {
        // Forgets the message of the first pass; otherwise the second would see two texts. The
        // grids are not cleared, but repeated rows add nothing when no file matches.
        services.ClearCalls();
        services.Unattended = unattended;
        AddFolder(root, ToCodePage("无"));
        AddMask("*.none");
        EXPECT_FALSE(engine.CollectFiles(false));
        EXPECT_EQ(InfoTexts(), std::vector<std::string>{ToCodePage("没有找到文件.")});
        EXPECT_TRUE(GridIsEmpty(engine.FileList()));
        // Unattended, a run that never happened must not look like one that changed all it had to.
        EXPECT_EQ(engine.ExitCode(), unattended ? 1 : 0);
        EXPECT_EQ(services.CallCount("GoToStep"), 0u);
    }
}

TEST_F(CollectFilesTest, ShowsTheListForReviewAfterTellingTheWizard) {
    AddFolderAll(root);
    AddMask("*.txt");
    // The user turns the list down. CollectFiles then returns false although it found files, so
    // the caller does not go on to the run.
    services.ReviewAnswers = {false};
    EXPECT_FALSE(engine.CollectFiles(true));
    // The order counts: the wizard changes its step before the review opens. The argument of
    // ReviewFileList is false after a complete search and true after a stopped one.
    EXPECT_EQ(services.Log({"GoToStep", "ReviewFileList", "PumpMessages"}),
              (std::vector<std::string>{"GoToStep(8)", "ReviewFileList(false)", "PumpMessages()"}));
    ASSERT_EQ(services.ProgressWindows().size(), 1u);
    EXPECT_EQ(services.ProgressWindows()[0]->Caption, ToCodePage("正在搜索文件..."));
    EXPECT_EQ(services.ProgressWindows()[0]->FinishCalls, 1);
}

TEST_F(CollectFilesTest, StopInTheProgressWindowEndsTheWalkAndTheRun) {
    WriteFile(root + "/sub2/later.txt", "l");
    AddFolderAll(root);
    AddFolderAll(root + "/sub2");
    AddMask("*.txt");
    services.CancelProgressAfterMessages = 1;

    EXPECT_FALSE(engine.CollectFiles(false));
    // The stop is seen at the first subfolder: its files and every later folder are left out.
    EXPECT_EQ(ListedPaths(), Under({"top.txt"}));

    // Accepting the list does not undo the stop: CollectFiles still returns false, and the review
    // is told that the list is incomplete.
    services.ReviewAnswers = {true};
    services.CancelProgressAfterMessages = 1;
    EXPECT_FALSE(engine.CollectFiles(true));
    EXPECT_EQ(services.Log({"ReviewFileList"}).back(), "ReviewFileList(true)");
}

TEST_F(CollectFilesTest, UnattendedCollectionOpensNoProgressWindow) {
    services.Unattended = true;
    AddFolderAll(root);
    AddMask("*.txt");
    // A true result shows that the search really ran, so the missing window is not due to an early
    // refusal.
    EXPECT_TRUE(engine.CollectFiles(false));
    EXPECT_TRUE(services.ProgressWindows().empty());
}

} // namespace
