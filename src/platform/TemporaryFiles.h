#pragma once

#include "FileDescriptor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

// The files a rewrite or a copy makes beside the file it works on, ".<name>.sorvane-XXXXXX" (a long name
// shortened): new contents not yet in place, a copy not yet complete, the old and new contents that guard
// a write in place. The name only helps a user who sees one; what makes it ours is its entry in the
// record (RewriteRecord.h), made before the file has a name. Names on disk.

struct TemporaryFile {
    UniqueFd Fd;
    std::string Name;
    struct stat Status {};
    std::uint64_t Entry = 0; // in the record
};

// Creates a new, empty file beside `forName` in the folder open as folderFd (at folderPath, on disk),
// with the given permission bits (the umask applies), recorded before it is given its name.
std::optional<TemporaryFile> CreateTemporaryFile(int folderFd, const std::string& folderPath,
                                                 std::string_view forName, mode_t mode);

// Removes the temporary file and its entry; errno is kept.
void RemoveTemporaryFile(int folderFd, TemporaryFile& file);
// The temporary file was renamed away: its entry has nothing more to do.
void TemporaryFileRenamed(TemporaryFile& file);

// Gives a finished temporary file its name, failing (EEXIST) when that name is taken meanwhile.
bool RenameWithoutReplacing(int folderFd, const std::string& from, const std::string& to);
