#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every path is a byte string in the code page, converted to the UTF-8 names on disk in this layer.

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
