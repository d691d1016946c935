#include "FileIdentity.h"

#include "FileDescriptor.h"
#include "NativePath.h"
#include "OpenRegularFile.h"

#include <cerrno>
#include <new>
#include <stdexcept>
#include <unistd.h>

namespace {

std::int64_t Nanoseconds(const struct timespec& time) {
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

ReadResult ReadWholeFileAsIs(const std::string& path, std::string& contents, std::uint64_t maxBytes,
                             FileIdentity& identity) {
    struct stat status {};
    UniqueFd fd = OpenRegularFileForReading(NativePath(path), status);
    if (!fd.Valid())
        return ReadResult::Failed;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > maxBytes || size > contents.max_size())
        return ReadResult::TooLarge;
    try {
        std::string buffer(static_cast<std::size_t>(size), '\0');
        std::size_t got = 0;
        while (got < buffer.size()) {
            const ssize_t read = ::read(fd.Get(), buffer.data() + got, buffer.size() - got);
            if (read < 0) {
                if (errno == EINTR)
                    continue;
                return ReadResult::Failed;
            }
            if (read == 0)
                break;
            got += static_cast<std::size_t>(read);
        }
        struct stat after {};
        // Written to while it was read: what was read is no state the file ever had as a whole.
        if (got != size || ::fstat(fd.Get(), &after) != 0 || IdentityOf(after) != IdentityOf(status))
            return ReadResult::Failed;
        identity = IdentityOf(status);
        contents = std::move(buffer);
        return ReadResult::Ok;
    } catch (const std::bad_alloc&) {
        return ReadResult::TooLarge;
    } catch (const std::length_error&) {
        return ReadResult::TooLarge;
    }
}
