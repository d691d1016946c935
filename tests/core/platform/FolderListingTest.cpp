/*
 * Checks how ListFolder sorts and names what a folder holds, how CanonicalFolderPath resolves
 * links, and how files and folders are told apart and created. Each test fills a TemporaryFolder
 * of its own with direct system calls and then compares what the platform functions report about
 * it. Names on disk are UTF-8 or raw bytes while the platform functions deal in code-page names,
 * so tests with other than ASCII names convert through ToCodePage and ToUtf8.
 */
#include "FileSystemFixture.h"

#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <map>

namespace {

// Keyed by name, so that the tests do not depend on the order of the listing. A failed listing is
// only reported here; the size checks in the callers catch entries that are missing or that share
// a name.
std::map<std::string, DirectoryEntry> Listing(const std::string& folder) {
    std::vector<DirectoryEntry> entries;
    EXPECT_TRUE(ListFolder(folder, entries));
    std::map<std::string, DirectoryEntry> byName;
    for (const DirectoryEntry& entry : entries)
        byName[entry.Name] = entry;
    return byName;
}

TEST(ListFolder, TellsFilesFoldersHiddenAndSystemEntriesApart) {
    TemporaryFolder folder;
    WriteBytes(folder.Path("a.txt"), "x");
    WriteBytes(folder.Path(".hidden.txt"), "x");
    ::mkdir(folder.Path("sub").c_str(), 0755);
    ::mkdir(folder.Path(".hidden-sub").c_str(), 0755);
    ::mkfifo(folder.Path("fifo").c_str(), 0644);
    ::symlink("sub", folder.Path("link-to-sub").c_str());
    ::symlink("a.txt", folder.Path("link-to-a").c_str());
    ::symlink("nowhere", folder.Path("dangling").c_str());
    ::symlink("loop", folder.Path("loop").c_str());
    // A fixed time in the past for a.txt alone: link-to-a keeps the time it was made, so a listing
    // that gave the link's own time would fail the comparison below.
    const struct timespec times[2] = {{1200000000, 0}, {1200000000, 0}};
    ::utimensat(AT_FDCWD, folder.Path("a.txt").c_str(), times, 0);

    const auto entries = Listing(folder.Path());
    // Nine entries are made above; "." and ".." would make it eleven, so this also shows that they
    // are left out.
    ASSERT_EQ(entries.size(), 9u);
    struct Expected {
        const char* name;
        bool folder, hidden, system;
    };
    // Only a link to a regular file counts as a plain file. A link to a folder, a dangling link
    // and a link to itself are system entries like the FIFO, and a leading dot hides files and
    // folders alike.
    const Expected expected[] = {
        {"a.txt", false, false, false},      {".hidden.txt", false, true, false}, {"sub", true, false, false},
        {".hidden-sub", true, true, false},  {"fifo", false, false, true},        {"link-to-sub", false, false, true},
        {"link-to-a", false, false, false},  {"dangling", false, false, true},    {"loop", false, false, true},
    };
    for (const Expected& e : expected) {
        // Stops the test here for a missing name, since at() would throw.
        ASSERT_TRUE(entries.count(e.name)) << e.name;
        const DirectoryEntry& entry = entries.at(e.name);
        EXPECT_EQ(entry.Folder, e.folder) << e.name;
        EXPECT_EQ(entry.Hidden, e.hidden) << e.name;
        EXPECT_EQ(entry.System, e.system) << e.name;
    }
    // A link to a file is that file: its time, its identity (so that the file is not taken twice).
    EXPECT_EQ(entries.at("link-to-a").DosDateTime, *GetDosDateTime(folder.Path("a.txt")));
    // An inode number is unique only within its device, so both are needed to recognize the same
    // file.
    EXPECT_EQ(entries.at("link-to-a").Inode, entries.at("a.txt").Inode);
    EXPECT_EQ(entries.at("link-to-a").Device, entries.at("a.txt").Device);
    // Two different files must differ, or the equal inodes above would prove nothing.
    EXPECT_NE(entries.at("sub").Inode, entries.at("a.txt").Inode);
}

TEST(ListFolder, GivesEveryNameInTheCodePageAndBackExactly) {
    struct Case {
        const char* behaviour;
        std::string diskName;
        const char* shown; // as a window shows it
    };
    // Each byte that cannot be converted is shown as one question mark: the four GBK bytes give
    // four, the three UTF-8 bytes of the private use character give three.
    const Case cases[] = {
        {"Chinese", "中文.txt", "中文.txt"},
        {"emoji", "smile-\xF0\x9F\x98\x80.txt", "smile-\xF0\x9F\x98\x80.txt"},
        {"Korean", "한국어.txt", "한국어.txt"},
        {"euro sign", "€5.txt", "€5.txt"},
        {"Latin-1 byte", "latin1-\xE9.txt", "latin1-?.txt"},
        {"GBK bytes", "\xC4\xE3\xBA\xC3.txt", "????.txt"},
        {"private use no code page holds", "pua-\xEE\x9E\x8D.txt", "pua-???.txt"},
    };
    TemporaryFolder folder;
    for (const Case& c : cases)
        WriteBytes(folder.Path(c.diskName), c.behaviour);
    // Looks the same in a window as the Latin-1 case. If the listing gave both the same name, the
    // map would hold seven files instead of the eight made here.
    WriteBytes(folder.Path("latin1-?.txt"), "a real question mark");
    // Each file is read back through the name the listing gave: what it holds says which file that was.
    const std::string listed = ToCodePage(folder.Path());
    // Keyed by contents because shown names can repeat; every file was written with a text of its
    // own.
    std::map<std::string, std::string> shownByContents;
    for (const auto& [name, entry] : Listing(listed)) {
        std::string contents;
        ASSERT_EQ(ReadWholeFile(listed + "/" + name, contents), ReadResult::Ok) << ToUtf8(name);
        shownByContents[contents] = ToUtf8(name);
    }
    ASSERT_EQ(shownByContents.size(), std::size(cases) + 1);
    for (const Case& c : cases)
        EXPECT_EQ(shownByContents[c.behaviour], c.shown) << c.behaviour;
    EXPECT_EQ(shownByContents["a real question mark"], "latin1-?.txt");
}

TEST(ListFolder, FailsForWhatIsNotAFolder) {
    TemporaryFolder folder;
    WriteBytes(folder.Path("a.txt"), "x");
    // Starts with one stale entry. The successful listing at the end must hold a.txt alone; a size
    // of 2 would mean that the old entry was carried over.
    std::vector<DirectoryEntry> entries(1);
    EXPECT_FALSE(ListFolder(folder.Path("a.txt"), entries));
    EXPECT_FALSE(ListFolder(folder.Path("missing"), entries));
    EXPECT_TRUE(ListFolder(folder.Path() + "/", entries));
    EXPECT_EQ(entries.size(), 1u);
}

TEST(CanonicalFolderPath, GivesTheAbsolutePathWithLinksResolved) {
    TemporaryFolder folder;
    ::mkdir(folder.Path("real").c_str(), 0755);
    ::mkdir(folder.Path("real/inner").c_str(), 0755);
    ::symlink("real", folder.Path("link").c_str());
    WriteBytes(folder.Path("a.txt"), "x");
    // The temporary folder may itself lie behind a link, so the expected paths are built on its
    // resolved form and not on folder.Path().
    const std::string root = CanonicalFolderPath(folder.Path());
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.front(), '/');

    EXPECT_EQ(CanonicalFolderPath(folder.Path("link/inner/")), root + "/real/inner");
    EXPECT_EQ(CanonicalFolderPath(folder.Path("real/inner/../.")), root + "/real");
    EXPECT_EQ(CanonicalFolderPath("/"), "/");
    // An empty string is the answer for failure: a file, a missing folder and an empty path all
    // give it.
    EXPECT_EQ(CanonicalFolderPath(folder.Path("a.txt")), "");
    EXPECT_EQ(CanonicalFolderPath(folder.Path("missing")), "");
    EXPECT_EQ(CanonicalFolderPath(""), "");
}

TEST(FolderPaths, TellFilesFromFoldersAndCreateFoldersWithTheirParents) {
    TemporaryFolder folder;
    WriteBytes(folder.Path("a.txt"), "x");
    ::symlink("nowhere", folder.Path("dangling").c_str());
    EXPECT_TRUE(FileExists(folder.Path("a.txt")));
    // The name counts, not the target: a link that leads nowhere still occupies its name.
    EXPECT_TRUE(FileExists(folder.Path("dangling")));
    EXPECT_FALSE(FileExists(folder.Path()));
    EXPECT_FALSE(FolderExists(folder.Path("a.txt")));
    EXPECT_TRUE(FolderExists(folder.Path()));

    const std::string deep = ToCodePage(folder.Path("一/二/三"));
    EXPECT_TRUE(CreateFolderWithParents(deep));
    EXPECT_TRUE(FolderExists(deep));
    // A folder that is already there counts as success, with or without a closing separator.
    EXPECT_TRUE(CreateFolderWithParents(deep + "/"));
    // A file in the place of a parent cannot become a folder, so the call has to fail.
    EXPECT_FALSE(CreateFolderWithParents(folder.Path("a.txt/sub")));
}

} // namespace
