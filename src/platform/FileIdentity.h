#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>

// What tells one state of a file from another without reading it: device, inode, size and the
// modification and change times to the nanosecond. A file with the same identity as before holds what it
// held, as far as the system can tell; any write through any name changes the change time.
struct FileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::uint64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::int64_t ChangedNs = 0;

    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& status);

// The identity of the regular file a path leads to now (links followed); nothing when there is none.
std::optional<FileIdentity> CurrentIdentity(const std::string& path);
