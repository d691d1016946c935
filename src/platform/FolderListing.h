#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every path is a byte string in the code page, converted to the UTF-8 names on disk in this layer.

struct DirectoryEntry {
    std::string Name; // code page
    bool Folder = false;   // a real folder (a link to a folder counts as neither folder nor file)
    bool Hidden = false;
    bool System = false;   // FIFO, socket, device, a link to a folder or a dangling link
    // False when the name on disk holds characters the code page cannot hold: Name then has "?" in their
    // place and does not lead back to this entry (it may even name another file).
    bool NameLeadsBack = true;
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
