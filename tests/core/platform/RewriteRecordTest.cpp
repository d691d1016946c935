// What a next run undoes of an interrupted one: only what the record of that run proves is its own.

#include "FileSystemFixture.h"

#include "platform/FileDescriptor.h"
#include "platform/FileSystem.h"
#include "platform/RewriteRecord.h"
#include "platform/TemporaryFiles.h"

#include <fcntl.h>
#include <optional>
#include <sstream>

namespace {

const std::string kOld = "the old contents of the file, every line of them\n";
const std::string kNew = "NEW contents, shorter\n";

RecordedPlace PlaceIn(const std::string& folder, const std::string& name) {
    const struct stat status = StatOf(folder);
    return RecordedPlace{folder, status.st_dev, status.st_ino, name};
}

// A flushed copy as a write in place makes it, in a process that then ends without a word.
std::optional<TemporaryFile> CopyOf(int folderFd, const std::string& folder, const std::string& contents) {
    auto copy = CreateTemporaryFile(folderFd, folder, "f.txt", 0600);
    if (!copy || !WriteAll(copy->Fd.Get(), contents) || ::fstat(copy->Fd.Get(), &copy->Status) != 0)
        return std::nullopt;
    return copy;
}

// What the record and the folder hold when a write in place of f.txt (hard-linked as g.txt) is cut short
// after `written`: the child ends without finishing anything, as a killed run does.
void InterruptWriteInPlace(const std::string& folder, const std::string& written) {
    ASSERT_EQ(RunInChild([&] {
                  UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
                  auto oldCopy = CopyOf(folderFd.Get(), folder, kOld);
                  auto newCopy = CopyOf(folderFd.Get(), folder, kNew);
                  if (!oldCopy || !newCopy)
                      return 1;
                  JournalEntry journal;
                  journal.File = PlaceIn(folder, "f.txt");
                  journal.Before = StatOf(folder + "/f.txt");
                  journal.OldCopy = PlaceIn(folder, oldCopy->Name);
                  journal.OldCopyStatus = oldCopy->Status;
                  journal.NewCopy = PlaceIn(folder, newCopy->Name);
                  journal.NewCopyStatus = newCopy->Status;
                  if (RecordJournal(journal) == 0)
                      return 1;
                  if (!written.empty()) {
                      UniqueFd file(::open((folder + "/f.txt").c_str(), O_WRONLY));
                      if (!WriteAllAt(file.Get(), written, 0))
                          return 1;
                  }
                  return 0;
              }),
              0);
}

struct InterruptedCase {
    const char* name;
    std::string written;                                  // by the interrupted write, from offset 0
    std::function<void(const std::string& folder)> after; // what happened before the next run
    bool putBack;                                         // the old contents are put back
    std::string expected;                                 // otherwise what the file must hold
};

class InterruptedWriteTest : public ::testing::TestWithParam<InterruptedCase> {};

TEST_P(InterruptedWriteTest, IsPutBackOnlyWhenTheFileIsAsTheInterruptionLeftIt) {
    const InterruptedCase& c = GetParam();
    TemporaryFolder folder;
    const std::string file = folder.Path("f.txt");
    WriteBytes(file, kOld);
    ::chmod(file.c_str(), 0640);
    ASSERT_EQ(::link(file.c_str(), folder.Path("g.txt").c_str()), 0);
    const struct timespec times[2] = {{1300000000, 0}, {1300000000, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    InterruptWriteInPlace(folder.Path(), c.written);
    if (c.after)
        c.after(folder.Path());

    const std::vector<KeptOldContents> kept = RecoverInterruptedRewrites();
    EXPECT_TRUE(LeftoversIn(folder.Path()).empty());
    if (c.putBack) {
        EXPECT_EQ(ReadBytes(folder.Path("g.txt")), kOld);
        EXPECT_EQ(StatOf(file).st_mode & 07777, 0640u);
        EXPECT_EQ(StatOf(file).st_mtim.tv_sec, 1300000000);
        EXPECT_TRUE(kept.empty());
        return;
    }
    // Newer work stays; the old contents wait beside it, and the run names both.
    EXPECT_EQ(ReadBytes(file), c.expected);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].File, file);
    EXPECT_EQ(ReadBytes(kept[0].KeptAs), kOld);
    EXPECT_TRUE(RecoverInterruptedRewrites().empty()) << "a record is judged once";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterruptedWriteTest,
    ::testing::Values(
        InterruptedCase{"CutShortHalfway", kNew.substr(0, 9), {}, true, {}},
        InterruptedCase{"NewContentsInButNotCut", kNew, {}, true, {}},
        InterruptedCase{"NeverBegun", "", {}, true, {}},
        // The user repaired the torn file by copying a good version over it: same inode, newer work.
        InterruptedCase{"RepairedInPlace", kNew,
                        [](const std::string& f) { WriteBytes(f + "/f.txt", "repaired by hand\n"); }, false,
                        "repaired by hand\n"},
        // Removed and made anew; ext4 and tmpfs often give the new file the old inode number.
        InterruptedCase{"MadeAnewUnderTheName", kNew,
                        [](const std::string& f) {
                            ::unlink((f + "/f.txt").c_str());
                            ::unlink((f + "/g.txt").c_str());
                            WriteBytes(f + "/f.txt", "a new file\n");
                            ::link((f + "/f.txt").c_str(), (f + "/g.txt").c_str());
                        },
                        false, "a new file\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The temporary file of a killed rewrite is removed by the next run, but only while it is the very
// file the record names: not a file put in its place by someone else, nor by the same user.
TEST(RecoverInterruptedRewrites, RemovesOnlyTheTemporaryFilesTheRecordProvesAreOurs) {
    TemporaryFolder folder;
    ::chmod(folder.Path().c_str(), 01777);
    std::vector<std::string> names(3);
    ASSERT_EQ(RunInChild([&] {
                  UniqueFd folderFd(::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY));
                  for (std::size_t k = 0; k < names.size(); ++k) {
                      auto file = CreateTemporaryFile(folderFd.Get(), folder.Path(), "f.txt", 0600);
                      if (!file)
                          return 1;
                      WriteBytes(folder.Path("names"), ReadBytes(folder.Path("names")) + file->Name + "\n");
                  }
                  return 0;
              }),
              0);
    std::istringstream listed(ReadBytes(folder.Path("names")));
    for (std::string& name : names)
        std::getline(listed, name);
    // The second replaced by a file of the same user, the third by another user's.
    ::unlink(folder.Path(names[1]).c_str());
    WriteBytes(folder.Path(names[1]), "mine, made later");
    ::unlink(folder.Path(names[2]).c_str());
    WriteBytes(folder.Path(names[2]), "someone else's");
    if (RunningAsRoot())
        ::chown(folder.Path(names[2]).c_str(), kUnprivilegedUser, kUnprivilegedGroup);
    WriteBytes(folder.Path(".f.txt.sorvane-Ab12Cd"), "a look-alike");

    RecoverInterruptedRewrites();
    EXPECT_FALSE(FileExists(folder.Path(names[0])));
    EXPECT_EQ(ReadBytes(folder.Path(names[1])), "mine, made later");
    EXPECT_EQ(ReadBytes(folder.Path(names[2])), "someone else's");
    EXPECT_EQ(ReadBytes(folder.Path(".f.txt.sorvane-Ab12Cd")), "a look-alike");
}

// The record is kept where only the user can write; a state folder that someone else could change is
// not used, and nothing is rewritten without a record.
TEST(RecordFolder, IsPrivateAndRefusedWhereAnotherUserCouldChangeIt) {
    TemporaryFolder folder;
    const std::string file = folder.Path("f.txt");
    WriteBytes(file, "old");
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string restore = saved ? saved : "";

    ::setenv("XDG_STATE_HOME", folder.Path("state").c_str(), 1);
    EXPECT_EQ(RecordFolder(), folder.Path("state") + "/sorvane/pending");
    EXPECT_EQ(StatOf(folder.Path("state/sorvane/pending")).st_mode & 07777, 0700u);

    ::mkdir(folder.Path("open").c_str(), 0777);
    ::chmod(folder.Path("open").c_str(), 0777);
    ::setenv("XDG_STATE_HOME", folder.Path("open/state").c_str(), 1);
    EXPECT_EQ(RecordFolder(), "");
    const int result = RunInChild([&] { return RewriteFileSafely(file, "new", {}) ? 1 : 0; });
    ::setenv("XDG_STATE_HOME", restore.c_str(), 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBytes(file), "old");
}

} // namespace
