#pragma once

#include "FileDescriptor.h"

#include <string_view>

// Opens `relative` (native, without a leading separator) below the folder open as rootFd, following no
// link on the way, the last part included, and never leaving the folder: openat2 with RESOLVE_BENEATH
// and RESOLVE_NO_SYMLINKS where the kernel has it, otherwise (or for a path longer than the system takes
// in one call) one part at a time, each opened with O_NOFOLLOW on its parent's descriptor.
UniqueFd OpenBeneath(int rootFd, std::string_view relative, int flags);
