#include "FileSystem.h"

#include "BackupMarks.h"
#include "DosDateTime.h"
#include "FileDescriptor.h"
#include "NativePath.h"
#include "OpenBeneath.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The absolute path of the file that the open descriptor stands for, as the system names it.
std::string PathOfDescriptor(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return {};
    target.resize(static_cast<std::size_t>(length));
    return target;
}

// Lists the folder; entries that the file system says are plain files and that no mask takes are left
// out before they are looked at, which spares a status call for every file a mask does not take.
bool ListEntries(const std::string& root, const std::string& relative, std::vector<DirectoryEntry>& entries,
                 const std::vector<std::string>* masks) {
    auto wanted = [masks](std::string_view name) {
        for (const std::string& mask : *masks)
            if (MatchesMask(name, mask))
                return true;
        return false;
    };
    entries.clear();
    const std::string nativeRoot = NativePath(root);
    UniqueFd rootFd(::open(nativeRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd.Valid())
        return false;
    const std::string nativeRelative = NativePath(relative);
    UniqueFd folderFd = nativeRelative.empty() ? std::move(rootFd) : OpenBeneath(rootFd.Get(), nativeRelative, O_RDONLY | O_DIRECTORY);
    if (!folderFd.Valid())
        return false;
    // Listing leaves the folder's access time as it was where the system allows it (own folder, root):
    // looking at a tree, as a preview does, changes nothing in it.
    if (const int flags = ::fcntl(folderFd.Get(), F_GETFL); flags >= 0)
        ::fcntl(folderFd.Get(), F_SETFL, flags | O_NOATIME);
    // The folder's own path, through which the names in it are asked for their marks.
    std::string nativeFolder = nativeRoot;
    if (nativeFolder.back() != '/')
        nativeFolder += '/';
    nativeFolder += nativeRelative;
    if (nativeFolder.back() != '/')
        nativeFolder += '/';

    const int fd = folderFd.Get();
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(folderFd.Release()));
    if (!dir) {
        ::close(fd);
        return false;
    }

    std::vector<std::pair<std::string, DirectoryEntry>> found;
    errno = 0;
    while (const dirent* item = ::readdir(dir.get())) {
        const std::string_view diskName = item->d_name;
        if (diskName == "." || diskName == "..")
            continue;
        std::string name = NameFromDisk(diskName);
        if (masks && item->d_type == DT_REG && !wanted(name))
            continue;
        struct stat status {};
        if (::fstatat(fd, item->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        DirectoryEntry entry;
        entry.Hidden = diskName.front() == '.';
        if (S_ISLNK(status.st_mode)) {
            // A link to a file is that file, with its time and identity; a link to a folder is never
            // walked into (a loop or a link to a parent would never end), and a dangling link is nothing.
            struct stat target {};
            if (::fstatat(fd, item->d_name, &target, 0) == 0 && S_ISREG(target.st_mode)) {
                entry.Link = true;
                entry.LinkOwner = status.st_uid;
                // Where the link leads counts only for a link of someone else's.
                if (status.st_uid != ::geteuid()) {
                    UniqueFd reached(::openat(fd, item->d_name, O_PATH | O_CLOEXEC));
                    if (reached.Valid())
                        entry.LinkTarget = NameFromDisk(PathOfDescriptor(reached.Get()));
                }
                status = target;
            } else {
                entry.System = true;
            }
        } else if (S_ISDIR(status.st_mode)) {
            entry.Folder = true;
        } else if (!S_ISREG(status.st_mode)) {
            entry.System = true;
        }
        if (!entry.System && !entry.Link && !(entry.Hidden && entry.Folder))
            entry.BackupMark = CarriesBackupMark(nativeFolder + item->d_name, status);
        entry.Name = std::move(name);
        entry.ModificationTime = status.st_mtim.tv_sec;
        entry.DosDateTime = DosDateTimeFromTimeClamped(status.st_mtim.tv_sec);
        entry.Device = static_cast<std::uint64_t>(status.st_dev);
        entry.Inode = static_cast<std::uint64_t>(status.st_ino);
        found.emplace_back(std::string(diskName), std::move(entry));
        errno = 0;
    }
    if (errno != 0)
        return false; // a listing cut short by an error would silently leave files out
    // Listed in the order of the names on disk, so that a walk is the same every time.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    entries.reserve(found.size());
    for (auto& [diskName, entry] : found)
        entries.push_back(std::move(entry));
    return true;
}

} // namespace

bool ListFolder(const std::string& folder, std::vector<DirectoryEntry>& entries) {
    return ListEntries(folder, {}, entries, nullptr);
}

bool ListFolderForMasks(const std::string& folder, const std::vector<std::string>& masks,
                        std::vector<DirectoryEntry>& entries) {
    return ListEntries(folder, {}, entries, &masks);
}

bool ListFolderBeneath(const std::string& root, const std::string& relative, const std::vector<std::string>& masks,
                       std::vector<DirectoryEntry>& entries) {
    return ListEntries(root, relative, entries, &masks);
}

bool FitsSystemPathLimit(const std::string& path) {
    return NativePath(path).size() < PATH_MAX;
}
