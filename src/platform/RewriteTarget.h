#pragma once

#include "ExtendedAttributes.h"
#include "FileDescriptor.h"
#include "FileSystem.h"
#include "OpenedFile.h"
#include "RewriteWatcher.h"
#include "TemporaryFiles.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// The file a rewrite works on, as every protocol needs it: the folder that receives the temporary file
// (the folder of the file a link points to, so that the rename replaces the file and not the link), the
// file's name there, and what the file was when it was read, compared just before it is replaced.
struct RewriteTarget {
    int FolderFd = -1;
    std::string Folder; // on disk
    std::string Name;   // on disk
    struct stat Status {};
    bool Exists = false;
    int FileFd = -1; // the file, open, where it exists
    // How a run reached the file (code page), where it did: see OpenedFile.
    std::string ListedFolder;
    std::string RunPath;
    // The run's backup of the file where it is a hard link to it (the old file under a second name): the
    // folder it lies in, open, that folder's path and the backup's name there (on disk).
    int BackupFolderFd = -1;
    std::string BackupFolder;
    std::string BackupName;
};

// A target with the descriptors it owns (a rewrite by path) or borrows (an opened file), and the
// extended attributes the new contents carry over.
struct RewritePlan {
    RewriteTarget Target;
    UniqueFd OwnFolder;
    UniqueFd OwnFile;
    std::vector<ExtendedAttribute> Attributes;
};

std::optional<RewritePlan> PlanRewrite(const std::string& path, bool mayBeMissing);
std::optional<RewritePlan> PlanRewrite(const OpenedFile& file);

// Whether the name still is the file that was read (device, inode, size, modification and change times);
// a new file's name may be missing or a regular file. errno is ESTALE when it is not.
bool StillInPlace(const RewriteTarget& target);
// Whether two states of one file are the same file unchanged.
bool SameFileUnchanged(const struct stat& a, const struct stat& b);

// The new contents beside the file, with its metadata, flushed; nothing (and nothing left) on failure.
// The watcher is told once they are; a link it makes to the old file is taken as the rewrite's own change.
std::optional<TemporaryFile> PrepareByRename(RewritePlan& plan, std::string_view contents,
                                             const RewriteOptions& options);
// Checks the file is as read and renames the new contents over it; on failure removes them. The watcher
// is told just before the rename, after the check.
bool FinishByRename(const RewriteTarget& target, TemporaryFile& temporary, bool flushFolder,
                    RewriteWatcher* watcher = nullptr);

// What a watcher is told of the target at its two moments.
RewriteMoment MomentOf(const RewriteTarget& target, std::string_view newContents, bool inPlace);
// Whether the open file is still as read (device, inode, size, modification and change times).
bool OpenFileUnchanged(const RewriteTarget& target);
// After the program itself changed only the target's metadata since the read (a hard link to it, made
// for the run's journal), whether its contents cannot have changed: the same device, inode, size and
// modification time on the open file; then what it now is stands for what was read.
bool AcceptOwnMetadataChange(RewriteTarget& target);

// A file with several hard links is written in place, guarded by a journal (InPlaceRewrite.cpp).
bool RewriteInPlaceWithJournal(const RewritePlan& plan, std::string_view contents,
                               const RewriteOptions& options);
