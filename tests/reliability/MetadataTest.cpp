/*
 * Checks that a rewrite changes a file's contents and leaves its metadata alone. The table-driven
 * test builds a small batch, lets the row prepare the files of one kind, records the state of each
 * file, runs the program once and compares the states. The two time tests give the files a known
 * odd time and look at the modification time after the run. The order matters: ownership first,
 * then preparation, then the record, then the run. Rows that cannot be prepared with the powers at
 * hand are skipped, not failed.
 */
#include "BatchFixture.h"
#include "ChildProcess.h"
#include "FileState.h"
#include "ProgramUnderTest.h"
#include "ScratchFolder.h"
#include "SystemPowers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

using Kind = BatchFixture::Kind;

// Prepare touches only entries of the kind Subject, but Expected is compared with the differences
// of each file in the batch. A row with a non-empty Expected must therefore cause that change
// everywhere, as the archive option does.
struct MetadataCase {
    const char* Name;
    Kind Subject;                 // the file the row prepares
    bool AsUser;                  // run without privileges, on files of that user
    std::function<bool(const std::string& path)> Prepare; // false: not possible here, skip
    // Called after the test has set its own options, so a row can override them.
    std::function<void(BatchOptions&)> Options;
    // Differences (MetadataDifferences' words) that the row expects of every file; none by default.
    std::vector<std::string> Expected;
};

// Fillers for rows without a step of their own: the test calls both functions unconditionally, and
// an empty std::function would throw.
bool NothingToPrepare(const std::string&) { return true; }
void DefaultOptions(BatchOptions&) {}

bool SetMode(const std::string& path, mode_t mode) {
    return ::chmod(path.c_str(), mode) == 0;
}

// Numeric ids need no accounts on the machine. If setfacl fails, for instance on a file system
// without ACLs, the row is skipped.
bool SetAcl(const std::string& path) {
    const ProcessOutcome outcome = RunProcess({"setfacl", "-m", "u:1234:rw-,g:5678:r--", path});
    return outcome.Exited && outcome.ExitCode == 0;
}

// 1 600 000 001.5 seconds after the epoch: an odd second and a half.
constexpr timespec kOddTime{1600000001, 500000000};

// The two entries are the access and the modification time; flags of 0 make the call follow a link
// to its file.
bool SetOddTime(const std::string& path) {
    const timespec times[2] = {kOddTime, kOddTime};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// In the octal modes, 07755 is setuid 4000, setgid 2000 and sticky 1000 on top of 0755. The
// read-only rows choose AlwaysModify because the test also demands the new contents of a file with
// mode 0444.
const MetadataCase kMetadataCases[] = {
    {"SetuidSetgidAndStickyBitsStay", Kind::Plain, false, [](const std::string& p) { return SetMode(p, 07755); },
     DefaultOptions, {}},
    {"SetuidBitStaysForItsOwnUser", Kind::Plain, true, [](const std::string& p) { return SetMode(p, 04755); },
     DefaultOptions, {}},
    {"OwnerAndGroupStayAsRoot", Kind::Plain, false,
     [](const std::string& p) { return ::chown(p.c_str(), 1234, 5678) == 0; }, DefaultOptions, {}},
    {"OwnerAndGroupStayForTheirOwnUser", Kind::Plain, true, NothingToPrepare, DefaultOptions, {}},
    {"UserAttributeStays", Kind::Plain, false,
     [](const std::string& p) { return ::setxattr(p.c_str(), "user.note", "kept", 4, 0) == 0; }, DefaultOptions,
     {}},
    {"AclStays", Kind::Plain, false, SetAcl, DefaultOptions, {}},
    {"AclStaysOnAHardLinkedFile", Kind::HardLinked, false, SetAcl, DefaultOptions, {}},
    {"ArchiveAttributeIsAddedWhenAsked", Kind::Plain, false, NothingToPrepare,
     [](BatchOptions& o) { o.SetArchiveAttribute = true; }, {"attribute user.sorvane.archive added"}},
    {"ReadOnlyFileStaysReadOnly", Kind::Plain, false, [](const std::string& p) { return SetMode(p, 0444); },
     [](BatchOptions& o) { o.ReadOnlyFiles = static_cast<int>(ReadOnlyFilesMode::AlwaysModify); }, {}},
    {"ReadOnlyFileOfItsOwnUserStaysReadOnly", Kind::Plain, true,
     [](const std::string& p) { return SetMode(p, 0444); },
     [](BatchOptions& o) { o.ReadOnlyFiles = static_cast<int>(ReadOnlyFilesMode::AlwaysModify); }, {}},
    {"ReadOnlyHardLinkedFileOfItsOwnUser", Kind::HardLinked, true,
     [](const std::string& p) { return SetMode(p, 0444); },
     [](BatchOptions& o) { o.ReadOnlyFiles = static_cast<int>(ReadOnlyFilesMode::AlwaysModify); }, {}},
    {"LinkToAFileStaysALinkAndItsFileKeepsAll", Kind::ThroughLink, false,
     [](const std::string& p) { return SetMode(p, 0604) && ::setxattr(p.c_str(), "user.note", "kept", 4, 0) == 0; },
     DefaultOptions, {}},
    {"HardLinkedFileKeepsItsAttribute", Kind::HardLinked, false,
     [](const std::string& p) { return ::setxattr(p.c_str(), "user.note", "kept", 4, 0) == 0; }, DefaultOptions,
     {}},
};

class Metadata : public testing::TestWithParam<MetadataCase> {};

// Every file keeps its mode, owner, group, links and extended attributes; the rows add what they set.
TEST_P(Metadata, IsKeptByARewrite) {
    const MetadataCase& c = GetParam();
    if (c.AsUser && !CanRunAsAnotherUser())
        GTEST_SKIP() << "cannot run as another user here (needs root and setpriv)";
    if (!c.AsUser && ::geteuid() != 0)
        GTEST_SKIP() << "the row needs root";
    ScratchFolder scratch("metadata");
    FixtureOptions options;
    options.Files = 3;
    // Off by default, so that the added attribute is a difference only in the row that turns it
    // on.
    options.Options.SetArchiveAttribute = false;
    options.Options.Backup = BackupMode::None;
    c.Options(options.Options);
    BatchFixture fixture(scratch.Path(), options);
    fixture.Create();
    // The tree changes hands before Prepare runs, because on Linux a chown clears the setuid bit
    // of an executable file and would undo mode 04755. lchown changes a link itself, not its
    // target. The root needs a call of its own, as the iterator yields only what lies below it.
    if (c.AsUser) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(fixture.Root()))
            ::lchown(entry.path().c_str(), kUnprivilegedId, kUnprivilegedId);
        ::chown(fixture.Root().c_str(), kUnprivilegedId, kUnprivilegedId);
    }
    for (const auto& entry : fixture.Entries())
        if (entry.Is == c.Subject && !c.Prepare(entry.Contents))
            GTEST_SKIP() << "cannot prepare " << entry.Contents << " here";

    // Recorded after the preparation, so that the prepared mode, owner or attribute is part of
    // what must survive. Both lists follow the order of Entries(), which lets the checks below
    // pair them by index.
    std::vector<FileState> before, linksBefore;
    for (const auto& entry : fixture.Entries()) {
        before.push_back(ReadFileState(entry.Contents));
        linksBefore.push_back(ReadFileState(entry.Listed));
    }
    std::vector<std::string> command = RunCommand(fixture.Definition(), PreferredRunner());
    if (c.AsUser)
        command = AsUnprivilegedUser(command);
    const ProcessOutcome outcome = RunProcess(command);
    ASSERT_TRUE(outcome.Exited && outcome.ExitCode == 0 && outcome.Errors.empty()) << outcome.Errors;

    for (std::size_t i = 0; i < fixture.Entries().size(); ++i) {
        const BatchFixture::Entry& entry = fixture.Entries()[i];
        const FileState after = ReadFileState(entry.Contents);
        // Without this check, a run that left the file untouched would pass the metadata
        // comparison.
        EXPECT_EQ(after.Contents, entry.New) << entry.Listed;
        EXPECT_EQ(MetadataDifferences(before[i], after), c.Expected) << entry.Listed;
        if (entry.Is == Kind::ThroughLink) {
            const FileState link = ReadFileState(entry.Listed);
            EXPECT_TRUE(link.SymbolicLink) << entry.Listed;
            EXPECT_EQ(link.LinkTarget, linksBefore[i].LinkTarget);
            EXPECT_EQ(link.Inode, linksBefore[i].Inode) << "the link itself was replaced";
        }
        if (entry.Is == Kind::HardLinked) {
            // Replacing the file would give it another inode and leave Twin with the old contents,
            // so the inode is compared with the earlier one and with Twin's.
            EXPECT_EQ(after.Inode, before[i].Inode) << "a hard-linked file is written in place";
            EXPECT_EQ(ReadFileState(entry.Twin).Inode, after.Inode);
            EXPECT_EQ(ReadBytes(entry.Twin), entry.New);
        }
    }
}

// gtest builds the test names from Name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Metadata, Metadata, testing::ValuesIn(kMetadataCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The modification time: kept rounded down to the even second (the DOS date-time), or, when the date is
// not kept, the time of the write to the nanosecond.
TEST(MetadataTimes, DateKeptIsTheOldTimeAtTheEvenSecondBelow) {
    ScratchFolder scratch("metadata");
    FixtureOptions options;
    options.Files = 3;
    options.Options.Backup = BackupMode::None;
    options.Options.PreserveDateTime = true;
    BatchFixture fixture(scratch.Path(), options);
    fixture.Create();
    for (const auto& entry : fixture.Entries())
        ASSERT_TRUE(SetOddTime(entry.Contents));
    const ProcessOutcome outcome = RunProcess(RunCommand(fixture.Definition(), PreferredRunner()));
    ASSERT_TRUE(outcome.Exited && outcome.ExitCode == 0) << outcome.Errors;
    for (const auto& entry : fixture.Entries()) {
        const FileState after = ReadFileState(entry.Contents);
        EXPECT_EQ(after.Contents, entry.New);
        // 1600000001.5 must become exactly 1600000000. Dropping only the fraction would leave
        // 1600000001 and rounding up would give 1600000002, so this start value tells the three
        // apart.
        EXPECT_EQ(after.Modified.tv_sec, kOddTime.tv_sec - 1) << entry.Listed;
        EXPECT_EQ(after.Modified.tv_nsec, 0) << entry.Listed;
    }
}

TEST(MetadataTimes, DateNotKeptIsTheTimeOfTheWriteToTheNanosecond) {
    ScratchFolder scratch("metadata");
    FixtureOptions options;
    options.Files = 3;
    options.Options.Backup = BackupMode::None;
    options.Options.PreserveDateTime = false;
    BatchFixture fixture(scratch.Path(), options);
    fixture.Create();
    // The odd time lies in 2020, so a file that kept its old date falls below the lower bound.
    for (const auto& entry : fixture.Entries())
        ASSERT_TRUE(SetOddTime(entry.Contents));
    timespec start{}, end{};
    ::clock_gettime(CLOCK_REALTIME, &start);
    const ProcessOutcome outcome = RunProcess(RunCommand(fixture.Definition(), PreferredRunner()));
    ::clock_gettime(CLOCK_REALTIME, &end);
    ASSERT_TRUE(outcome.Exited && outcome.ExitCode == 0) << outcome.Errors;
    // The product is about 1.6e18, which fits in a long long.
    auto nanoseconds = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; };
    // A write may fall on a whole second by chance, so one file with a fraction is enough.
    bool anyFraction = false;
    for (const auto& entry : fixture.Entries()) {
        const FileState after = ReadFileState(entry.Contents);
        EXPECT_EQ(after.Contents, entry.New);
        // The file system's clock may lag the system clock by up to one tick.
        EXPECT_GE(nanoseconds(after.Modified), nanoseconds(start) - 10000000LL) << entry.Listed;
        EXPECT_LE(nanoseconds(after.Modified), nanoseconds(end)) << entry.Listed;
        anyFraction |= after.Modified.tv_nsec != 0;
    }
    EXPECT_TRUE(anyFraction) << "the times of the write lost their fractions of a second";
}

} // namespace
