#pragma once

#include "FileAttributes.h"

#include <sys/types.h>

// The permission bits that attributes stand for: their exact mode, with the owner's write permission
// taken away for read-only and given back when read-only was lifted.
mode_t ModeForAttributes(const FileAttributes& attributes);
