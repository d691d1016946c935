#include "CarryOverMetadata.h"

#include "BackupMarks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

bool CarryOverMetadata(int fd, const CarryOver& what) {
    const struct stat& original = *what.Original;
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;

    // Where the owner cannot be given (not root), the group may still be one of ours; a setuid or
    // setgid bit is then dropped, since it would lend our identity to the contents.
    bool ownerKept = now.st_uid == original.st_uid;
    bool groupKept = now.st_gid == original.st_gid;
    if (!ownerKept || !groupKept) {
        if (::fchown(fd, original.st_uid, original.st_gid) == 0) {
            ownerKept = groupKept = true;
        } else {
            if (errno != EPERM)
                return false;
            if (!groupKept && ::fchown(fd, static_cast<uid_t>(-1), original.st_gid) == 0)
                groupKept = true;
            else if (!groupKept && errno != EPERM)
                return false;
        }
    }

    for (const ExtendedAttribute& attribute : *what.Attributes) {
        if (what.Archive && attribute.Name == kArchiveAttributeName)
            continue;
        // A capability is a privilege like setuid: a backup never gets one, nor a file we cannot own.
        if (attribute.Name == kCapabilityAttributeName && (what.ForBackup || !ownerKept))
            continue;
        if (WriteExtendedAttribute(fd, attribute))
            continue;
        if (!what.ForBackup)
            return false;
        // A backup may land on a file system without user attributes, and a copy made without privilege
        // cannot carry the system's own; losing an ACL could open the copy to users the original keeps
        // out, so that still fails, as does any other error (a full disk, a failing one).
        const int error = errno;
        if (StartsWith(attribute.Name, "system.posix_acl"))
            return false;
        const bool privileged = !StartsWith(attribute.Name, "user.");
        if (!MeansNoUserAttributes(error) && !(privileged && (error == EPERM || error == EACCES)))
            return false;
    }

    // A new file may have been given attributes of its own, such as an ACL from the folder's default
    // ACL, that would open it to users the original kept out: what the original did not have goes.
    const auto given = ReadExtendedAttributes(fd);
    if (!given)
        return false;
    for (const ExtendedAttribute& attribute : *given) {
        if (what.Archive && attribute.Name == kArchiveAttributeName)
            continue;
        if (std::any_of(what.Attributes->begin(), what.Attributes->end(),
                        [&](const ExtendedAttribute& kept) { return kept.Name == attribute.Name; }))
            continue;
        if (::fremovexattr(fd, attribute.Name.c_str()) != 0 && errno != ENODATA &&
            StartsWith(attribute.Name, "system.posix_acl"))
            return false;
    }

    if (what.Archive && !SetArchiveAttribute(fd, *what.Archive))
        return false;
    // Before the mode, which may take the owner's write permission that a user attribute needs.
    if (what.MarkAsBackup && !SetBackupMark(fd) && !MeansNoUserAttributes(errno))
        return false;

    mode_t mode = what.Mode & 07777;
    if (!ownerKept || what.ForBackup)
        mode &= ~S_ISUID;
    if (!groupKept || what.ForBackup)
        mode &= ~S_ISGID;
    return ::fchmod(fd, mode) == 0;
}
