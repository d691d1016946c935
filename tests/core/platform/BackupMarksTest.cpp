#include "FileSystemFixture.h"

#include "platform/BackupMarks.h"
#include "platform/FileSystem.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(BackupMarks, ACopyIsMarkedAndTheRecordStandsInWhereAFileSystemHasNoMark) {
    TemporaryFolder folder;
    const std::string state = folder.Path("state");
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    WriteBytes(folder.Path("a.txt"), "a");
    WriteBytes(folder.Path("user.txt"), "u");
    ASSERT_TRUE(CopyFileNoOverwrite(folder.Path("a.txt"), folder.Path("copy.txt"), true));
    struct stat copy {}, user {};
    ASSERT_EQ(::lstat(folder.Path("copy.txt").c_str(), &copy), 0);
    ASSERT_EQ(::lstat(folder.Path("user.txt").c_str(), &user), 0);
    EXPECT_TRUE(CarriesBackupMark(folder.Path("copy.txt"), copy));
    EXPECT_FALSE(CarriesBackupMark(folder.Path("user.txt"), user));

    // The record, as kept for a file system without user attributes: by identity and change time, in a
    // folder of the user's only.
    RecordBackup(user, folder.Path("user.txt"));
    EXPECT_TRUE(CarriesBackupMark(folder.Path("user.txt"), user));
    struct stat record {};
    ASSERT_EQ(::stat((state + "/sorvane").c_str(), &record), 0);
    EXPECT_EQ(record.st_mode & 0777, 0700u);
    // A file that took the inode over later has another change time: it is not taken for the copy.
    struct stat changed = user;
    changed.st_ctim.tv_nsec += 1;
    EXPECT_FALSE(CarriesBackupMark(folder.Path("user.txt"), changed));
    ::unsetenv("XDG_STATE_HOME");
}

} // namespace
