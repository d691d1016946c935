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
    // Non-blocking, in case the entry was swapped for a FIFO after the check.
    UniqueFd fd(::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid())
        return UniqueFd();
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return UniqueFd();
    }
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}
