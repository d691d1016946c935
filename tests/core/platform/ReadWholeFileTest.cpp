/*
 * Checks that ReadWholeFile gives the exact bytes of a regular file, also through a link, and
 * turns down anything else without hanging. Cases that could block, never end or use up memory run
 * in a child process, so that a failure there does not take the other tests along.
 */
#include "FileSystemFixture.h"

#include "platform/CodePage.h"
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/resource.h>

namespace {

TEST(ReadWholeFile, ReadsRegularFilesWholeAndThroughLinks) {
    TemporaryFolder folder;
    // The length of 30 is given because the text holds a zero byte, at which a plain conversion
    // would stop after 18 characters.
    const std::string text = std::string("line one\r\nline two\0with a zero", 30) + std::string(200000, 'x');
    WriteBytes(folder.Path("text.txt"), text);
    WriteBytes(folder.Path("empty.txt"), "");
    ASSERT_EQ(::symlink("text.txt", folder.Path("link.txt").c_str()), 0);

    // The same string serves all the reads, so each must replace what it held; the empty file has
    // to clear the 200030 bytes before it.
    std::string contents = "old";
    EXPECT_EQ(ReadWholeFile(folder.Path("text.txt"), contents), ReadResult::Ok);
    EXPECT_EQ(contents, text);
    EXPECT_EQ(ReadWholeFile(folder.Path("empty.txt"), contents), ReadResult::Ok);
    EXPECT_EQ(contents, "");
    EXPECT_EQ(ReadWholeFile(folder.Path("link.txt"), contents), ReadResult::Ok);
    EXPECT_EQ(contents, text);
}

TEST(ReadWholeFile, TakesCodePagePathsToTheUtf8NamesOnDisk) {
    TemporaryFolder folder;
    // Only the path is converted: the contents come back as the UTF-8 bytes that were written.
    WriteBytes(folder.Path("文件.txt"), "中文");
    std::string contents;
    EXPECT_EQ(ReadWholeFile(ToCodePage(folder.Path("文件.txt")), contents), ReadResult::Ok);
    EXPECT_EQ(contents, "中文");
}

TEST(ReadWholeFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
    TemporaryFolder folder;
    // Opening a FIFO for reading normally waits until a writer comes, and here none does.
    ASSERT_EQ(::mkfifo(folder.Path("fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("fifo", folder.Path("link-to-fifo").c_str()), 0);
    ::mkdir(folder.Path("folder").c_str(), 0755);
    struct Case {
        const char* behaviour;
        std::string path;
    };
    const Case cases[] = {
        {"a FIFO without writer", folder.Path("fifo")},
        {"a link to a FIFO", folder.Path("link-to-fifo")},
        {"a folder", folder.Path("folder")},
        {"a missing file", folder.Path("missing")},
        {"an endless device", "/dev/zero"},
    };
    for (const Case& c : cases) {
        // A read that blocks or never ends is killed by the alarm and shows as a failed child.
        const int result = RunInChild([&] {
            ::alarm(5);
            std::string contents;
            return ReadWholeFile(c.path, contents) == ReadResult::Failed ? 0 : 1;
        });
        EXPECT_EQ(result, 0) << c.behaviour;
    }
}

TEST(ReadWholeFile, LeavesAFileAloneThatGrowsWhileItIsRead) {
    // Files of /proc are sized 0 and yet hold text: the same as one that grew after it was sized.
    std::string contents;
    EXPECT_EQ(ReadWholeFile("/proc/self/status", contents), ReadResult::Failed);
}

TEST(ReadWholeFile, ReportsTooLargeBeyondTheLimitAndWhenMemoryRunsOut) {
    TemporaryFolder folder;
    WriteBytes(folder.Path("ten.txt"), "0123456789");
    // Must survive a refused read. The limit is inclusive: ten bytes are too large for 9 and fit
    // into 10.
    std::string contents = "kept";
    EXPECT_EQ(ReadWholeFile(folder.Path("ten.txt"), contents, 9), ReadResult::TooLarge);
    EXPECT_EQ(contents, "kept");
    EXPECT_EQ(ReadWholeFile(folder.Path("ten.txt"), contents, 10), ReadResult::Ok);

    // A sparse file of 4 GiB in a process allowed 512 MiB: passed over, not a crash.
    const std::string huge = folder.Path("huge.bin");
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Sets the size without writing data, so the file takes hardly any disk space. The shift is
    // done in off_t because 4 << 30 does not fit into an int.
    ASSERT_EQ(::ftruncate(fd, off_t{4} << 30), 0);
    ::close(fd);
    // The limit on address space is set in the child because it would otherwise bind all later
    // tests: without privileges a lowered hard limit cannot be raised again.
    const int result = RunInChild([&] {
        const struct rlimit limit = {rlim_t{512} << 20, rlim_t{512} << 20};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return kChildSkipped;
        std::string buffer;
        return ReadWholeFile(huge, buffer) == ReadResult::TooLarge ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}

} // namespace
