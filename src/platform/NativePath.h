#pragma once

#include <string>
#include <string_view>

// The border between the code-page paths of the core and the UTF-8 names on disk. Every system call of
// the file-system layer takes a path made by NativePath; every name it lists goes through NameFromDisk.

std::string NativePath(std::string_view codePagePath);

// A name on disk in the code page, losslessly: NativePath gives back the very bytes (see DiskNameEscape.h).
std::string NameFromDisk(std::string_view diskName);

// The last part of a path and the folder before it ("." for a bare name), split at the last "/".
std::string_view LastPathPart(std::string_view path);
std::string FolderOfPath(std::string_view path);
// The path of `name` in the folder at `folder` (the root folder included).
std::string PathInFolder(std::string_view folder, std::string_view name);
