#pragma once

#include "ExtendedAttributes.h"

#include <optional>
#include <sys/stat.h>
#include <vector>

// Gives a new file the owner, extended attributes and permission bits of the file it stands for, in the
// order that keeps them: owner first (changing it clears setuid bits and capabilities), then the
// attributes (an ACL also sets the group bits; a user attribute needs write permission), then the mode.
struct CarryOver {
    const struct stat* Original = nullptr;
    const std::vector<ExtendedAttribute>* Attributes = nullptr;
    mode_t Mode = 0;               // the permission bits wanted (07777)
    std::optional<bool> Archive;   // the archive attribute wanted; otherwise the original's
    bool ForBackup = false;        // a copy: never privileged, best effort for what only the original needs
    bool MarkAsBackup = false;     // a backup copy of ours: given the backup mark where the file system can
};

bool CarryOverMetadata(int fd, const CarryOver& what);
