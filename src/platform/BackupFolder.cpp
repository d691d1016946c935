/*
 * Makes, opens and checks backup folders relative to an open parent descriptor. OpenBackupFolder
 * and HoldFolder each fill a BackupFolder with a descriptor, its fstat result and a path;
 * StillNamesFolder later compares what the name leads to with that stored device and inode.
 */
#include "BackupFolder.h"

#include "BackupMarks.h"
#include "NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool FolderEntryExists(int folderFd, const std::string& name) {
    struct stat status {};
    return ::fstatat(folderFd, name.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode);
}

bool FileEntryExists(int folderFd, const std::string& name) {
    struct stat status {};
    if (::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // A link to a folder passes the lstat above, but FolderEntryExists follows it, so it counts as
    // a folder here.
    return !FolderEntryExists(folderFd, name);
}

std::optional<BackupFolder> OpenBackupFolder(int folderFd, const std::string& folderPath,
                                             const std::string& name) {
    // O_NOFOLLOW guards only the last part of a path, so a name such as "a/b" could still pass
    // through a link at "a".
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return std::nullopt;
    const bool made = ::mkdirat(folderFd, name.c_str(), 0777) == 0;
    // EEXIST goes on to openat, which refuses a file or a link.
    if (!made && errno != EEXIST)
        return std::nullopt;
    BackupFolder folder;
    folder.Fd = UniqueFd(::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Fd.Valid() || ::fstat(folder.Fd.Get(), &folder.Status) != 0)
        return std::nullopt;
    folder.Path = PathInFolder(folderPath, name);
    if (made && !SetBackupMark(folder.Fd.Get()))
        RecordBackup(folder.Status, folder.Path);
    return folder;
}

std::optional<BackupFolder> HoldFolder(int folderFd, const std::string& folderPath) {
    BackupFolder folder;
    // The duplicate has its own lifetime: closing it leaves the caller's descriptor open.
    folder.Fd = UniqueFd(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    if (!folder.Fd.Valid() || ::fstat(folder.Fd.Get(), &folder.Status) != 0)
        return std::nullopt;
    folder.Path = folderPath;
    return folder;
}

bool StillNamesFolder(int folderFd, const std::string& name, const BackupFolder& folder) {
    struct stat now {};
    return ::fstatat(folderFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(now.st_mode) &&
           now.st_dev == folder.Status.st_dev && now.st_ino == folder.Status.st_ino;
}
