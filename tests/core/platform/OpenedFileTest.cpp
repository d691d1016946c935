// How a run reaches, holds and reads the files it found.

#include "FileSystemFixture.h"

#include "platform/OpenedFile.h"

#include <fcntl.h>
#include <sys/file.h>

namespace {

// One way to reach a file. The build function runs when "listed" and "outside" already exist with
// a file in each, and adds the link the case needs; contents matters only where Opened is
// expected.
struct ReachCase {
    const char* name;
    // Builds the case below the folder; gives the path to open, found under "listed".
    std::function<std::string(const std::string& folder)> build;
    OpenOutcome expected;
    std::string contents; // read when opened
};

class ReachTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(ReachTest, OpensFromTheListedFolderWithoutFollowingLinksOut) {
    const ReachCase& c = GetParam();
    // Skips the whole table, also the cases that make no link.
    if (!RunningAsRoot())
        GTEST_SKIP() << "links of another user need root";
    TemporaryFolder folder;
    ::mkdir(folder.Path("listed").c_str(), 0755);
    ::mkdir(folder.Path("outside").c_str(), 0755);
    // The two files hold different texts, so the contents read later tell which one was really
    // opened.
    WriteBytes(folder.Path("outside/target.txt"), "outside");
    WriteBytes(folder.Path("listed/inside.txt"), "inside");
    const std::string path = c.build(folder.Path());

    OpenedFile file;
    const std::string listed = folder.Path("listed");
    ASSERT_EQ(OpenFileBeneath(listed, path, {listed}, file, 50), c.expected);
    if (c.expected != OpenOutcome::Opened)
        return;
    std::string contents;
    ASSERT_EQ(ReadOpenedFile(file, contents), ReadResult::Ok);
    EXPECT_EQ(contents, c.contents);
    EXPECT_TRUE(StillAsRead(file));
    WriteBytes(folder.Path("listed/inside.txt"), "changed");
    // Only inside.txt was overwritten. The two cases that opened it must notice; the case that
    // opened target.txt through the user's own link must still count as unchanged.
    EXPECT_EQ(StillAsRead(file), c.contents != "inside");
}

// Makes listed/link.txt and gives the link itself to the owner; lchown does not touch the target.
// A relative target is resolved from the folder of the link, so "inside.txt" means
// listed/inside.txt.
std::string LinkOf(const std::string& folder, const std::string& target, uid_t owner) {
    const std::string link = folder + "/listed/link.txt";
    ::symlink(target.c_str(), link.c_str());
    ::lchown(link.c_str(), owner, owner);
    return link;
}

// For a link in the last part of the path, its owner decides: the user's own link may lead out of
// the listed folder, another user's link is followed only while it stays beneath. A path that does
// not lie beneath the listed folder fails without any link.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReachTest,
    ::testing::Values(
        ReachCase{"AFileBeneath", [](const std::string& f) { return f + "/listed/inside.txt"; },
                  OpenOutcome::Opened, "inside"},
        ReachCase{"ThroughAFolderThatIsALink",
                  [](const std::string& f) {
                      ::symlink((f + "/outside").c_str(), (f + "/listed/sub").c_str());
                      // The link stands in the middle of the path here. It belongs to the running
                      // user and is refused all the same, unlike a link of that user in the last
                      // part.
                      return f + "/listed/sub/target.txt";
                  },
                  OpenOutcome::Failed,
                  {}},
        ReachCase{
            "ALinkOfAnotherUserOut",
            [](const std::string& f) { return LinkOf(f, f + "/outside/target.txt", kUnprivilegedUser); },
            OpenOutcome::LinkLeadsOutside,
            {}},
        ReachCase{"ALinkOfAnotherUserThatStaysBeneath",
                  [](const std::string& f) { return LinkOf(f, "inside.txt", kUnprivilegedUser); },
                  OpenOutcome::Opened, "inside"},
        ReachCase{"ALinkOfTheUserOut",
                  [](const std::string& f) { return LinkOf(f, f + "/outside/target.txt", ::geteuid()); },
                  OpenOutcome::Opened, "outside"},
        ReachCase{"NotBeneathTheListedFolder",
                  [](const std::string& f) { return f + "/outside/target.txt"; },
                  OpenOutcome::Failed,
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A second copy of the program waits a bounded time for the file a first copy holds, then leaves it.
TEST(OpenFileBeneath, WaitsForTheLockOfAnotherCopyAndThenLeavesTheFile) {
    TemporaryFolder folder;
    const std::string file = folder.Path("f.txt");
    WriteBytes(file, "held");
    // Lets the child tell when it holds the lock; without it the parent could open the file first
    // and never meet a lock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        // A flock lock belongs to the open file description, so the child opens the file for
        // itself. The lock goes when the child exits.
        const int fd = ::open(file.c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        (void)!::write(ready[1], "x", 1);
        ::usleep(400000);
        ::_exit(0);
    }
    char byte;
    // Blocks until the child has taken the lock.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    OpenedFile opened;
    // The child keeps the lock for 400 ms after its signal. A wait of 50 ms ends before that and
    // gives Busy; the wait of 5000 ms in the next call outlasts it.
    EXPECT_EQ(OpenFileBeneath(folder.Path(), file, {folder.Path()}, opened, 50), OpenOutcome::Busy);
    EXPECT_EQ(OpenFileBeneath(folder.Path(), file, {folder.Path()}, opened, 5000), OpenOutcome::Opened);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

// A link the program makes itself (a backup by hard link) is not taken for someone else's change; an
// append is, whatever was accepted before it.
TEST(OpenFileBeneath, AcceptsItsOwnLinkButNotAChangedContents) {
    TemporaryFolder folder;
    const std::string file = folder.Path("f.txt");
    WriteBytes(file, "contents");
    OpenedFile opened;
    ASSERT_EQ(OpenFileBeneath(folder.Path(), file, {folder.Path()}, opened), OpenOutcome::Opened);
    std::string contents;
    ASSERT_EQ(ReadOpenedFile(opened, contents), ReadResult::Ok);
    ::usleep(20000); // a later change time
    // A hard link changes the link count and the change time of the file but not its contents.
    // StillAsRead reports this as a change until AcceptOwnMetadataChange has taken the new state
    // as known.
    ASSERT_EQ(::link(file.c_str(), folder.Path("backup.txt").c_str()), 0);
    EXPECT_FALSE(StillAsRead(opened));
    EXPECT_TRUE(AcceptOwnMetadataChange(opened));
    EXPECT_TRUE(StillAsRead(opened));
    EXPECT_EQ(RewriteOpenedFile(opened, "new", {}), RewriteOutcome::Done);
    // backup.txt was the same file as f.txt until the rewrite. That it keeps the old text shows
    // that the new contents were not written into the shared file.
    EXPECT_EQ(ReadBytes(folder.Path("backup.txt")), "contents");

    OpenedFile again;
    ASSERT_EQ(OpenFileBeneath(folder.Path(), file, {folder.Path()}, again), OpenOutcome::Opened);
    ASSERT_EQ(ReadOpenedFile(again, contents), ReadResult::Ok);
    // Changes the contents after they were read, from 3 bytes to 22. This must not be accepted as
    // a change of the program's own, and the rewrite has to find it too and leave the newer text
    // in place.
    WriteBytes(file, "newer, by someone else");
    EXPECT_FALSE(AcceptOwnMetadataChange(again));
    EXPECT_EQ(RewriteOpenedFile(again, "ours", {}), RewriteOutcome::ChangedMeanwhile);
    EXPECT_EQ(ReadBytes(file), "newer, by someone else");
}

} // namespace
