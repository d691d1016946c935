/*
 * Checks where the desktop and application data folders are found and how relative paths are made
 * full. The fixture points HOME to a scratch folder and clears the XDG variables, so its tests
 * start from known settings and override single variables with a local ScopedEnvironment. Folder
 * results are code-page strings that end in exactly one separator. The test of FullPathName stands
 * apart from the fixture: it changes the working folder of the whole process and has to change it
 * back.
 */
#include "platform/KnownFolders.h"

#include "ScratchFolder.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

// A home folder of its own, with XDG_CONFIG_HOME and XDG_DATA_HOME unset unless a test sets them.
class KnownFoldersTest : public ::testing::Test {
protected:
    // Must stay the first member: members are initialized in order of declaration and
    // homeVariable_ uses its path. In turn it is destroyed last, after the variables that point
    // into it.
    ScratchFolder home_;
    ScopedEnvironment homeVariable_{"HOME", home_.Path()};
    ScopedEnvironment configVariable_{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnvironment dataVariable_{"XDG_DATA_HOME", std::nullopt};

    // Writes to the place that is searched while XDG_CONFIG_HOME is unset.
    void WriteUserDirs(const std::string& contents) { home_.Write(".config/user-dirs.dirs", contents); }
};

TEST_F(KnownFoldersTest, DesktopFolderFollowsTheUserDirsFile) {
    // Values that are neither absolute nor begin with the whole variable $HOME or ${HOME} fall
    // back to ~/Desktop. Matching $HOME as a mere prefix would turn $HOMEX/d into a folder next to
    // the home folder. In the row with the escaped quotes the file holds a backslash before each
    // inner quote, and the result holds the quotes alone.
    const struct {
        const char* behaviour;
        std::string userDirs;
        std::string expectedUnderHome;
    } rows[] = {
        {"a folder under $HOME", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/Schreibtisch/"},
        {"${HOME} is $HOME too", "XDG_DESKTOP_DIR=\"${HOME}/Bureau\"\n", "/Bureau/"},
        {"the file's usual neighbours are skipped",
         "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
         "XDG_DESKTOP_DIR=\"$HOME/Arbeitsflaeche\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n",
         "/Arbeitsflaeche/"},
        {"a later line wins", "XDG_DESKTOP_DIR=\"$HOME/one\"\nXDG_DESKTOP_DIR=\"$HOME/two\"\n", "/two/"},
        {"a commented line does not count", "#XDG_DESKTOP_DIR=\"$HOME/old\"\n", "/Desktop/"},
        {"a trailing separator is kept once", "XDG_DESKTOP_DIR=\"$HOME/desk/\"\n", "/desk/"},
        {"an escaped quote is part of the name", "XDG_DESKTOP_DIR=\"$HOME/my \\\"desk\\\"\"\n",
         "/my \"desk\"/"},
        {"a value without quotes", "XDG_DESKTOP_DIR=$HOME/plain\n", "/plain/"},
        {"a relative value is ignored", "XDG_DESKTOP_DIR=\"Desktop2\"\n", "/Desktop/"},
        {"$HOMEX is no $HOME", "XDG_DESKTOP_DIR=\"$HOMEX/d\"\n", "/Desktop/"},
        {"an empty file gives ~/Desktop", "", "/Desktop/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        // All rows share one home, so each write has to replace the file of the row before. With
        // old lines left in it, the commented row would still give /two/.
        WriteUserDirs(row.userDirs);
        EXPECT_EQ(DesktopFolder(), ToCodePage(home_.Path() + row.expectedUnderHome));
    }
}

TEST_F(KnownFoldersTest, DesktopFolderMayBeAnAbsolutePathOutsideHome) {
    // The test makes no such folder: the value comes from the file alone, space included, and gets
    // its closing separator.
    WriteUserDirs("XDG_DESKTOP_DIR=\"/srv/shared desk\"\n");
    EXPECT_EQ(DesktopFolder(), "/srv/shared desk/");
}

TEST_F(KnownFoldersTest, DesktopFolderIsInTheCodePage) {
    // The file is read as UTF-8, while the answer is expected in the code page.
    WriteUserDirs("XDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
    EXPECT_EQ(DesktopFolder(), ToCodePage(home_.Path() + "/桌面/"));
}

TEST_F(KnownFoldersTest, DesktopFolderWithoutUserDirsFileIsDesktopInHome) {
    EXPECT_EQ(DesktopFolder(), home_.Path() + "/Desktop/");
}

TEST_F(KnownFoldersTest, UserDirsFileIsTakenFromXdgConfigHome) {
    // A decoy in the default place: it must lose against a valid XDG_CONFIG_HOME and win again
    // once that variable holds a relative path.
    WriteUserDirs("XDG_DESKTOP_DIR=\"$HOME/not this one\"\n");
    home_.Write("elsewhere/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/this one\"\n");
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", home_.Path("elsewhere"));
        EXPECT_EQ(DesktopFolder(), home_.Path() + "/this one/");
    }
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
    ScopedEnvironment config("XDG_CONFIG_HOME", "elsewhere");
    EXPECT_EQ(DesktopFolder(), home_.Path() + "/not this one/");
}

TEST_F(KnownFoldersTest, AHomeWithTrailingSeparatorGivesNoDoubleSeparator) {
    // Joining without a look at the end of HOME would give "//Desktop/".
    ScopedEnvironment home("HOME", home_.Path() + "/");
    EXPECT_EQ(DesktopFolder(), home_.Path() + "/Desktop/");
    EXPECT_EQ(AppDataFolder(), home_.Path() + "/.local/share/");
}

TEST_F(KnownFoldersTest, AppDataFolderIsXdgDataHomeOrLocalShare) {
    EXPECT_EQ(AppDataFolder(), home_.Path() + "/.local/share/");
    {
        ScopedEnvironment data("XDG_DATA_HOME", "/var/lib/someone/data");
        EXPECT_EQ(AppDataFolder(), "/var/lib/someone/data/");
    }
    {
        ScopedEnvironment data("XDG_DATA_HOME", "/var/lib/someone/data/");
        EXPECT_EQ(AppDataFolder(), "/var/lib/someone/data/");
    }
    // Not absolute, so it is treated as if it were unset.
    ScopedEnvironment data("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(AppDataFolder(), home_.Path() + "/.local/share/");
}

TEST_F(KnownFoldersTest, FoldersAreReadAgainAtEveryCall) {
    // Asked once before the file exists: an answer kept from this call would make the second one
    // fail.
    EXPECT_EQ(DesktopFolder(), home_.Path() + "/Desktop/");
    WriteUserDirs("XDG_DESKTOP_DIR=\"$HOME/later\"\n");
    EXPECT_EQ(DesktopFolder(), home_.Path() + "/later/");
}

TEST_F(KnownFoldersTest, WithoutHomeTheAccountsHomeFolderIsUsed) {
    ScopedEnvironment home("HOME", std::nullopt);
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    // Copied at once, because getpwuid gives a pointer to storage that a later call may overwrite.
    const std::string accountHome = account->pw_dir;
    // An account whose home is "/" must give "/.local/share/", not "//.local/share/".
    const std::string stem = accountHome == "/" ? "" : accountHome;
    EXPECT_EQ(AppDataFolder(), ToCodePage(stem + "/.local/share/"));
}

} // namespace

TEST_F(KnownFoldersTest, FileDialogsStartOnTheDesktopWhenItIsThereAndAtHomeOtherwise) {
    // Nothing has made a Desktop folder yet. DesktopFolder would name it all the same; this
    // function looks whether it is there.
    EXPECT_EQ(DesktopOrHomeFolder(), home_.Path() + "/");
    // Writing a file into it is what brings the Desktop folder into being.
    home_.Write("Desktop/.keep", "");
    EXPECT_EQ(DesktopOrHomeFolder(), home_.Path() + "/Desktop/");
}

TEST(FullPathNameTest, ARelativePathIsTakenFromTheWorkingFolder) {
    ScratchFolder working;
    // With a null buffer getcwd allocates the string itself, so both results are freed by hand.
    char* before = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(working.Path().c_str()), 0);
    char* resolved = ::getcwd(nullptr, 0);
    const std::string here = resolved; // as the system names it, links resolved
    std::free(resolved);
    // The files named here are not made, so the answers rest on the text of the path.
    // "./jobs//./t1.ini" loses both dot parts and one separator and is then joined to the working
    // folder.
    const struct {
        const char* behaviour;
        std::string path;
        std::string full;
    } rows[] = {
        {"a bare name", "t1.ini", here + "/t1.ini"},
        {"dot parts and doubled separators go", "./jobs//./t1.ini", here + "/jobs/t1.ini"},
        {"dot-dot stays, a link may stand before it", "../t1.ini", here + "/../t1.ini"},
        {"a full path keeps its folders", "/srv//jobs/./a.ini", "/srv/jobs/a.ini"},
        {"the root", "/", "/"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FullPathName(row.path), row.full) << row.behaviour;
    // Goes back before the scratch folder is destroyed and before other tests run. The loop above
    // uses EXPECT and not ASSERT, so a failing row still gets here.
    ASSERT_EQ(::chdir(before), 0);
    std::free(before);
}
