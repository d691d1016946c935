#include "SparseWrite.h"

#include "FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBlock = 4096;

bool AllZero(std::string_view block) {
    return std::all_of(block.begin(), block.end(), [](char c) { return c == 0; });
}

// Writes the runs of data blocks in one call each; `zeros` is given each run of aligned zero blocks.
template <typename Zeros> bool WriteRuns(int fd, std::string_view data, Zeros zeros) {
    std::size_t offset = 0;
    while (offset < data.size()) {
        std::size_t end = offset;
        while (end < data.size() && !AllZero(data.substr(end, kBlock)))
            end += kBlock;
        end = std::min(end, data.size());
        if (end > offset && !WriteAllAt(fd, data.substr(offset, end - offset), static_cast<off_t>(offset)))
            return false;
        offset = end;
        while (end < data.size() && AllZero(data.substr(end, kBlock)))
            end += kBlock;
        end = std::min(end, data.size());
        if (end > offset && !zeros(offset, end))
            return false;
        offset = end;
    }
    return ::ftruncate(fd, static_cast<off_t>(data.size())) == 0;
}

} // namespace

bool IsSparse(const struct stat& status) {
    return status.st_size > 0 && static_cast<off_t>(status.st_blocks) * 512 < status.st_size;
}

bool WriteKeepingHoles(int fd, std::string_view data) {
    // A new file reads as zeros wherever nothing was written.
    return WriteRuns(fd, data, [](std::size_t, std::size_t) { return true; });
}

bool WriteInPlaceKeepingHoles(int fd, std::string_view data) {
    return WriteRuns(fd, data, [fd, data](std::size_t from, std::size_t to) {
        const auto offset = static_cast<off_t>(from), length = static_cast<off_t>(to - from);
        if (::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length) == 0)
            return true;
        // A file system that cannot punch holes gets the zeros written.
        return (errno == EOPNOTSUPP || errno == ENOSYS) &&
               WriteAllAt(fd, data.substr(from, to - from), offset);
    });
}
