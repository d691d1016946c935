#pragma once

#include "FileDescriptor.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// A backup that costs no copy: a second name for the old file itself, made before its new contents are
// renamed into place. After the rename the old inode is the backup alone, with its contents, times,
// mode, owner and attributes untouched. Until then the name leads to the live file, so the backup mark
// is set only once the rename is done, and a rewrite that does not happen takes the name away again.
class LinkedBackup {
public:
    LinkedBackup() = default;
    // The name `name` in the backup folder held as `folder` (at `folderPath`), on disk.
    LinkedBackup(UniqueFd folder, std::string folderPath, std::string name, dev_t device, ino_t inode,
                 std::uint64_t recordEntry);
    LinkedBackup(LinkedBackup&& other) noexcept;
    LinkedBackup& operator=(LinkedBackup&& other) noexcept;
    LinkedBackup(const LinkedBackup&) = delete;
    LinkedBackup& operator=(const LinkedBackup&) = delete;
    // Removes the name unless Keep was called (the file it leads to was never replaced).
    ~LinkedBackup();

    bool Made() const { return folder_.Valid(); }
    // The backup folder, while the backup is made and not yet kept.
    int FolderFd() const { return folder_.Get(); }
    const std::string& FolderPath() const { return folderPath_; }
    const std::string& Name() const { return name_; }
    // The old file, open as `oldFileFd`, has been replaced under its own name: the backup is kept and
    // marked as the program's own.
    void Keep(int oldFileFd);

private:
    void Remove();

    UniqueFd folder_;
    std::string folderPath_;
    std::string name_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::uint64_t entry_ = 0; // in the record of rewrites, which settles the name after an interruption
};

enum class LinkOutcome {
    Linked,
    // No link can be made here (another file system, no hard links, refused): a copy serves instead.
    CannotLink,
    // The name is taken, or the folder cannot be written: no backup.
    Failed,
};

// Where a backup by link goes: the backup folder, held, and the backup's name in it (on disk).
struct BackupLinkTarget {
    UniqueFd Folder;
    std::string FolderPath;
    struct stat FolderStatus {};
    std::string Name;
};

// Gives the open file `fd`, named `name` in the folder open as `folderFd` (at `folderPath`, on disk), the
// name `to.Name` in the backup folder held by `to`, without replacing anything there; the file linked is
// the one held open, into the folder held open, never whatever a path leads to now. The link is recorded
// before it is made. When linked, `made` holds the backup folder; otherwise `to` is left as it was, for a
// copy to try.
LinkOutcome LinkFileNoOverwrite(int fd, int folderFd, const std::string& folderPath, const std::string& name,
                                BackupLinkTarget& to, LinkedBackup& made);
