#pragma once

#include "FileAttributes.h"
#include "FileDescriptor.h"
#include "LinkedBackup.h"
#include "ReadWholeFile.h"
#include "SafeRewrite.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// A file of a run, reached beneath the listed folder it was found under and held from its read to its
// rewrite: the folder it lies in (where the rewrite works), its name there, the open file with an
// advisory lock that a second copy of the program waits for, and what it was when it was read.
struct OpenedFile {
    UniqueFd Folder;
    std::string FolderPath; // on disk
    std::string Name;       // on disk
    // How the run reached it (code page): the listed folder it was found under and its path there, so
    // that an undo reaches it by the same rule.
    std::string ListedFolder;
    std::string RunPath;
    UniqueFd File;
    struct stat AtRead {}; // from the open file, after the read
    // A backup made as a link to the file: kept once the file is replaced, removed otherwise.
    LinkedBackup Backup;
};

enum class OpenOutcome {
    Opened,
    Failed,
    // A link to a file that lies outside every listed folder and belongs to someone else: who made it
    // could have pointed it anywhere.
    LinkLeadsOutside,
    // Another copy of the program holds the file longer than it is waited for.
    Busy,
};

// Opens `path` (code page), found under the listed folder `under`, one component after the other from
// there without following a link to a folder (so a folder swapped for a link is never entered). A link
// as the last component is followed when it belongs to the user running the program or its target lies
// beneath one of `listed`; its target is then what is opened. Waits up to `lockWaitMs` for the lock.
OpenOutcome OpenFileBeneath(const std::string& under, const std::string& path,
                            const std::vector<std::string>& listed, OpenedFile& file, int lockWaitMs = 5000);

// Reads the opened file whole, as ReadWholeFile does, and notes what it was when read.
ReadResult ReadOpenedFile(OpenedFile& file, std::string& contents, std::uint64_t maxBytes = UINT64_MAX);

// Whether the file under its name is still the one that was read: the same device and inode, size,
// modification and change times to the nanosecond.
bool StillAsRead(const OpenedFile& file);

// After the program itself changed only the file's metadata since the read (a hard link to it made for a
// backup, say, which changes its change time and link count), what the file was when read is taken to be
// what it is now, provided its contents cannot have changed: the same device, inode, size and
// modification time. False (and nothing taken) otherwise.
bool AcceptOwnMetadataChange(OpenedFile& file);

// The attributes of the opened file (not of whatever its path leads to now).
FileAttributes AttributesOf(const OpenedFile& file);

enum class RewriteOutcome {
    Done,
    Failed,
    // The file is no longer as it was read (someone saved or appended to it): left as it now is.
    ChangedMeanwhile,
};

// Replaces the opened file's contents by the safe protocol (see RewriteFileSafely), in the folder it was
// found in, after checking just before the rename or the write in place that it is still as read.
RewriteOutcome RewriteOpenedFile(const OpenedFile& file, std::string_view contents,
                                 const RewriteOptions& options);
