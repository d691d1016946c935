#include "RewriteTarget.h"

#include "AttributeMode.h"
#include "CarryOverMetadata.h"
#include "FileFlags.h"
#include "Sha256.h"
#include "SparseWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <future>
#include <system_error>
#include <unistd.h>

namespace {

// Smaller contents are hashed by the watcher itself: many small files are prepared side by side already,
// and a thread more for each would gain nothing.
constexpr std::size_t kHashBesideWritingBytes = 8u << 20;

} // namespace

std::optional<TemporaryFile> PrepareByRename(RewritePlan& plan, std::string_view contents,
                                             const RewriteOptions& options) {
    RewriteTarget& target = plan.Target;
    // A watcher's hash of large new contents is computed beside their writing and flushing, which take
    // longer; waited for (here at the latest) before the watcher is told.
    std::future<std::string> hash;
    if (target.Exists && options.Watcher && contents.size() >= kHashBesideWritingBytes &&
        options.Watcher->WantsNewContentsHash()) {
        try {
            hash = std::async(std::launch::async, [contents] { return Sha256Hex(contents); });
        } catch (const std::system_error&) {
            // No thread to be had: the watcher hashes them itself.
        }
    }
    // Owner-only until the metadata is set; a new file is made as any new file of ours would be.
    auto temporary =
        CreateTemporaryFile(target.FolderFd, target.Folder, target.Name, target.Exists ? 0600 : 0666);
    if (!temporary)
        return std::nullopt;
    const int fd = temporary->Fd.Get();

    const bool keepHoles = target.Exists && IsSparse(target.Status);
    bool ok = keepHoles ? WriteKeepingHoles(fd, contents) : WriteAll(fd, contents);
    if (ok && target.Exists) {
        CarryOver carry;
        carry.Original = &target.Status;
        carry.Attributes = &plan.Attributes;
        carry.Mode =
            options.Attributes ? ModeForAttributes(*options.Attributes) : target.Status.st_mode & 07777;
        if (options.Attributes)
            carry.Archive = options.Attributes->Archive;
        ok = CarryOverMetadata(fd, carry);
        if (ok)
            CarryOverFileFlags(target.FileFd, fd);
    }
    if (ok && options.ModificationTime) {
        const struct timespec times[2] = {target.Exists ? target.Status.st_atim : timespec{0, UTIME_NOW},
                                          {*options.ModificationTime, 0}};
        ok = ::futimens(fd, times) == 0;
    }
    // A failed flush is final: the kernel may have dropped the pages it could not write, so neither a
    // second try nor the rename may follow.
    ok = ok && FlushToDisk(fd);
    // The watcher may keep the old file under a second name of its own, which changes the file's change
    // time and nothing else: it is told only of a file still as read, and the file is then taken as it
    // is. One changed by someone else meanwhile is left to the check before the rename.
    if (ok && target.Exists && options.Watcher && OpenFileUnchanged(target)) {
        const std::string digest = hash.valid() ? hash.get() : std::string();
        RewriteMoment moment = MomentOf(target, contents, false);
        moment.NewContentsHash = digest;
        ok = TellPrepared(options.Watcher, moment);
        if (ok)
            AcceptOwnMetadataChange(target);
    }
    if (!ok) {
        RemoveTemporaryFile(target.FolderFd, *temporary);
        return std::nullopt;
    }
    return temporary;
}

RewriteMoment MomentOf(const RewriteTarget& target, std::string_view newContents, bool inPlace) {
    RewriteMoment moment;
    moment.FolderFd = target.FolderFd;
    moment.Folder = target.Folder;
    moment.Name = target.Name;
    moment.ListedFolder = target.ListedFolder;
    moment.RunPath = target.RunPath;
    moment.BackupFolderFd = target.BackupFolderFd;
    moment.BackupFolder = target.BackupFolder;
    moment.BackupName = target.BackupName;
    moment.FileFd = target.FileFd;
    moment.Old = &target.Status;
    moment.NewContents = newContents;
    moment.InPlace = inPlace;
    return moment;
}

bool OpenFileUnchanged(const RewriteTarget& target) {
    struct stat now {};
    return target.FileFd >= 0 && ::fstat(target.FileFd, &now) == 0 && SameFileUnchanged(now, target.Status);
}

bool AcceptOwnMetadataChange(RewriteTarget& target) {
    struct stat now {};
    const struct stat& read = target.Status;
    if (target.FileFd < 0 || ::fstat(target.FileFd, &now) != 0 || now.st_dev != read.st_dev ||
        now.st_ino != read.st_ino || now.st_size != read.st_size ||
        now.st_mtim.tv_sec != read.st_mtim.tv_sec || now.st_mtim.tv_nsec != read.st_mtim.tv_nsec) {
        errno = ESTALE;
        return false;
    }
    target.Status.st_ctim = now.st_ctim;
    return true;
}

bool FinishByRename(const RewriteTarget& target, TemporaryFile& temporary, bool flushFolder,
                    RewriteWatcher* watcher) {
    bool ok = temporary.Fd.Close();
    ok = ok && StillInPlace(target);
    if (ok && watcher && target.Exists && !TellReplacing(watcher, MomentOf(target, {}, false))) {
        ok = false;
        errno = EIO;
    }
    ok = ok && ::renameat(target.FolderFd, temporary.Name.c_str(), target.FolderFd, target.Name.c_str()) == 0;
    if (!ok) {
        RemoveTemporaryFile(target.FolderFd, temporary);
        return false;
    }
    TemporaryFileRenamed(temporary);
    // After the rename the new contents are in place; a failed folder flush still means a failing disk.
    return !flushFolder || FlushToDisk(target.FolderFd);
}
