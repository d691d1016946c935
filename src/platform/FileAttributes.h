#pragma once

#include <optional>
#include <string>

// Every path is a byte string in the code page, converted to the UTF-8 names on disk in this layer.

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
