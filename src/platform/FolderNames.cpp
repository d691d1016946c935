/*
 * Collects the matching names of an open folder through a second descriptor, so that the caller's
 * read position does not move.
 */
#include "FolderNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

std::vector<std::string> NamesInFolder(int folderFd, std::string_view prefix) {
    std::vector<std::string> names;
    // A descriptor of its own, read from the start: the listing closes it.
    const int own = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return names;
    DIR* listing = ::fdopendir(own);
    // Until fdopendir succeeds the descriptor is still ours to close; after that closedir closes
    // it.
    if (listing == nullptr) {
        ::close(own);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != ".." && name.starts_with(prefix))
            names.emplace_back(name);
    }
    ::closedir(listing);
    return names;
}
