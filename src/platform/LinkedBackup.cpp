#include "LinkedBackup.h"

#include "BackupMarks.h"
#include "FileDescriptor.h"
#include "LinkHeldFile.h"
#include "NativePath.h"
#include "RewriteRecord.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

LinkedBackup::LinkedBackup(UniqueFd folder, std::string folderPath, std::string name, dev_t device,
                           ino_t inode, std::uint64_t recordEntry)
    : folder_(std::move(folder)), folderPath_(std::move(folderPath)), name_(std::move(name)), device_(device),
      inode_(inode), entry_(recordEntry) {}

LinkedBackup::LinkedBackup(LinkedBackup&& other) noexcept
    : folder_(std::move(other.folder_)), folderPath_(std::move(other.folderPath_)),
      name_(std::move(other.name_)), device_(other.device_), inode_(other.inode_),
      entry_(std::exchange(other.entry_, 0)) {}

LinkedBackup& LinkedBackup::operator=(LinkedBackup&& other) noexcept {
    if (this != &other) {
        Remove();
        folder_ = std::move(other.folder_);
        folderPath_ = std::move(other.folderPath_);
        name_ = std::move(other.name_);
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
    if (!folder_.Valid())
        return;
    // Marked only now: before the rename the mark would have landed on the live file.
    if (!SetBackupMark(oldFileFd)) {
        struct stat status {};
        if (::fstat(oldFileFd, &status) == 0)
            RecordBackup(status, PathInFolder(folderPath_, name_));
    }
    folder_ = UniqueFd();
    if (entry_)
        ForgetRecordEntry(std::exchange(entry_, 0));
}

void LinkedBackup::Remove() {
    if (!folder_.Valid())
        return;
    // Only our own link goes: a name someone has put another file under since stays.
    struct stat now {};
    if (::fstatat(folder_.Get(), name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == device_ &&
        now.st_ino == inode_)
        ::unlinkat(folder_.Get(), name_.c_str(), 0);
    folder_ = UniqueFd();
    if (entry_)
        ForgetRecordEntry(std::exchange(entry_, 0));
}

LinkOutcome LinkFileNoOverwrite(int fd, int folderFd, const std::string& folderPath, const std::string& name,
                                BackupLinkTarget& to, LinkedBackup& made) {
    struct stat held {};
    struct stat fileFolder {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || ::fstat(folderFd, &fileFolder) != 0)
        return LinkOutcome::CannotLink;
    if (!to.Folder.Valid() || to.Name.empty() || to.FolderStatus.st_dev != held.st_dev)
        return LinkOutcome::CannotLink;
    const std::uint64_t entry =
        RecordBackupLink({to.FolderPath, to.FolderStatus.st_dev, to.FolderStatus.st_ino, to.Name},
                         {folderPath, fileFolder.st_dev, fileFolder.st_ino, name}, held);
    if (entry == 0)
        return LinkOutcome::CannotLink;
    // The held file: linking by path could link whatever was put there since.
    if (LinkHeldFile(fd, to.Folder.Get(), to.Name.c_str())) {
        made = LinkedBackup(std::move(to.Folder), to.FolderPath, to.Name, held.st_dev, held.st_ino, entry);
        return LinkOutcome::Linked;
    }
    const int error = errno;
    ForgetRecordEntry(entry);
    // Any other refusal (no hard links, links to others' files refused, no /proc) leaves the copy to
    // try, and to give the verdict.
    return error == EEXIST ? LinkOutcome::Failed : LinkOutcome::CannotLink;
}
