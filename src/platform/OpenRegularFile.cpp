#include "OpenRegularFile.h"

#include <cerrno>
#include <fcntl.h>

UniqueFd OpenRegularFileForReading(const std::string& nativePath, struct stat& status) {
    struct stat before {};
    if (::stat(nativePath.c_str(), &before) != 0)
        return UniqueFd();
    if (!S_ISREG(before.st_mode)) {
        errno = EINVAL;
        return UniqueFd();
    }
    // Non-blocking, in case the entry was swapped for a FIFO after the check. Reading leaves the access
    // time as it was where the system allows it (the owner, root): a preview or a backup copy only looks.
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    UniqueFd fd(::open(nativePath.c_str(), flags | O_NOATIME));
    if (!fd.Valid() && errno == EPERM)
        fd = UniqueFd(::open(nativePath.c_str(), flags));
    if (!fd.Valid())
        return UniqueFd();
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return UniqueFd();
    }
    const int now = ::fcntl(fd.Get(), F_GETFL);
    if (now >= 0)
        ::fcntl(fd.Get(), F_SETFL, now & ~O_NONBLOCK);
    return fd;
}
