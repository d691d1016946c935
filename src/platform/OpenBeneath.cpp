#include "OpenBeneath.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sstream>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

UniqueFd WalkWithoutLinks(int rootFd, const std::string& relative) {
    UniqueFd current(::openat(rootFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::stringstream split(relative);
    for (std::string part; current.Valid() && std::getline(split, part, '/');) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            errno = EXDEV;
            return UniqueFd();
        }
        current = UniqueFd(::openat(current.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return current;
}

} // namespace

UniqueFd OpenFolderBeneath(int rootFd, const std::string& relative) {
    if (!relative.empty() && relative.front() == '/') {
        errno = EXDEV;
        return UniqueFd();
    }
#ifdef SYS_openat2
    struct open_how how {};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const std::string path = relative.empty() ? "." : relative;
    const long fd = ::syscall(SYS_openat2, rootFd, path.c_str(), &how, sizeof how);
    if (fd >= 0)
        return UniqueFd(static_cast<int>(fd));
    // An older kernel, or a sandbox that forbids the call: the walk does the same, one step at a time.
    if (errno != ENOSYS && errno != EPERM && errno != E2BIG && errno != EINVAL)
        return UniqueFd();
#endif
    return WalkWithoutLinks(rootFd, relative);
}
