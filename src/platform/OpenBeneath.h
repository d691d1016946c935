#pragma once

#include "FileDescriptor.h"

#include <string>

// Opens the folder at `relative` ("." for the folder itself) beneath the folder open as rootFd, without
// following any link and without leaving it ("..", absolute paths): with openat2's RESOLVE_BENEATH and
// RESOLVE_NO_SYMLINKS where the kernel has them, otherwise one component at a time with O_NOFOLLOW.
UniqueFd OpenFolderBeneath(int rootFd, const std::string& relative);
