/*
 * Clears a folder of what interrupted work left behind: it lists the names, removes leftover
 * temporary files and hands journals to RestoreFromJournal. Each step goes through one open folder
 * descriptor, so it keeps to the same folder even if the path is renamed meanwhile.
 */
#include "FileSystem.h"

#include "FileDescriptor.h"
#include "InPlaceRewrite.h"
#include "NativePath.h"
#include "TemporaryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> NamesIn(int folderFd) {
    std::vector<std::string> names;
    // closedir also closes the descriptor that fdopendir took over, so it gets a duplicate and the
    // caller's stays open.
    const int listingFd = ::dup(folderFd);
    if (listingFd < 0)
        return names;
    DIR* dir = ::fdopendir(listingFd);
    if (!dir) {
        ::close(listingFd);
        return names;
    }
    while (const dirent* item = ::readdir(dir))
        names.emplace_back(item->d_name);
    ::closedir(dir);
    return names;
}

// A leftover is removed only when it is a regular file that no rewrite holds open.
void RemoveLeftover(int folderFd, const std::string& name) {
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a FIFO from blocking the open
    // before its type is checked.
    UniqueFd fd(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return;
    ::unlinkat(folderFd, name.c_str(), 0);
}

} // namespace

void RemoveStaleTemporaryFiles(const std::string& folder) {
    UniqueFd folderFd(::open(NativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.Valid())
        return;
    // The names are collected before the loop, so removals cannot disturb a directory listing in
    // progress.
    for (const std::string& name : NamesIn(folderFd.Get())) {
        if (IsTemporaryFileName(name))
            RemoveLeftover(folderFd.Get(), name);
        else if (const auto journal = ParseJournalName(name))
            RestoreFromJournal(folderFd.Get(), name, *journal);
    }
}
