#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file-system half of the operating-system layer. Every path is a byte string in the code page;
// it is converted to the UTF-8 names on disk here and nowhere else. No function shows a message.

// The attributes of a file as the system understands them, mapped from Linux:
// read-only = no write permission for the owner; hidden = the name begins with "."; system = neither
// a regular file nor a folder; archive = a user extended attribute where the file system has them.
struct FileAttributes {
    bool ReadOnly = false;
    bool Hidden = false;
    bool System = false;
    bool Archive = false;
    bool Folder = false;
    unsigned Mode = 0; // the full st_mode permission bits (07777), put back exactly
};

std::optional<FileAttributes> GetFileAttributes(const std::string& path);
// Applies the exact Mode bits, with the owner's write permission taken away when ReadOnly is set and given
// when it is clear (so clearing ReadOnly lifts it, and the attributes read before put everything back),
// and Archive; Hidden, System and Folder cannot be set. Links are followed.
bool SetFileAttributes(const std::string& path, const FileAttributes& attributes);

// The path made full, a relative one against the process's working folder, as the system's full-path
// call makes it: "." parts and doubled separators dropped, ".." kept.
std::string FullPathName(const std::string& path);

bool FolderExists(const std::string& path);
// True for an existing entry that is not a folder.
bool FileExists(const std::string& path);
bool CreateFolderWithParents(const std::string& path);
// Copies a regular file's contents, owner (where permitted), extended attributes, mode and times; fails
// when the target exists (a dangling link included). The copy is made under a temporary name and given
// its name only when complete and flushed, so it is whole or absent. A copy never carries a setuid or
// setgid bit or a capability: an old version of a program must not keep privileges. A backup copy is
// marked as the program's own (see BackupMarks.h), so that no later run collects it.
bool CopyFileNoOverwrite(const std::string& from, const std::string& to, bool markAsBackup = false);
// Creates a backup folder (its parents as needed) and marks it as the program's own; true when the folder
// is there afterwards. A folder that was there before is used but not marked: it is the user's.
bool CreateBackupFolder(const std::string& path);

// The last-write time at two-second resolution (rounded down), local time, packed as a DOS date (high
// word) and time; nothing when the file is missing or its time lies outside 1980 to 2107.
std::optional<std::uint32_t> GetDosDateTime(const std::string& path);
// The seconds since the epoch that a DOS date-time stands for, in local time; in the hour repeated when
// the clocks go back, the daylight-saving flag tells which of the two is meant (without it, the system
// chooses).
std::time_t DosDateTimeToTime(std::uint32_t dosDateTime, std::optional<bool> daylightSaving = std::nullopt);
// The last-write time that a rewrite keeping the date gives back: the DOS date-time (two-second
// resolution, local time) with its daylight-saving flag kept through the round trip; a time that a DOS
// date cannot hold (before 1980, after 2107) is kept as it is, to the second. Nothing when missing.
std::optional<std::time_t> KeptModificationTime(const std::string& path);

enum class ReadResult { Ok, Failed, TooLarge };
// Reads a regular file (through links) whole into one buffer of its size. Devices, FIFOs, sockets and
// folders fail without being opened for long or read; so does a file that grows while it is read (someone
// is writing it). TooLarge when the size is beyond maxBytes or the memory cannot be had.
ReadResult ReadWholeFile(const std::string& path, std::string& contents, std::uint64_t maxBytes = UINT64_MAX);

class RewriteWatcher;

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
// same folder, every write checked; the old file's owner (where permitted; where not, setuid and setgid
// bits are dropped), extended attributes (user, security, ACL) and exact mode applied; flushed, closed,
// then renamed over the old file, and the folder flushed. A failed flush is never retried nor followed by
// the rename. A link to a file rewrites the file it points to, in that file's folder; the link stays.
// A file with several hard links is written in place, guarded by a journal copy of its old contents
// (see RemoveStaleTemporaryFiles), so that all its names keep showing the same file.
// On false the old file is byte for byte as it was and no temporary file remains; the one exception is
// a failed flush of the folder after the rename, which reports a failing disk when the new contents are
// already in place.
bool RewriteFileSafely(const std::string& path, std::string_view contents, const RewriteOptions& options);

// Writes a whole new file (or replaces an existing one, as RewriteFileSafely) by the same protocol; used
// for definition files and settings. A new file gets the usual permissions (0666 less the umask, or the
// folder's default ACL). The folder must exist.
bool WriteFileReplacing(const std::string& path, std::string_view contents);

struct DirectoryEntry {
    std::string Name; // code page, lossless (see NameFromDisk)
    bool Folder = false;   // a real folder (a link to a folder counts as neither folder nor file)
    bool Hidden = false;
    bool System = false;   // FIFO, socket, device, a link to a folder or a dangling link
    // One of the program's own backup copies or folders (see BackupMarks.h): never collected.
    bool BackupMark = false;
    // A link to a file, listed as that file: the owner of the link itself and, for a link that is not
    // the running user's, the absolute path (code page) of the file it points to.
    bool Link = false;
    std::uint32_t LinkOwner = 0;
    std::string LinkTarget;
    std::int64_t ModificationTime = 0; // seconds since the epoch
    std::uint32_t DosDateTime = 0; // held at 1980-01-01 00:00 or 2107-12-31 23:59:58 outside those years
    // Of the file itself; for a link to a file, of the file it points to (the same file found twice).
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
};

// Lists a folder's entries except "." and "..", in the byte order of their names on disk; a link to a
// file is listed as that file (its time and identity). False when the folder cannot be opened or read.
bool ListFolder(const std::string& folder, std::vector<DirectoryEntry>& entries);
// As ListFolder, but without the plain files whose names match none of the masks (see MatchesMask),
// which are never looked at; folders, links and special files are all listed.
bool ListFolderForMasks(const std::string& folder, const std::vector<std::string>& masks,
                        std::vector<DirectoryEntry>& entries);
// As ListFolderForMasks, for the folder `relative` ("" or a path ending in the separator) below the
// folder `root` (absolute, as CanonicalFolderPath gives it), reached from the root's descriptor without
// following any link: a subfolder swapped for a link is not listed, and depth is not limited by the
// length the system takes for a path.
bool ListFolderBeneath(const std::string& root, const std::string& relative, const std::vector<std::string>& masks,
                       std::vector<DirectoryEntry>& entries);
// Whether the system's calls take the path as it stands (shorter than PATH_MAX on disk).
bool FitsSystemPathLimit(const std::string& path);

// "*" any run of characters, "?" any one character (a two- or four-byte character of the code page, and
// an escaped name byte, count as one), letter case ignored for ASCII letters. As the system's directory
// search does, a final ".*" also matches where no dot follows: "*.*" matches every name. Time grows with
// the product of the lengths.
bool MatchesMask(std::string_view name, std::string_view mask);

// The absolute form of a folder path as the system reports it for a current directory
// (links resolved, no "." or ".." parts, no trailing separator except at the root); empty if missing.
std::string CanonicalFolderPath(const std::string& path);

// For a link to a file, the folder of the file it points to (ending in the separator), where a rewrite
// of it works; empty for anything that is not a link.
std::string LinkTargetFolder(const std::string& path);

// Cleans up after rewrites and copies that were interrupted (the program killed, the machine down) in a
// folder: removes the temporary files they left, and where a write in place of a hard-linked file was
// cut short, puts the old contents, mode and time back from its journal copy and removes the journal.
// Files held open by a rewrite in progress are left alone. To be called for every folder that a run
// writes into (the folders of its files and their backup folders) before it writes there.
void RemoveStaleTemporaryFiles(const std::string& folder);
