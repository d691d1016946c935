/*
 * Translates between a file's Linux mode, name and archive attribute and the FileAttributes
 * record. Both directions follow links with stat, while Hidden comes from the last part of the
 * path as given. Setting compares with the current state first and changes only what differs, so a
 * file that already matches is not touched.
 */
#include "FileSystem.h"

#include "AttributeMode.h"
#include "ExtendedAttributes.h"
#include "NativePath.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

bool IsHiddenName(std::string_view name) {
    return !name.empty() && name.front() == '.' && name != "." && name != "..";
}

} // namespace

mode_t ModeForAttributes(const FileAttributes& attributes) {
    const mode_t mode = attributes.Mode & 07777;
    // ReadOnly wins over the owner's write bit in Mode: 0644 with ReadOnly becomes 0444, and 0444
    // without it becomes 0644. Group and other bits stay as they are.
    return attributes.ReadOnly ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
}

std::optional<FileAttributes> GetFileAttributes(const std::string& path) {
    const std::string native = NativePath(path);
    struct stat status {};
    if (::stat(native.c_str(), &status) != 0)
        return std::nullopt;
    FileAttributes attributes;
    attributes.Folder = S_ISDIR(status.st_mode);
    attributes.System = !S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode);
    attributes.ReadOnly = (status.st_mode & S_IWUSR) == 0;
    attributes.Hidden = IsHiddenName(LastPathPart(native));
    attributes.Archive = HasArchiveAttribute(native);
    attributes.Mode = status.st_mode & 07777;
    return attributes;
}

bool SetFileAttributes(const std::string& path, const FileAttributes& attributes) {
    const std::string native = NativePath(path);
    struct stat status {};
    if (::stat(native.c_str(), &status) != 0)
        return false;
    const mode_t mode = ModeForAttributes(attributes);
    const bool modeChanges = (status.st_mode & 07777) != mode;
    const bool archiveChanges = HasArchiveAttribute(native) != attributes.Archive;

    auto setMode = [&] { return !modeChanges || ::chmod(native.c_str(), mode) == 0; };
    auto setArchive = [&] {
        // The errno tested below is the one left by this call.
        if (!archiveChanges || SetArchiveAttribute(native, attributes.Archive))
            return true;
        // FIFOs, sockets and devices take no user attributes: for them it is not kept.
        return errno == EPERM && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
    };
    // The attribute is changed while the owner may still write, before the mode takes that away.
    if (mode & S_IWUSR)
        return setMode() && setArchive();
    // The second step runs only if the first succeeds, so a failed archive change leaves the mode
    // as it was.
    return setArchive() && setMode();
}
