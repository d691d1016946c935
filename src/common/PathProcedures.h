#pragma once

#include <string>
#include <string_view>

// Procedures on code-page paths. The folder part of a path is everything up to and including its last
// separator (on Windows also a drive's ":"); the file name is what follows; the extension is the file
// name from its last "." on, dot included, or nothing; the base name is the file name without it.
// The procedures named after the backslash use the platform's separator (PathConventions.h).
// Those marked "short" cut input and result to 255 bytes (ShortText.h).

std::string FolderPart(std::string_view path);
std::string FileNamePart(std::string_view path);
std::string Extension(std::string_view path);
std::string FileBaseName(std::string_view path);

// Short. The text with the separator appended unless it is empty or already ends in one.
std::string AddTrailingBackslash(std::string_view text);

// Short. The text without its final separator, except for a root ("/"; "C:\" and "\" on Windows), which
// keeps it.
std::string RemoveTrailingBackslash(std::string_view text);

// A name that may stand for a file or folder: not empty, none of the bytes 0 to 31 nor any of
// " * / : < > ? \ |, and not beginning with "." (which would also hide it).
bool IsValidFileName(std::string_view name);

// Short. A display form of the path of about limit characters that always keeps the file's base name:
// the whole path when it fits; otherwise the drive, the separator and "...", the end of the folder and the
// file name (the drive is not counted against the limit); when even that cannot fit, the file name alone,
// or the base name alone, though longer than the limit.
std::string ShortenPathForDisplay(std::string_view path, int limit);
