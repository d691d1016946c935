#pragma once

#include "ExtendedAttributes.h"

#include <sys/stat.h>
#include <vector>

// Gives a new file the owner, extended attributes and permission bits of the file it stands for, in the
// order that keeps them: owner first (changing it clears setuid bits and capabilities), then the
// attributes (an ACL also sets the group bits), then the exact mode.
struct CarryOver {
    const struct stat* Original = nullptr;
    const std::vector<ExtendedAttribute>* Attributes = nullptr;
    mode_t Mode = 0;               // the permission bits wanted (07777)
    bool SkipArchive = false;      // the archive attribute is set by the caller
    bool ForBackup = false;        // a copy: never privileged, best effort for what only the original needs
};

bool CarryOverMetadata(int fd, const CarryOver& what);
