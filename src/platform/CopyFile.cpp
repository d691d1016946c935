#include "FileSystem.h"

#include "BackupMarks.h"
#include "CarryOverMetadata.h"
#include "ExtendedAttributes.h"
#include "FileDescriptor.h"
#include "NativePath.h"
#include "OpenRegularFile.h"
#include "TemporaryFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// The copy is made under a temporary name and put under its own only when complete and flushed, so a
// backup is either whole or absent, whenever the program is stopped.
bool CopyFileNoOverwrite(const std::string& from, const std::string& to, bool markAsBackup) {
    const std::string target = NativePath(to);
    struct stat original {};
    UniqueFd source = OpenRegularFileForReading(NativePath(from), original);
    if (!source.Valid())
        return false;
    const std::string folderPath = FolderOfPath(target);
    UniqueFd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid())
        return false;
    return CopyFileNoOverwriteAt(source.Get(), folder.Get(), folderPath, std::string(LastPathPart(target)),
                                 markAsBackup);
}

bool CopyFileNoOverwriteAt(int sourceFd, int folderFd, const std::string& folderPath, const std::string& name,
                           bool markAsBackup) {
    struct stat exists {};
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;
    if (::fstatat(folderFd, name.c_str(), &exists, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    struct stat original {};
    if (::fstat(sourceFd, &original) != 0 || !S_ISREG(original.st_mode))
        return false;
    const auto attributes = ReadExtendedAttributes(sourceFd);
    if (!attributes)
        return false;

    auto copy = CreateTemporaryFile(folderFd, folderPath, name, 0600);
    if (!copy)
        return false;
    const int fd = copy->Fd.Get();

    off_t copied = 0;
    CarryOver carry;
    carry.Original = &original;
    carry.Attributes = &*attributes;
    carry.Mode = original.st_mode & 07777;
    carry.ForBackup = true;
    carry.MarkAsBackup = markAsBackup;
    const struct timespec times[2] = {original.st_atim, original.st_mtim};
    bool ok = CopyWholeFile(sourceFd, fd, copied) && copied == original.st_size &&
              CarryOverMetadata(fd, carry) && ::futimens(fd, times) == 0 && FlushToDisk(fd);
    const bool marked = !markAsBackup || ::fgetxattr(fd, kBackupMarkName, nullptr, 0) >= 0;
    ok = copy->Fd.Close() && ok;
    ok = ok && RenameWithoutReplacing(folderFd, copy->Name, name);
    if (!ok) {
        RemoveTemporaryFile(folderFd, *copy);
        return false;
    }
    TemporaryFileRenamed(*copy);
    // A folder that cannot be flushed is a failing disk: the copy is not trusted to be there.
    if (!FlushToDisk(folderFd)) {
        const int error = errno;
        ::unlinkat(folderFd, name.c_str(), 0);
        errno = error;
        return false;
    }
    // Without user attributes the copy is known by its identity, taken now that its name is final.
    struct stat made {};
    if (!marked && ::fstatat(folderFd, name.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0)
        RecordBackup(made, PathInFolder(folderPath, name));
    return true;
}
