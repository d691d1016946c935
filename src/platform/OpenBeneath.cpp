/*
 * Opens a path below a held folder, first with one openat2 call that lets the kernel refuse links
 * and escapes, then, where that call cannot serve, by walking the parts with openat under the same
 * refusals.
 */
#include "OpenBeneath.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

UniqueFd OpenPartByPart(int rootFd, std::string_view relative, int flags) {
    UniqueFd current;
    int at = rootFd;
    while (!relative.empty()) {
        const std::size_t slash = relative.find('/');
        const std::string part(relative.substr(0, slash));
        relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
        while (!relative.empty() && relative.front() == '/')
            relative.remove_prefix(1);
        // ".." could climb out of the root; EXDEV is also what openat2 reports for an escape.
        if (part.empty() || part == "." || part == "..") {
            errno = EXDEV;
            return UniqueFd();
        }
        // The caller's flags are for the last part alone; those before it must be folders.
        const int partFlags = relative.empty() ? flags : O_RDONLY | O_DIRECTORY;
        UniqueFd next(::openat(at, part.c_str(), partFlags | O_NOFOLLOW | O_CLOEXEC));
        if (!next.Valid())
            return UniqueFd();
        current = std::move(next);
        at = current.Get();
    }
    // An empty path opened nothing, so errno is set here.
    if (!current.Valid())
        errno = ENOENT;
    return current;
}

} // namespace

UniqueFd OpenBeneath(int rootFd, std::string_view relative, int flags) {
    while (!relative.empty() && relative.front() == '/')
        relative.remove_prefix(1);
    while (!relative.empty() && relative.back() == '/')
        relative.remove_suffix(1);
    // Below PATH_MAX there is still room for the closing null.
    if (relative.size() < PATH_MAX) {
        open_how how{};
        how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
        const std::string path(relative);
        const long fd = ::syscall(SYS_openat2, rootFd, path.c_str(), &how, sizeof how);
        if (fd >= 0)
            return UniqueFd(static_cast<int>(fd));
        // Any other error is the kernel's verdict on the path, such as ELOOP for a link, and is
        // final.
        if (errno != ENOSYS && errno != EPERM && errno != ENAMETOOLONG)
            return UniqueFd();
    }
    return OpenPartByPart(rootFd, relative, flags);
}
