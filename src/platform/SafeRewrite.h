#pragma once

#include "FileAttributes.h"

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

class RewriteWatcher;

// Every path is a byte string in the code page, converted to the UTF-8 names on disk in this layer.

struct RewriteOptions {
    // Set on the new file (its access time stays the old file's); otherwise it gets the time of the write.
    std::optional<std::time_t> ModificationTime;
    // Mode (as SetFileAttributes makes it) and Archive applied to the new file before it replaces the
    // old one; otherwise the old file's are kept.
    std::optional<FileAttributes> Attributes;
    // Told before the old file is replaced (RewriteWatcher.h); may refuse the rewrite.
    RewriteWatcher* Watcher = nullptr;
};

// Replaces a regular file's contents by the safe protocol: a new file ".<name>.sorvane-XXXXXX" in the
// same folder, recorded before it is named (RewriteRecord.h), every write checked; the old file's owner (where permitted; where not, setuid and setgid
// bits are dropped), extended attributes (user, security, ACL) and exact mode applied; flushed, closed,
// then renamed over the old file, and the folder flushed. A failed flush is never retried nor followed by
// the rename. A link to a file rewrites the file it points to, in that file's folder; the link stays.
// A file with several hard links is written in place, guarded by copies of its old and new contents and
// a journal in the record (InPlaceRewrite.h), so that all its names keep showing the same file; sparse
// files keep their holes, and the inode flags a user may set go to the new file.
// Just before the rename or the write in place the file must still be as it was when planned (device,
// inode, size, modification and change times); otherwise it is left, false with errno ESTALE.
// On false the old file is byte for byte as it was and no temporary file remains; the one exception is
// a failed flush of the folder after the rename, which reports a failing disk when the new contents are
// already in place.
bool RewriteFileSafely(const std::string& path, std::string_view contents, const RewriteOptions& options);

// Writes a whole new file (or replaces an existing one, as RewriteFileSafely) by the same protocol; used
// for definition files and settings. A new file gets the usual permissions (0666 less the umask, or the
// folder's default ACL). The folder must exist.
bool WriteFileReplacing(const std::string& path, std::string_view contents);
