/*
 * Drives RewriteFileSafely, and at the end WriteFileReplacing, against real files in a temporary
 * folder and judges the result through stat, extended attributes and a search for leftover files.
 * Two paths are told apart: a file with one name gets a new inode renamed over it, while a file
 * with several names is written in place so that its names stay together. Cases that need another
 * user, a file size limit or a private mount run their body in a child process and report back
 * through its exit code. Where the system lacks a feature, the test or the single check is
 * skipped.
 */
#include "FileSystemFixture.h"

#include "platform/FileSystem.h"
#include "platform/TemporaryFiles.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/xattr.h>

namespace {

// Reads an attribute of the path itself, without following a symbolic link. Any failure gives
// "(none)", which includes a missing attribute and a value over 256 bytes; the list built below
// takes 44 bytes, so it fits.
std::string AttributeOf(const std::string& path, const char* name) {
    char value[256];
    const ssize_t size = ::lgetxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? std::string("(none)") : std::string(value, static_cast<size_t>(size));
}

// An ACL in the kernel's format: the owner rw-, user 12345 r--, the group r--, mask r--, others ---.
std::string AccessControlList() {
    // Packs one 8-byte entry: tag at offset 0, permissions at 2, id at 4, with the numbers copied
    // in the machine's own byte order.
    auto entry = [](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        std::string bytes(8, '\0');
        std::memcpy(&bytes[0], &tag, 2);
        std::memcpy(&bytes[2], &permissions, 2);
        std::memcpy(&bytes[4], &id, 4);
        return bytes;
    };
    // The 4-byte version comes first, then five entries in ascending tag order, which the kernel
    // insists on: 4 + 5 * 8 = 44 bytes. Entries that name no particular user carry the id with all
    // bits set.
    const std::uint32_t version = 2;
    const std::uint32_t none = 0xFFFFFFFF;
    return std::string(reinterpret_cast<const char*>(&version), 4) + entry(0x01, 6, none) + entry(0x02, 4, 12345) +
           entry(0x04, 4, none) + entry(0x10, 4, none) + entry(0x20, 0, none);
}

// Runs body in a child that may write files of at most `limit` bytes, so writes fail part of the way.
int WithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
    // A resource limit cannot be raised again by an ordinary process, so it is set in a child and
    // ends with it. SIGXFSZ is ignored there because its default action would kill the child;
    // ignored, the write returns an error that the code under test has to handle.
    return RunInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit size = {limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
            return kChildSkipped;
        return body();
    });
}

TEST(RewriteFileSafely, ReplacesTheContentsAndKeepsModeAndExtendedAttributes) {
    TemporaryFolder folder;
    const std::string file = folder.Path("f.txt");
    WriteBytes(file, "old contents that are longer");
    ::chmod(file.c_str(), 0640);
    // Some file systems refuse user attributes, so the outcome is remembered and the attribute is
    // checked only if it could be set in the first place.
    const bool userAttributes = ::setxattr(file.c_str(), "user.note", "kept", 4, 0) == 0;
    const ino_t oldInode = StatOf(file).st_ino;

    ASSERT_TRUE(RewriteFileSafely(file, "new", {}));
    EXPECT_EQ(ReadBytes(file), "new");
    const struct stat after = StatOf(file);
    // The mask 07777 drops the file type bits and leaves the permissions with setuid, setgid and
    // sticky.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_NE(after.st_ino, oldInode) << "the new contents are a new file renamed over the old one";
    if (userAttributes) {
        EXPECT_EQ(AttributeOf(file, "user.note"), "kept");
    }
    EXPECT_TRUE(LeftoversIn(folder.Path()).empty());
}

TEST(RewriteFileSafely, KeepsSetuidSetgidStickyBitsAndTheOwner) {
    if (!RunningAsRoot())
        GTEST_SKIP() << "giving a file another owner needs root";
    TemporaryFolder folder;
    const std::string file = folder.Path("tool");
    // The two scripts have the same length, so this test turns on owner and mode alone. The ids
    // differ from each other, which would expose a swap of user and group.
    WriteBytes(file, "#!/bin/sh\necho old\n");
    ASSERT_EQ(::chown(file.c_str(), 12345, 23456), 0);
    ASSERT_EQ(::chmod(file.c_str(), 07755), 0); // chown clears setuid, so the mode comes after

    ASSERT_TRUE(RewriteFileSafely(file, "#!/bin/sh\necho new\n", {}));
    const struct stat after = StatOf(file);
    EXPECT_EQ(after.st_uid, 12345u);
    EXPECT_EQ(after.st_gid, 23456u);
    EXPECT_EQ(after.st_mode & 07777, 07755u);
}

TEST(RewriteFileSafely, AnUnprivilegedWriterNeverLendsItsIdentityThroughSetuid) {
    if (!RunningAsRoot())
        GTEST_SKIP() << "needs a file of another user";
    // The folder is opened to everyone because the child, running as another user, has to create
    // the new file in it and rename it over the old one.
    TemporaryFolder folder;
    ::chmod(folder.Path().c_str(), 0777);
    const std::string file = folder.Path("tool");
    WriteBytes(file, "old");
    ::chmod(file.c_str(), 06777);
    // The owner (root) cannot be given back by user 65534: the new file is theirs, without setuid.
    EXPECT_EQ(RunInChild([&] { return RewriteFileSafely(file, "new", {}) ? 0 : 1; }, true), 0);
    // The new owner is the proof that the child wrote the file. Of the mode 06777 only 0777 may
    // remain: setuid (04000) or setgid (02000) kept on it would make the program run with the
    // identity of whoever rewrote it.
    const struct stat after = StatOf(file);
    EXPECT_EQ(ReadBytes(file), "new");
    EXPECT_EQ(after.st_uid, kUnprivilegedUser);
    EXPECT_EQ(after.st_mode & 07777, 0777u);
}

TEST(RewriteFileSafely, KeepsAnAccessControlList) {
    TemporaryFolder folder;
    const std::string file = folder.Path("f.txt");
    WriteBytes(file, "old");
    const std::string acl = AccessControlList();
    if (::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
    // The list is read back instead of being compared with the bytes passed in, so both sides of
    // the later comparison come from the kernel.
    const std::string before = AttributeOf(file, "system.posix_acl_access");
    // With a list present, the group bits of the mode show the mask. Here the owner has 6, the
    // mask 4 and others 0, so setting the list has already made the mode 0640, and this has to be
    // read after it.
    const mode_t modeBefore = StatOf(file).st_mode & 07777;

    ASSERT_TRUE(RewriteFileSafely(file, "new", {}));
    EXPECT_EQ(AttributeOf(file, "system.posix_acl_access"), before);
    EXPECT_EQ(StatOf(file).st_mode & 07777, modeBefore);
}

TEST(RewriteFileSafely, GivesNoAccessControlListToAFileThatHadNone) {
    TemporaryFolder folder;
    const std::string file = folder.Path("f.txt");
    WriteBytes(file, "old");
    ::chmod(file.c_str(), 0644);
    // New files of the folder get an ACL from now on; the old file has none.
    const std::string acl = AccessControlList();
    // The default list belongs to the folder and is inherited by files created in it from now on.
    // A replacement file created beside the old one would therefore start with a list the old file
    // never had, and its mode could change along with it.
    if (::setxattr(folder.Path().c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);

    ASSERT_TRUE(RewriteFileSafely(file, "new", {}));
    EXPECT_EQ(AttributeOf(file, "system.posix_acl_access"), "(none)");
    EXPECT_EQ(StatOf(file).st_mode & 07777, 0644u);
    // The copy is also a new file in this folder, so it meets the same inheritance and must end
    // without a list as well.
    ASSERT_TRUE(CopyFileNoOverwrite(file, folder.Path("copy.txt")));
    EXPECT_EQ(AttributeOf(folder.Path("copy.txt"), "system.posix_acl_access"), "(none)");
}

TEST(RewriteFileSafely, AppliesTheTimeAndAttributesAskedFor) {
    TemporaryFolder folder;
    const std::string file = folder.Path("f.txt");
    WriteBytes(file, "old");
    ::chmod(file.c_str(), 0444);
    // The first entry is the access time, the second the modification time. They differ, so a
    // mix-up of the two would show.
    const struct timespec times[2] = {{1100000000, 77}, {1200000000, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    // The attributes are read while the mode is 0444, so they carry the read-only state, and
    // Archive is added to them. The dereference relies on the file having been created just
    // before.
    auto attributes = *GetFileAttributes(file);
    attributes.Archive = true;

    RewriteOptions options;
    options.ModificationTime = 1300000000;
    options.Attributes = attributes;
    ASSERT_TRUE(RewriteFileSafely(file, "new", options));
    // The times are taken before anything here reads the contents, since a read may move the
    // access time.
    const struct stat after = StatOf(file);
    EXPECT_EQ(after.st_mtim.tv_sec, 1300000000);
    EXPECT_EQ(after.st_atim.tv_sec, 1100000000) << "the access time stays the old file's";
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    const auto read = GetFileAttributes(file);
    EXPECT_TRUE(read->ReadOnly);
    // The read-only state shows in the mode and is checked everywhere; Archive is checked only
    // where the folder's file system takes user attributes.
    if (UserAttributesWorkIn(folder.Path())) {
        EXPECT_TRUE(read->Archive);
    }
}

TEST(RewriteFileSafely, AnUnprivilegedOwnerRewritesItsReadOnlyFileWithTheArchiveAttribute) {
    // The rewrite has to run as the unprivileged owner: root passes the permission checks that a
    // 0444 file puts in the way of its owner. Setting a user extended attribute needs write
    // permission on the file, so the order in which attribute and mode are applied matters.
    TemporaryFolder folder;
    ::chmod(folder.Path().c_str(), 0777);
    const std::string file = folder.Path("f.txt");
    WriteBytes(file, "old");
    ::chown(file.c_str(), kUnprivilegedUser, kUnprivilegedGroup);
    ::chmod(file.c_str(), 0444);
    RewriteOptions options;
    options.Attributes = *GetFileAttributes(file);
    options.Attributes->Archive = true;
    // The child turns success into exit code 0. The final true makes it run as the unprivileged
    // user.
    EXPECT_EQ(RunInChild([&] { return RewriteFileSafely(file, "new", options) ? 0 : 1; }, true), 0);
    EXPECT_EQ(ReadBytes(file), "new");
    EXPECT_EQ(StatOf(file).st_mode & 07777, 0444u);
    if (UserAttributesWorkIn(folder.Path())) {
        EXPECT_TRUE(GetFileAttributes(file)->Archive);
    }
}

TEST(RewriteFileSafely, RewritesTheFileALinkPointsToAndTheLinkStays) {
    TemporaryFolder folder;
    ::mkdir(folder.Path("real").c_str(), 0755);
    ::mkdir(folder.Path("links").c_str(), 0755);
    WriteBytes(folder.Path("real/f.txt"), "old");
    // The target is relative to the folder of the link, not to the current one, so "../real/f.txt"
    // leads from links to real. Keeping the two apart shows on which side temporary files would be
    // left.
    ASSERT_EQ(::symlink("../real/f.txt", folder.Path("links/l.txt").c_str()), 0);

    ASSERT_TRUE(RewriteFileSafely(folder.Path("links/l.txt"), "new", {}));
    // This can hold only because StatOf looks at the link itself and does not follow it.
    EXPECT_TRUE(S_ISLNK(StatOf(folder.Path("links/l.txt")).st_mode));
    // readlink adds no terminator; the zeroed buffer and the byte held back keep the text a valid
    // C string.
    char target[64] = {};
    ::readlink(folder.Path("links/l.txt").c_str(), target, sizeof target - 1);
    EXPECT_STREQ(target, "../real/f.txt");
    EXPECT_EQ(ReadBytes(folder.Path("real/f.txt")), "new");
    EXPECT_TRUE(LeftoversIn(folder.Path("real")).empty());
    EXPECT_TRUE(LeftoversIn(folder.Path("links")).empty());

    ::symlink("nowhere", folder.Path("links/dangling").c_str());
    // A link to nothing is refused, and the missing target must not be created on the way.
    EXPECT_FALSE(RewriteFileSafely(folder.Path("links/dangling"), "new", {}));
    EXPECT_FALSE(FileExists(folder.Path("links/nowhere")));
}

TEST(RewriteFileSafely, AHardLinkedFileStaysOneFileUnderAllItsNames) {
    TemporaryFolder folder;
    ::mkdir(folder.Path("other").c_str(), 0755);
    const std::string file = folder.Path("f.txt");
    WriteBytes(file, "old contents");
    ::chmod(file.c_str(), 0640);
    ASSERT_EQ(::link(file.c_str(), folder.Path("other/g.txt").c_str()), 0);
    // Here the inode must stay, unlike for a file with one name: a rename would give this name a
    // new file and leave the other name with the old contents.
    const ino_t inode = StatOf(file).st_ino;

    RewriteOptions options;
    options.ModificationTime = 1300000000;
    ASSERT_TRUE(RewriteFileSafely(file, "new and longer contents", options));
    // The second rewrite goes through the other name and shrinks the file. The lengths run 12, 23,
    // 5, so growth and truncation are both covered; without truncation the tail of the 23 bytes
    // would follow "short".
    ASSERT_TRUE(RewriteFileSafely(folder.Path("other/g.txt"), "short", options));
    EXPECT_EQ(ReadBytes(file), "short");
    const struct stat after = StatOf(file);
    EXPECT_EQ(after.st_ino, inode);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_mtim.tv_sec, 1300000000);
    EXPECT_TRUE(LeftoversIn(folder.Path()).empty());
    EXPECT_TRUE(LeftoversIn(folder.Path("other")).empty());
}

TEST(RewriteFileSafely, AReadOnlyHardLinkedFileOfAnUnprivilegedOwnerIsWrittenAndStaysReadOnly) {
    TemporaryFolder folder;
    ::chmod(folder.Path().c_str(), 0777);
    const std::string file = folder.Path("f.txt");
    // The link is made first, and owner and mode belong to the inode, so the calls that follow
    // reach both names. The folder is open to everyone so that the owner can create files beside
    // this one.
    WriteBytes(file, "old");
    ::link(file.c_str(), folder.Path("g.txt").c_str());
    ::chown(file.c_str(), kUnprivilegedUser, kUnprivilegedGroup);
    ::chmod(file.c_str(), 0444);
    RewriteOptions options;
    options.Attributes = *GetFileAttributes(file);
    options.Attributes->Archive = true;
    EXPECT_EQ(RunInChild([&] { return RewriteFileSafely(file, "new", options) ? 0 : 1; }, true), 0);
    // Reading through the second name shows that the shared inode was written and not replaced
    // under the first name.
    EXPECT_EQ(ReadBytes(folder.Path("g.txt")), "new");
    EXPECT_EQ(StatOf(file).st_mode & 07777, 0444u);
    if (UserAttributesWorkIn(folder.Path())) {
        EXPECT_TRUE(GetFileAttributes(file)->Archive);
    }
    EXPECT_TRUE(LeftoversIn(folder.Path()).empty());
}

TEST(RewriteFileSafely, AWriteThatFailsHalfwayLeavesTheOriginalAsItWas) {
    TemporaryFolder folder;
    // The limit used below is 1500 bytes: a file of 1000 bytes fits under it and one of 3000 does
    // not. The new contents therefore fail part of the way, while the old ones could still be
    // written in full.
    const std::string old = std::string(1000, 'o');
    const std::string longer = std::string(3000, 'n');
    WriteBytes(folder.Path("single.txt"), old);
    WriteBytes(folder.Path("linked.txt"), old);
    ::link(folder.Path("linked.txt").c_str(), folder.Path("second-name.txt").c_str());
    // A fixed time in the past on the file with two names makes a later change of its modification
    // time visible.
    const struct timespec times[2] = {{1200000000, 0}, {1200000000, 0}};
    ::utimensat(AT_FDCWD, folder.Path("linked.txt").c_str(), times, 0);

    for (const char* name : {"single.txt", "linked.txt"}) {
        const std::string file = folder.Path(name);
        // The body returns 1 if the rewrite claims success, so 0 means that it reported the
        // failure.
        EXPECT_EQ(WithFileSizeLimit(1500, [&] { return RewriteFileSafely(file, longer, {}) ? 1 : 0; }), 0) << name;
        EXPECT_EQ(ReadBytes(file), old) << name;
        EXPECT_TRUE(LeftoversIn(folder.Path()).empty()) << name;
    }
    // Writing in place moves the modification time, so finding the old one after the failure shows
    // that the time was preserved along with the contents. The link count shows that both names
    // still share the file.
    EXPECT_EQ(StatOf(folder.Path("linked.txt")).st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(StatOf(folder.Path("linked.txt")).st_nlink, 2u);
}

TEST(RewriteFileSafely, AFolderTheWriterCannotWriteLeavesTheOriginalAsItWas) {
    if (!RunningAsRoot())
        GTEST_SKIP() << "runs the writer as user 65534";
    // With mode 0755 only the folder's owner, root here, can create files in it. The child may
    // write the file but has no place for a replacement, and the rewrite has to fail without
    // falling back to overwriting the original.
    TemporaryFolder folder;
    ::chmod(folder.Path().c_str(), 0755);
    const std::string file = folder.Path("f.txt");
    WriteBytes(file, "old");
    ::chown(file.c_str(), kUnprivilegedUser, kUnprivilegedGroup);
    // The file itself is writable by its owner, but nothing can be created beside it.
    EXPECT_EQ(RunInChild([&] { return RewriteFileSafely(file, "new", {}) ? 1 : 0; }, true), 0);
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_TRUE(LeftoversIn(folder.Path()).empty());
}

TEST(RewriteFileSafely, AFullFileSystemLeavesTheOriginalAsItWas) {
    if (!RunningAsRoot())
        GTEST_SKIP() << "mounting a small file system needs root";
    TemporaryFolder folder;
    // The file system below holds 256 KiB, which is 262144 bytes. Either text fits alone, but both
    // together take 300000, so the old contents and the new ones cannot exist side by side.
    const std::string old(100000, 'o');
    const std::string larger(200000, 'n');
    const int result = RunInChild([&] {
        // The order matters: first a mount namespace of its own, then private propagation for
        // every mount in it, and only then the tmpfs. The mount thus stays invisible outside and
        // disappears with the child.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.Path().c_str(), "tmpfs", 0, "size=256k") != 0)
            return kChildSkipped;
        const std::string single = folder.Path("single.txt");
        const std::string linked = folder.Path("linked.txt");
        WriteBytes(single, old);
        if (RewriteFileSafely(single, larger, {}) || ReadBytes(single) != old || !LeftoversIn(folder.Path()).empty())
            return 1;
        ::unlink(single.c_str());
        // The first file is removed beforehand to give its space back, so the file with two names
        // meets the same shortage. The codes 1 and 2 tell which of the two paths failed.
        WriteBytes(linked, old);
        ::link(linked.c_str(), folder.Path("second-name.txt").c_str());
        if (RewriteFileSafely(linked, larger, {}) || ReadBytes(linked) != old || !LeftoversIn(folder.Path()).empty())
            return 2;
        return 0;
    });
    // The child can only hand back an exit code, so the skip itself is declared here in the
    // parent.
    if (result == kChildSkipped)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    EXPECT_EQ(result, 0);
}

TEST(RewriteFileSafely, RefusesWhatIsNotARegularFile) {
    TemporaryFolder folder;
    ::mkfifo(folder.Path("fifo").c_str(), 0644);
    ::mkdir(folder.Path("sub").c_str(), 0755);
    // Opening a FIFO for writing waits until a reader appears, and there is none. Code that simply
    // opened it would hang here instead of returning false.
    EXPECT_FALSE(RewriteFileSafely(folder.Path("fifo"), "x", {}));
    EXPECT_FALSE(RewriteFileSafely(folder.Path("sub"), "x", {}));
    EXPECT_FALSE(RewriteFileSafely(folder.Path("missing"), "x", {}));
    // A rewrite needs an existing file; creating a missing one is left to WriteFileReplacing.
    EXPECT_FALSE(FileExists(folder.Path("missing")));
    EXPECT_TRUE(S_ISFIFO(StatOf(folder.Path("fifo")).st_mode));
    EXPECT_TRUE(LeftoversIn(folder.Path()).empty());
}

TEST(WriteFileReplacing, MakesANewFileWithTheUsualPermissionsOrReplacesOne) {
    TemporaryFolder folder;
    const std::string file = folder.Path("batch.ini");
    // The process's file creation mask is fixed so that the expected mode does not depend on the
    // environment: 0666 without 022 gives 0644. The old mask is put back further down.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteFileReplacing(file, "[Options]\r\n"));
    EXPECT_EQ(ReadBytes(file), "[Options]\r\n");
    EXPECT_EQ(StatOf(file).st_mode & 07777, 0644u);

    ::chmod(file.c_str(), 0600);
    // The file exists by now, so its own mode 0600 must survive instead of the 0644 a new file
    // gets.
    ASSERT_TRUE(WriteFileReplacing(file, "[Strings]\r\n"));
    EXPECT_EQ(ReadBytes(file), "[Strings]\r\n");
    EXPECT_EQ(StatOf(file).st_mode & 07777, 0600u);
    ::umask(mask);

    // Neither a missing parent folder nor a path that is itself a folder can be written, and
    // neither attempt may leave a temporary file.
    EXPECT_FALSE(WriteFileReplacing(folder.Path("no-such-folder/batch.ini"), "x"));
    EXPECT_FALSE(WriteFileReplacing(folder.Path(), "x"));
    EXPECT_TRUE(LeftoversIn(folder.Path()).empty());
}

// A sparse file keeps its holes where the new contents keep their zeros, whether it is replaced by a
// rename (one name) or written in place (several names).
TEST(RewriteFileSafely, KeepsTheHolesOfASparseFile) {
    for (const bool hardLinked : {false, true}) {
        TemporaryFolder folder;
        const std::string file = folder.Path("sparse.img");
        constexpr off_t kSize = 64 << 20;
        {
            // Three short pieces at the start, the middle and the very end give a file of 64 MiB
            // with almost nothing allocated.
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
            (void)!::pwrite(fd, "alpha", 5, 0);
            (void)!::pwrite(fd, "alpha", 5, kSize / 2);
            (void)!::pwrite(fd, "alpha", 5, kSize - 5);
            ::close(fd);
        }
        // st_blocks counts units of 512 bytes whatever the block size of the file system is. If
        // the allocation already reaches the full size, there are no holes to keep.
        if (static_cast<off_t>(StatOf(file).st_blocks) * 512 >= kSize)
            GTEST_SKIP() << "this file system keeps no holes";
        if (hardLinked) {
            ASSERT_EQ(::link(file.c_str(), folder.Path("second-name.img").c_str()), 0);
        }
        // The new contents have zeros where the middle "alpha" stood, at offset 33554432. A write
        // in place that merely skipped zeros would leave that old text behind, and the comparison
        // of the contents would fail.
        std::string contents(static_cast<size_t>(kSize), '\0');
        contents.replace(0, 5, "omega");
        contents.replace(static_cast<size_t>(kSize) - 5, 5, "omega");
        ASSERT_TRUE(RewriteFileSafely(file, contents, {})) << hardLinked;
        EXPECT_EQ(ReadBytes(file), contents) << hardLinked;
        // Ten bytes of the 64 MiB are not zero, so an allocation under 1 MiB leaves room for whole
        // blocks and still shows that the zeros were not written out.
        EXPECT_LT(static_cast<off_t>(StatOf(file).st_blocks) * 512, 1 << 20) << hardLinked;
        if (hardLinked) {
            EXPECT_EQ(StatOf(folder.Path("second-name.img")).st_ino, StatOf(file).st_ino);
        }
    }
}

// The inode flags a user may set on their own file go with its contents; privileged ones never do.
TEST(RewriteFileSafely, KeepsTheInodeFlagsTheUserMaySet) {
    TemporaryFolder folder;
    const std::string file = folder.Path("f.txt");
    WriteBytes(file, "old");
    auto flagsOf = [](const std::string& path) {
        int flags = -1;
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
            flags = -1;
        ::close(fd);
        return flags;
    };
    const int fd = ::open(file.c_str(), O_RDONLY);
    int flags = 0;
    // The two flags are added to those already read, because the set call replaces the whole set.
    // The comma expression runs only if the read succeeded, and its value is the outcome of the
    // set call.
    const bool settable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                          (flags |= FS_NOATIME_FL | FS_NODUMP_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    ::close(fd);
    if (!settable)
        GTEST_SKIP() << "this file system has no inode flags";
    ASSERT_TRUE(RewriteFileSafely(file, "new", {}));
    EXPECT_EQ(ReadBytes(file), "new");
    // The mask leaves out flags that the file system sets on its own.
    EXPECT_EQ(flagsOf(file) & (FS_NOATIME_FL | FS_NODUMP_FL), FS_NOATIME_FL | FS_NODUMP_FL);
}

// The copies that guard a write in place take shortened names, so any name the system allows works.
TEST(RewriteFileSafely, AHardLinkedFileWithTheLongestNameIsWritten) {
    TemporaryFolder folder;
    // 255 bytes is the usual limit for one name on Linux, so a helper file named by appending a
    // suffix to it could not be created. The second link forces the path that writes in place.
    const std::string file = folder.Path(std::string(255, 'n'));
    WriteBytes(file, "old");
    ASSERT_EQ(::link(file.c_str(), folder.Path("twin").c_str()), 0);
    ASSERT_TRUE(RewriteFileSafely(file, "new", {}));
    EXPECT_EQ(ReadBytes(folder.Path("twin")), "new");
    EXPECT_TRUE(LeftoversIn(folder.Path()).empty());
}

} // namespace
