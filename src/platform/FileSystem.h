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
// Applies ReadOnly (owner-write), Archive and the exact Mode bits; Hidden and System cannot be set.
bool SetFileAttributes(const std::string& path, const FileAttributes& attributes);

bool FolderExists(const std::string& path);
// True for an existing entry that is not a folder.
bool FileExists(const std::string& path);
bool CreateFolderWithParents(const std::string& path);
// Copies contents, mode and times; fails when the target exists. A partial target is removed.
bool CopyFileNoOverwrite(const std::string& from, const std::string& to);

// The last-write time at two-second resolution, local time, packed as a DOS date (high word) and time.
std::optional<std::uint32_t> GetDosDateTime(const std::string& path);
// The seconds since the epoch that a DOS date-time stands for, in local time.
std::time_t DosDateTimeToTime(std::uint32_t dosDateTime);

enum class ReadResult { Ok, Failed, TooLarge };
// Reads a regular file whole into one buffer of its size; devices, FIFOs and folders fail.
ReadResult ReadWholeFile(const std::string& path, std::string& contents,
                         std::uint64_t maxBytes = UINT64_MAX);

struct RewriteOptions {
    // Set on the new file; otherwise it gets the time of the write.
    std::optional<std::time_t> ModificationTime;
    // Applied to the new file before it replaces the old one; otherwise the old file's are kept.
    std::optional<FileAttributes> Attributes;
};

// Replaces a file's contents by the safe protocol: a new file in the same folder, every write checked,
// owner, mode and extended attributes of the old file applied, flushed, then renamed over the old
// file, and the folder flushed. A link to a file rewrites its target. On false the old file is byte
// for byte as it was and no temporary file remains.
bool RewriteFileSafely(const std::string& path, std::string_view contents, const RewriteOptions& options);

// Writes a whole new file (or replaces an existing one) by the same protocol; used for definition
// files and settings. A new file gets the usual permissions (0666 less the umask).
bool WriteFileReplacing(const std::string& path, std::string_view contents);

struct DirectoryEntry {
    std::string Name; // code page
    bool Folder = false;   // a real folder (a link to a folder counts as neither folder nor file)
    bool Hidden = false;
    bool System = false;   // FIFO, socket, device, or a link to a folder
    std::uint32_t DosDateTime = 0;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
};

// Lists a folder's entries except "." and ".."; false when the folder cannot be opened.
bool ListFolder(const std::string& folder, std::vector<DirectoryEntry>& entries);

// "*" any run of characters, "?" any one character, letter case ignored (ASCII letters).
bool MatchesMask(std::string_view name, std::string_view mask);

// The absolute form of a folder path as the system reports it for a current directory
// (links resolved, no "." or ".." parts, no trailing separator except at the root); empty if missing.
std::string CanonicalFolderPath(const std::string& path);

// Removes the temporary files that an interrupted rewrite left in a folder.
void RemoveStaleTemporaryFiles(const std::string& folder);
