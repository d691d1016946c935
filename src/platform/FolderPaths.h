#pragma once

#include <string>

// Every path is a byte string in the code page, converted to the UTF-8 names on disk in this layer.

// The path made full, a relative one against the process's working folder, as the system's full-path
// call makes it: "." parts and doubled separators dropped, ".." kept.
std::string FullPathName(const std::string& path);

bool FolderExists(const std::string& path);
// True for an existing entry that is not a folder.
bool FileExists(const std::string& path);
bool CreateFolderWithParents(const std::string& path);

// The absolute form of a folder path as the system reports it for a current directory
// (links resolved, no "." or ".." parts, no trailing separator except at the root); empty if missing.
std::string CanonicalFolderPath(const std::string& path);

// For a link to a file, the folder of the file it points to (ending in the separator), where a rewrite
// of it works; empty for anything that is not a link.
std::string LinkTargetFolder(const std::string& path);
