/*
 * Opens a file below a given folder, locks it and keeps the status it had then as the baseline for
 * later checks. OpenFileBeneath finds the parent folder and name with PlaceBeneath, lets
 * LinkTarget move that place when the name is a link, then opens and locks the file there. From
 * then on the held folder and the name in it stand for the file, not its path. StillAsRead
 * compares the name with the baseline, and AcceptOwnMetadataChange must renew it after a metadata
 * change of our own, or StillAsRead would report a change.
 */
#include "OpenedFile.h"

#include "ExtendedAttributes.h"
#include "NativePath.h"
#include "OpenBeneath.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The part of `path` below `folder`, when it lies there component-wise; nothing otherwise.
std::optional<std::string> Below(const std::string& folder, const std::string& path) {
    const std::string root = WithoutTrailingSlashes(folder);
    // The closing slash makes the match component-wise: "/data" holds "/data/x" but not
    // "/database/x". The folder itself does not count as below.
    const std::string prefix = root == "/" ? root : root + "/";
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    return path.substr(prefix.size());
}

// The path with all links resolved, or empty when realpath fails, for instance because a part does
// not exist. realpath allocates the result, hence the free.
std::string Canonical(const std::string& native) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(native.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// The file `name` in the folder, itself (never through a link), as a regular file open for reading.
UniqueFd OpenRegularIn(int folderFd, const std::string& name) {
    // Reading leaves the access time as it was where the system allows it (the owner, root): a preview
    // only looks.
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    UniqueFd fd(::openat(folderFd, name.c_str(), flags | O_NOATIME));
    if (!fd.Valid() && errno == EPERM)
        fd = UniqueFd(::openat(folderFd, name.c_str(), flags));
    struct stat status {};
    // O_NONBLOCK kept the open from waiting on a FIFO; once the file is known to be regular the
    // flag is taken off again.
    if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return UniqueFd();
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// A file named by its held parent folder and last part, so that renaming a folder on the way
// cannot redirect later calls. FolderPath is the same folder as text.
struct Place {
    UniqueFd Folder;
    std::string FolderPath;
    std::string Name;
};

std::optional<Place> PlaceBeneath(const std::string& root, const std::string& relative) {
    // Links in the root's own path are followed; the refusal of links starts below it.
    UniqueFd rootFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd.Valid())
        return std::nullopt;
    // "a/b/c.txt" gives the folder "a/b" and the name "c.txt"; a bare name lies in the root
    // itself, which is opened anew as ".".
    const std::string folder = relative.find('/') == std::string::npos ? "." : FolderOfPath(relative);
    UniqueFd folderFd = folder == "."
                            ? UniqueFd(::openat(rootFd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
                            : OpenBeneath(rootFd.Get(), folder, O_RDONLY | O_DIRECTORY);
    Place place{std::move(folderFd), folder == "." ? root : WithoutTrailingSlashes(root) + "/" + folder,
                std::string(LastPathPart(relative))};
    if (!place.Folder.Valid() || place.Name.empty() || place.Name == "." || place.Name == "..")
        return std::nullopt;
    return place;
}

// Where a link to a file may lead: beneath a listed folder (reached from there without links), or, for
// a link of the user's own, wherever it points.
std::optional<Place> LinkTarget(int folderFd, const std::string& linkPath, const std::string& name,
                                const std::vector<std::string>& listed, OpenOutcome& refusal) {
    // The link itself is looked at, not its target, because its owner decides further down.
    struct stat link {};
    if (::fstatat(folderFd, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    const std::string target = Canonical(linkPath);
    if (target.empty())
        return std::nullopt;
    for (const std::string& folder : listed) {
        const std::string nativeFolder = NativePath(folder);
        const std::string canonical = Canonical(nativeFolder);
        if (canonical.empty())
            continue;
        // The first listed folder that holds the target decides, even when opening there fails.
        // The target is already free of links, so one met on this walk was put there since and is
        // refused.
        if (const auto relative = Below(canonical, target))
            return PlaceBeneath(canonical, *relative);
    }
    // Only this case changes `refusal`; the other failures leave the caller's value.
    if (link.st_uid != ::geteuid()) {
        refusal = OpenOutcome::LinkLeadsOutside;
        return std::nullopt;
    }
    Place place{UniqueFd(::open(FolderOfPath(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                FolderOfPath(target), std::string(LastPathPart(target))};
    if (!place.Folder.Valid())
        return std::nullopt;
    return place;
}

// Polls, since flock has no timeout. The lock is tried before the clock is looked at, so a wait of
// 0 still gets one try, and a wait of 12 ms gets tries at about 0, 5, 10 and 15 ms.
bool LockWithin(int fd, int waitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

OpenOutcome OpenFileBeneath(const std::string& under, const std::string& path,
                            const std::vector<std::string>& listed, OpenedFile& file, int lockWaitMs) {
    // Emptied first, so that no failure leaves the caller with an earlier file.
    file = OpenedFile();
    const std::string root = WithoutTrailingSlashes(NativePath(under));
    const std::string native = NativePath(path);
    const auto relative = Below(root, native);
    if (!relative)
        return OpenOutcome::Failed;
    auto place = PlaceBeneath(root, *relative);
    if (!place)
        return OpenOutcome::Failed;

    struct stat entry {};
    if (::fstatat(place->Folder.Get(), place->Name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return OpenOutcome::Failed;
    // For a link the place becomes that of its final target, so the open below, which refuses
    // links, meets the file itself.
    if (S_ISLNK(entry.st_mode)) {
        OpenOutcome refusal = OpenOutcome::Failed;
        place = LinkTarget(place->Folder.Get(), place->FolderPath + "/" + place->Name, place->Name, listed,
                           refusal);
        if (!place)
            return refusal;
    }

    // The lock is taken on the file that is open; when a rewrite by another copy replaced the name
    // meanwhile, the file now under the name is opened and locked instead.
    for (int attempt = 0; attempt < 20; ++attempt) {
        UniqueFd fd = OpenRegularIn(place->Folder.Get(), place->Name);
        if (!fd.Valid())
            return OpenOutcome::Failed;
        // The wait applies to each attempt, not to the whole call.
        if (!LockWithin(fd.Get(), lockWaitMs))
            return OpenOutcome::Busy;
        struct stat opened {
        }, named{};
        if (::fstat(fd.Get(), &opened) != 0)
            return OpenOutcome::Failed;
        // Device and inode together tell whether the name still leads to the locked file. If not,
        // `fd` closes at the end of this round, which gives the lock up before the next try.
        if (::fstatat(place->Folder.Get(), place->Name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            // The folder is moved out only on success, because a further round would need it.
            file.Folder = std::move(place->Folder);
            file.FolderPath = place->FolderPath;
            file.Name = place->Name;
            file.ListedFolder = under;
            file.RunPath = path;
            file.File = std::move(fd);
            // This status was taken under the lock, after any wait for another holder.
            file.AtRead = opened;
            return OpenOutcome::Opened;
        }
    }
    return OpenOutcome::Busy;
}

// Looks the name up again, so a file replaced by a rename fails on its inode. The change time also
// shows edits after which the modification time was set back, and changes of mode or owner.
bool StillAsRead(const OpenedFile& file) {
    struct stat now {};
    if (!file.Folder.Valid() ||
        ::fstatat(file.Folder.Get(), file.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    const struct stat& read = file.AtRead;
    return now.st_dev == read.st_dev && now.st_ino == read.st_ino && now.st_size == read.st_size &&
           now.st_mtim.tv_sec == read.st_mtim.tv_sec && now.st_mtim.tv_nsec == read.st_mtim.tv_nsec &&
           now.st_ctim.tv_sec == read.st_ctim.tv_sec && now.st_ctim.tv_nsec == read.st_ctim.tv_nsec;
}

// Takes over the new change time after a step of our own, such as adding a link, which moves that
// time but not the contents. A different size or modification time means the contents may have
// changed: the baseline then stays and the answer is false.
bool AcceptOwnMetadataChange(OpenedFile& file) {
    struct stat now {};
    const struct stat& read = file.AtRead;
    if (!file.File.Valid() || ::fstat(file.File.Get(), &now) != 0 || now.st_dev != read.st_dev ||
        now.st_ino != read.st_ino || now.st_size != read.st_size ||
        now.st_mtim.tv_sec != read.st_mtim.tv_sec || now.st_mtim.tv_nsec != read.st_mtim.tv_nsec)
        return false;
    // The link count stays as read: a link of our own must not turn the rewrite into a write in place.
    file.AtRead.st_ctim = now.st_ctim;
    return true;
}

FileAttributes AttributesOf(const OpenedFile& file) {
    FileAttributes attributes;
    const struct stat& status = file.AtRead;
    // The owner's write bit alone decides: mode 0464 counts as read-only although the group may
    // write.
    attributes.ReadOnly = (status.st_mode & S_IWUSR) == 0;
    attributes.Hidden = !file.Name.empty() && file.Name.front() == '.';
    // Drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes 0644.
    attributes.Mode = status.st_mode & 07777;
    // When the attributes cannot be read, Archive keeps its default.
    if (const auto all = ReadExtendedAttributes(file.File.Get()))
        attributes.Archive = std::any_of(all->begin(), all->end(), [](const ExtendedAttribute& attribute) {
            return attribute.Name == kArchiveAttributeName;
        });
    return attributes;
}
