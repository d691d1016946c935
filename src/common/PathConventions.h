#pragma once

#include <cstddef>
#include <string_view>

// How paths are written on the platform this build runs on. The path procedures are written against these
// constants so that a Windows build only has to change them.
#ifdef _WIN32
// Between folders; a path ending in it names a folder.
inline constexpr char kPathSeparator = '\\';
// The folder part of a path ends at the last of these ("C:name" has the folder "C:").
inline constexpr std::string_view kFolderPartEnds = "\\:";
// The leading characters of a folder that a shortened display form keeps: the drive, "C:".
inline constexpr std::size_t kDrivePrefixLength = 2;
// The longest path that is a root, "C:\": its separator is never removed.
inline constexpr std::size_t kRootLength = 3;
#else
inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kFolderPartEnds = "/";
// Linux has no drives: a shortened display form starts straight with "/...".
inline constexpr std::size_t kDrivePrefixLength = 0;
// The root "/".
inline constexpr std::size_t kRootLength = 1;
#endif
