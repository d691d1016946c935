#include "FileSystem.h"

#include "DosDateTime.h"
#include "FileDescriptor.h"
#include "NativePath.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};


// Lists the folder; entries that the file system says are plain files and that `wanted` refuses are
// left out before they are looked at, which spares a status call for every file a mask does not take.
bool ListEntries(const std::string& folder, std::vector<DirectoryEntry>& entries,
                 const std::vector<std::string>* masks) {
    auto wanted = [masks](std::string_view name) {
        for (const std::string& mask : *masks)
            if (MatchesMask(name, mask))
                return true;
        return false;
    };
    entries.clear();
    // Listing leaves the folder's access time as it was where the system allows it (own folder, root):
    // looking at a tree, as a preview does, changes nothing in it.
    const std::string native = NativePath(folder);
    UniqueFd folderFd(::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOATIME));
    if (!folderFd.Valid() && errno == EPERM)
        folderFd = UniqueFd(::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.Valid())
        return false;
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
        std::string name;
        if (masks) {
            name = NameFromDisk(diskName);
            if (item->d_type == DT_REG && !wanted(name))
                continue;
        }
        struct stat status {};
        if (::fstatat(fd, item->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        DirectoryEntry entry;
        if (S_ISLNK(status.st_mode)) {
            // A link to a file is that file, with its time and identity; a link to a folder is never
            // walked into (a loop or a link to a parent would never end), and a dangling link is nothing.
            struct stat target {};
            if (::fstatat(fd, item->d_name, &target, 0) == 0 && S_ISREG(target.st_mode))
                status = target;
            else
                entry.System = true;
        } else if (S_ISDIR(status.st_mode)) {
            entry.Folder = true;
        } else if (!S_ISREG(status.st_mode)) {
            entry.System = true;
        }
        entry.Name = masks ? std::move(name) : NameFromDisk(diskName);
        entry.NameLeadsBack = NameLeadsBack(diskName);
        entry.Hidden = diskName.front() == '.';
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
    return ListEntries(folder, entries, nullptr);
}

bool ListFolderForMasks(const std::string& folder, const std::vector<std::string>& masks,
                        std::vector<DirectoryEntry>& entries) {
    return ListEntries(folder, entries, &masks);
}
