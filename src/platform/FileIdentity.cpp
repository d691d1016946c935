/*
 * Turns a stat result into an identity that can be compared, from a status the caller already has
 * or from one taken afresh for a path.
 */
#include "FileIdentity.h"

#include "NativePath.h"

#include <sys/stat.h>

namespace {

std::int64_t Nanoseconds(const struct timespec& time) {
    // Widened to 64 bits before multiplying; 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

FileIdentity IdentityOf(const struct stat& status) {
    FileIdentity identity;
    identity.Device = static_cast<std::uint64_t>(status.st_dev);
    identity.Inode = static_cast<std::uint64_t>(status.st_ino);
    identity.Size = static_cast<std::uint64_t>(status.st_size);
    identity.ModifiedNs = Nanoseconds(status.st_mtim);
    identity.ChangedNs = Nanoseconds(status.st_ctim);
    return identity;
}

std::optional<FileIdentity> CurrentIdentity(const std::string& path) {
    struct stat status {};
    if (::stat(NativePath(path).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return IdentityOf(status);
}
