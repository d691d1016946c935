#include "RewriteTarget.h"

#include "AttributeMode.h"
#include "CarryOverMetadata.h"
#include "FileFlags.h"
#include "SparseWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

std::optional<TemporaryFile> PrepareByRename(const RewritePlan& plan, std::string_view contents,
                                             const RewriteOptions& options) {
    const RewriteTarget& target = plan.Target;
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
    if (!ok) {
        RemoveTemporaryFile(target.FolderFd, *temporary);
        return std::nullopt;
    }
    return temporary;
}

bool FinishByRename(const RewriteTarget& target, TemporaryFile& temporary, bool flushFolder) {
    bool ok = temporary.Fd.Close();
    ok = ok && StillInPlace(target);
    ok = ok && ::renameat(target.FolderFd, temporary.Name.c_str(), target.FolderFd, target.Name.c_str()) == 0;
    if (!ok) {
        RemoveTemporaryFile(target.FolderFd, temporary);
        return false;
    }
    TemporaryFileRenamed(temporary);
    // After the rename the new contents are in place; a failed folder flush still means a failing disk.
    return !flushFolder || FlushToDisk(target.FolderFd);
}
