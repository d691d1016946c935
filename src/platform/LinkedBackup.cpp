#include "LinkedBackup.h"

#include "BackupMarks.h"
#include "FileDescriptor.h"
#include "NativePath.h"
#include "RewriteRecord.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

LinkedBackup::LinkedBackup(std::string nativePath, dev_t device, ino_t inode, std::uint64_t recordEntry)
    : path_(std::move(nativePath)), device_(device), inode_(inode), entry_(recordEntry) {}

LinkedBackup::LinkedBackup(LinkedBackup&& other) noexcept
    : path_(std::exchange(other.path_, {})), device_(other.device_), inode_(other.inode_),
      entry_(std::exchange(other.entry_, 0)) {}

LinkedBackup& LinkedBackup::operator=(LinkedBackup&& other) noexcept {
    if (this != &other) {
        Remove();
        path_ = std::exchange(other.path_, {});
        device_ = other.device_;
        inode_ = other.inode_;
        entry_ = std::exchange(other.entry_, 0);
    }
    return *this;
}

LinkedBackup::~LinkedBackup() {
    Remove();
}

void LinkedBackup::Keep(int oldFileFd) {
    if (path_.empty())
        return;
    // Marked only now: before the rename the mark would have landed on the live file.
    if (!SetBackupMark(oldFileFd)) {
        struct stat status {};
        if (::fstat(oldFileFd, &status) == 0)
            RecordBackup(status, path_);
    }
    path_.clear();
    if (entry_)
        ForgetRecordEntry(std::exchange(entry_, 0));
}

void LinkedBackup::Remove() {
    if (path_.empty())
        return;
    // Only our own link goes: a name someone has put another file under since stays.
    struct stat now {};
    if (::lstat(path_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_)
        ::unlink(path_.c_str());
    path_.clear();
    if (entry_)
        ForgetRecordEntry(std::exchange(entry_, 0));
}

LinkOutcome LinkFileNoOverwrite(int fd, int folderFd, const std::string& folderPath, const std::string& name,
                                const std::string& to, LinkedBackup& made) {
    struct stat held {};
    struct stat fileFolder {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || ::fstat(folderFd, &fileFolder) != 0)
        return LinkOutcome::CannotLink;
    const std::string target = NativePath(to);
    const std::string backupFolderPath = FolderOfPath(target);
    const std::string backupName(LastPathPart(target));
    UniqueFd backupFolder(::open(backupFolderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat backupFolderStatus {};
    if (!backupFolder.Valid() || ::fstat(backupFolder.Get(), &backupFolderStatus) != 0 || backupName.empty())
        return LinkOutcome::CannotLink;
    if (backupFolderStatus.st_dev != held.st_dev)
        return LinkOutcome::CannotLink;
    const std::uint64_t entry =
        RecordBackupLink({backupFolderPath, backupFolderStatus.st_dev, backupFolderStatus.st_ino, backupName},
                         {folderPath, fileFolder.st_dev, fileFolder.st_ino, name}, held);
    if (entry == 0)
        return LinkOutcome::CannotLink;
    // The held file through its descriptor: linking by path could link whatever was put there since.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), backupFolder.Get(), backupName.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        made = LinkedBackup(target, held.st_dev, held.st_ino, entry);
        return LinkOutcome::Linked;
    }
    const int error = errno;
    ForgetRecordEntry(entry);
    // Any other refusal (no hard links, links to others' files refused, no /proc) leaves the copy to
    // try, and to give the verdict.
    return error == EEXIST ? LinkOutcome::Failed : LinkOutcome::CannotLink;
}
