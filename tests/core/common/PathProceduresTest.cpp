/*
 * Checks how paths are split into their parts, how a trailing separator is added or removed, and
 * which file names are valid. The separator is the slash; a backslash or a colon is an ordinary
 * character in a path, yet neither is accepted in a file name. Adding and removing the separator
 * work on the first 255 bytes, while the name check reads the whole text.
 */
#include "common/PathProcedures.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The folder keeps its separator and the extension keeps its dot, so folder, base name and
// extension joined give the path again. The last dot is looked for only within the name:
// "/a.d/readme" has no extension, while ".profile" is all extension and has an empty base name.
TEST(PathParts, SplitAtTheLastSeparatorAndTheLastDot) {
    const struct {
        const char* behaviour;
        std::string path;
        std::string folder, name, extension, baseName;
    } rows[] = {
        {"ordinary path", "/home/u/report.txt", "/home/u/", "report.txt", ".txt", "report"},
        {"only the last dot starts the extension", "/a/b.tar.gz", "/a/", "b.tar.gz", ".gz", "b.tar"},
        {"a dot in a folder is no extension", "/a.d/readme", "/a.d/", "readme", "", "readme"},
        {"a name that is all extension", "/home/u/.profile", "/home/u/", ".profile", ".profile", ""},
        {"a name ending in a dot", "/a/b.", "/a/", "b.", ".", "b"},
        {"a bare name has no folder", "notes.txt", "", "notes.txt", ".txt", "notes"},
        {"a folder path has no name", "/home/u/", "/home/u/", "", "", ""},
        {"the root", "/", "/", "", "", ""},
        {"a colon is an ordinary character here", "/a/c:d.txt", "/a/", "c:d.txt", ".txt", "c:d"},
        {"code-page names", ToCodePage("/数据/报告.txt"), ToCodePage("/数据/"), ToCodePage("报告.txt"),
         ".txt", ToCodePage("报告")},
        {"empty path", "", "", "", "", ""},
    };
    for (const auto& row : rows) {
        // Names the row in each failure below, since four checks share it.
        SCOPED_TRACE(row.behaviour);
        EXPECT_EQ(FolderPart(row.path), row.folder);
        EXPECT_EQ(FileNamePart(row.path), row.name);
        EXPECT_EQ(Extension(row.path), row.extension);
        EXPECT_EQ(FileBaseName(row.path), row.baseName);
    }
}

// What is appended is a slash. An empty text stays empty, because a lone slash would name the
// root.
TEST(AddTrailingBackslash, AppendsTheSeparatorOnce) {
    const struct {
        const char* behaviour;
        std::string text, expected;
    } rows[] = {
        {"folder without separator", "/data", "/data/"},
        {"folder with separator stays", "/data/", "/data/"},
        {"root stays", "/", "/"},
        {"empty stays empty", "", ""},
        {"relative name", "BACKUP", "BACKUP/"},
        {"a backslash is an ordinary character here", "a\\", "a\\/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        EXPECT_EQ(AddTrailingBackslash(row.text), row.expected);
    }
}

TEST(AddTrailingBackslash, WorksOnShortTexts) {
    const std::string folder(254, 'f');
    // 254 bytes and the separator make exactly 255, the longest result that still gains one.
    EXPECT_EQ(AddTrailingBackslash(folder), folder + "/");
    // A longer input is cut first, and the result may not grow beyond 255 bytes.
    EXPECT_EQ(AddTrailingBackslash(std::string(300, 'f')), std::string(255, 'f'));
    // The cut drops "xyz" and leaves the slash as byte 255, so no second one is added.
    EXPECT_EQ(AddTrailingBackslash(std::string(254, 'f') + "/xyz"), std::string(254, 'f') + "/");
}

// Only the text "/" itself is spared. The rows "//" and "a/" show that other short texts still
// lose their last separator.
TEST(RemoveTrailingBackslash, RemovesTheSeparatorExceptFromTheRoot) {
    const struct {
        const char* behaviour;
        std::string text, expected;
    } rows[] = {
        {"root keeps its separator", "/", "/"},
        {"folder loses its separator", "/data/", "/data"},
        {"folder without separator stays", "/data", "/data"},
        {"only one separator is removed", "/data//", "/data/"},
        {"a doubled root becomes the root", "//", "/"},
        {"a short relative folder loses it too", "a/", "a"},
        {"empty stays empty", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        EXPECT_EQ(RemoveTrailingBackslash(row.text), row.expected);
    }
}

TEST(RemoveTrailingBackslash, CutsItsInputTo255BytesFirst) {
    // Here the slash is byte 255, so it survives the cut and is then removed.
    EXPECT_EQ(RemoveTrailingBackslash(std::string(254, 'd') + "/"), std::string(254, 'd'));
    // The separator at byte 256 lies beyond the cut, so nothing is removed.
    EXPECT_EQ(RemoveTrailingBackslash(std::string(255, 'd') + "/"), std::string(255, 'd'));
}

// Because both kinds of slash are refused, a valid name is a single path component, and the
// leading-dot rule also shuts out "." and "..". There is no cut at 255: the last row fails on an
// asterisk at byte 301.
TEST(IsValidFileName, RejectsEmptyDotLeadingControlAndReservedCharacters) {
    const struct {
        const char* behaviour;
        // The nul-byte row passes an explicit length of 3, since a plain literal would end after
        // "a" and test another name.
        std::string name;
        bool valid;
    } rows[] = {
        {"plain name", "BACKUP", true},
        {"name with a space", "my backup", true},
        {"Chinese name", ToCodePage("备份"), true},
        {"dot inside", "back.up", true},
        {"long name is not cut", std::string(300, 'n'), true},
        {"empty", "", false},
        {"leading dot", ".backup", false},
        {"colon", "a:b", false},
        {"tab", "a\tb", false},
        {"byte 31", "a\x1F", false},
        {"byte 0", std::string("a\0b", 3), false},
        {"double quote", "a\"b", false},
        {"asterisk", "a*", false},
        {"slash", "a/b", false},
        {"less-than", "a<b", false},
        {"greater-than", "a>b", false},
        {"question mark", "a?", false},
        {"backslash", "a\\b", false},
        {"vertical bar", "a|b", false},
        {"a bad character after 255 bytes still counts", std::string(300, 'n') + "*", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        EXPECT_EQ(IsValidFileName(row.name), row.valid);
    }
}

} // namespace
