#pragma once

#include "FileDescriptor.h"

#include <optional>
#include <string>
#include <sys/stat.h>

// A folder that backups go into, reached from the folder of the files it serves by one name, never
// through a link, and held open while the run uses it. Anyone who may write the files' folder may swap
// that name for a link between two files; so before each backup the name is checked to be still this
// folder, and the backup is made through the descriptor, never by the path. Names and paths on disk.
struct BackupFolder {
    UniqueFd Fd;
    std::string Path;
    struct stat Status {}; // device and inode as opened
};

// Whether `name` in the folder open as `folderFd` is taken by a folder (a link to one counts: the name
// is not free for a folder of ours).
bool FolderEntryExists(int folderFd, const std::string& name);
// Whether `name` there is taken by anything but a folder (a dangling link counts).
bool FileEntryExists(int folderFd, const std::string& name);

// Opens the subfolder `name` of the folder open as `folderFd` (at `folderPath`), making it when it is
// missing; a folder made here carries the backup mark, one that was there is the user's and is left
// unmarked. Nothing when the name is not a folder of its own (a link, a file) or cannot be made.
std::optional<BackupFolder> OpenBackupFolder(int folderFd, const std::string& folderPath,
                                             const std::string& name);
// The folder open as `folderFd` itself, for backups beside their files.
std::optional<BackupFolder> HoldFolder(int folderFd, const std::string& folderPath);

// Whether `name` in the folder open as `folderFd` still is the backup folder (not a link, the same
// device and inode).
bool StillNamesFolder(int folderFd, const std::string& name, const BackupFolder& folder);
