/*
 * Runs CopyFileNoOverwrite on real files in a temporary folder and looks at what is on the disk
 * afterwards. A good copy has the contents, permissions, modification time and user attributes of
 * its source, without the set-id bits. A refused or failed copy must leave the target name as it
 * was. Several tests end by looking for leftover working files in the folder.
 */
#include "FileSystemFixture.h"

#include "platform/FileSystem.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/xattr.h>

namespace {

TEST(CopyFileNoOverwrite, CopiesContentsModeAndTimes) {
    TemporaryFolder folder;
    const std::string from = folder.Path("a.txt");
    // The different ending shows up a copy that loses its last part.
    const std::string contents = std::string(300000, 'a') + "end";
    WriteBytes(from, contents);
    ::chmod(from.c_str(), 0440);
    // The first entry is the access time and the second the modification time; the test compares
    // the second.
    const struct timespec times[2] = {{1000000000, 5}, {1200000000, 123456789}};
    ::utimensat(AT_FDCWD, from.c_str(), times, 0);
    ::setxattr(from.c_str(), "user.note", "kept", 4, 0);

    const std::string to = folder.Path("copy.txt");
    ASSERT_TRUE(CopyFileNoOverwrite(from, to));
    EXPECT_EQ(ReadBytes(to), contents);
    const struct stat copy = StatOf(to);
    EXPECT_EQ(copy.st_mode & 07777, 0440u);
    EXPECT_EQ(copy.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(copy.st_mtim.tv_nsec, 123456789);
    char note[8] = {};
    // Setting the attribute may have failed on this file system, so the copy is checked only if
    // the source really has it. getxattr adds no terminator; the zeroed buffer supplies it for the
    // string comparison.
    if (::getxattr(from.c_str(), "user.note", nullptr, 0) > 0) {
        EXPECT_EQ(::getxattr(to.c_str(), "user.note", note, sizeof note), 4);
        EXPECT_STREQ(note, "kept");
    }
    EXPECT_TRUE(LeftoversIn(folder.Path()).empty());
}

TEST(CopyFileNoOverwrite, FailsWhenTheTargetExistsAndLeavesItAlone) {
    TemporaryFolder folder;
    WriteBytes(folder.Path("a.txt"), "new");
    WriteBytes(folder.Path("b.txt"), "existing");
    ::mkdir(folder.Path("sub").c_str(), 0755);
    ::symlink("nowhere", folder.Path("dangling").c_str());

    EXPECT_FALSE(CopyFileNoOverwrite(folder.Path("a.txt"), folder.Path("b.txt")));
    EXPECT_EQ(ReadBytes(folder.Path("b.txt")), "existing");
    EXPECT_FALSE(CopyFileNoOverwrite(folder.Path("a.txt"), folder.Path("sub")));
    // The link points to nothing, so a check that follows links would take the name for free. The
    // next check shows that nothing was created through the link either.
    EXPECT_FALSE(CopyFileNoOverwrite(folder.Path("a.txt"), folder.Path("dangling")));
    EXPECT_FALSE(FileExists(folder.Path("nowhere")));
    EXPECT_FALSE(CopyFileNoOverwrite(folder.Path("missing"), folder.Path("c.txt")));
    EXPECT_FALSE(FileExists(folder.Path("c.txt")));
    EXPECT_FALSE(CopyFileNoOverwrite(folder.Path("a.txt"), folder.Path("no-such-folder/a.txt")));
    EXPECT_TRUE(LeftoversIn(folder.Path()).empty());
}

TEST(CopyFileNoOverwrite, NeverCopiesAFifoNorGivesACopyPrivileges) {
    TemporaryFolder folder;
    ::mkfifo(folder.Path("fifo").c_str(), 0644);
    // Opening a fifo for reading normally waits for a writer, and there is none here.
    EXPECT_FALSE(CopyFileNoOverwrite(folder.Path("fifo"), folder.Path("copy")));
    EXPECT_FALSE(FileExists(folder.Path("copy")));

    WriteBytes(folder.Path("tool"), "#!/bin/sh\n");
    ::chmod(folder.Path("tool").c_str(), 06755);
    ASSERT_TRUE(CopyFileNoOverwrite(folder.Path("tool"), folder.Path("tool.bak")));
    // Of 06755 the setuid and setgid bits (06000) are dropped and 0755 stays.
    EXPECT_EQ(StatOf(folder.Path("tool.bak")).st_mode & 07777, 0755u);
}

TEST(CopyFileNoOverwrite, ACopyThatFailsHalfwayLeavesNoPartialTarget) {
    TemporaryFolder folder;
    WriteBytes(folder.Path("a.txt"), std::string(100000, 'a'));
    // The process may write files of 50000 bytes at most: the copy fails in the middle.
    const int result = RunInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // The limit would stay with the whole process, hence the child. With SIGXFSZ ignored, a
        // write past the limit fails with an error instead of killing it.
        const struct rlimit limit = {50000, 50000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return kChildSkipped;
        return CopyFileNoOverwrite(folder.Path("a.txt"), folder.Path("b.txt")) ? 1 : 0;
    });
    // The child ends by _exit, which runs no destructors, so the folder is still there for the
    // parent to inspect.
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(FileExists(folder.Path("b.txt")));
    EXPECT_TRUE(LeftoversIn(folder.Path()).empty());
}

} // namespace
