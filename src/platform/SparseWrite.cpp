#include "SparseWrite.h"

#include "FileDescriptor.h"

#include <algorithm>
#include <unistd.h>

namespace {

constexpr std::size_t kBlock = 4096;

bool AllZero(std::string_view block) {
    return std::all_of(block.begin(), block.end(), [](char c) { return c == 0; });
}

} // namespace

bool IsSparse(const struct stat& status) {
    return status.st_size > 0 && static_cast<off_t>(status.st_blocks) * 512 < status.st_size;
}

bool WriteKeepingHoles(int fd, std::string_view data) {
    std::size_t offset = 0;
    while (offset < data.size()) {
        // A run of data blocks is written in one call; a run of zero blocks is skipped.
        std::size_t end = offset;
        while (end < data.size() && !AllZero(data.substr(end, kBlock)))
            end += kBlock;
        end = std::min(end, data.size());
        if (end > offset && !WriteAllAt(fd, data.substr(offset, end - offset), static_cast<off_t>(offset)))
            return false;
        offset = end;
        while (offset < data.size() && AllZero(data.substr(offset, kBlock)))
            offset += kBlock;
    }
    return ::ftruncate(fd, static_cast<off_t>(data.size())) == 0;
}
