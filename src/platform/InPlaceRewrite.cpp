#include "InPlaceRewrite.h"

#include "AttributeMode.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the file for writing in place. A read-only file of ours gets write permission just for the
// open; the descriptor keeps it after the mode is put back.
UniqueFd OpenForWritingInPlace(int folderFd, const std::string& name, const struct stat& expected) {
    const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    UniqueFd fd(::openat(folderFd, name.c_str(), flags));
    if (!fd.Valid() && errno == EACCES && expected.st_uid == ::geteuid() && (expected.st_mode & S_IWUSR) == 0) {
        const mode_t mode = expected.st_mode & 07777;
        if (::fchmodat(folderFd, name.c_str(), mode | S_IWUSR, 0) == 0) {
            fd = UniqueFd(::openat(folderFd, name.c_str(), flags));
            const int error = errno;
            ::fchmodat(folderFd, name.c_str(), mode, 0);
            errno = error;
        }
    }
    struct stat now {};
    if (!fd.Valid() || ::fstat(fd.Get(), &now) != 0 || !S_ISREG(now.st_mode) || !SameFile(now, expected))
        return UniqueFd();
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Metadata we are not allowed to set on a file that is not ours stays as the system left it.
bool AllowedToFail(int result, const struct stat& file) {
    return result == 0 || (errno == EPERM && file.st_uid != ::geteuid());
}

bool SetModeAndTimes(int fd, const struct stat& file, mode_t mode, const struct timespec times[2]) {
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if ((now.st_mode & 07777) != mode && !AllowedToFail(::fchmod(fd, mode), file))
        return false;
    return times == nullptr || AllowedToFail(::futimens(fd, times), file);
}

bool PutBackContents(int fd, int journalFd, const JournalFor& journal, const struct stat& file) {
    struct stat journalStatus {};
    if (::fstat(journalFd, &journalStatus) != 0)
        return false;
    off_t copied = 0;
    const struct timespec times[2] = {journalStatus.st_atim, journalStatus.st_mtim};
    return CopyWholeFile(journalFd, fd, copied) && copied == journalStatus.st_size &&
           ::ftruncate(fd, copied) == 0 && SetModeAndTimes(fd, file, journal.Mode, times) && FlushToDisk(fd);
}

bool HadArchiveAttribute(const std::vector<ExtendedAttribute>& attributes) {
    return std::any_of(attributes.begin(), attributes.end(),
                       [](const ExtendedAttribute& attribute) { return attribute.Name == kArchiveAttributeName; });
}

void RemoveJournal(int folderFd, const std::string& journalName) {
    ::unlinkat(folderFd, journalName.c_str(), 0);
    FlushToDisk(folderFd);
}

} // namespace

bool RewriteInPlaceWithJournal(const InPlaceTarget& target, std::string_view contents, const RewriteOptions& options) {
    const struct stat& original = *target.Original;
    const int folderFd = target.FolderFd;
    JournalFor journal{target.Name, original.st_ino, static_cast<mode_t>(original.st_mode & 07777)};
    const std::string journalName = JournalName(journal);
    if (journalName.empty()) {
        errno = ENAMETOOLONG;
        return false;
    }
    // A journal from an interrupted write that was not yet put back holds the only old contents.
    struct stat existing {};
    if (::fstatat(folderFd, journalName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return false;

    UniqueFd file = OpenForWritingInPlace(folderFd, target.Name, original);
    if (!file.Valid())
        return false;

    // The journal is complete and flushed, under its own name, before the first byte of the file changes.
    auto copy = CreateTemporaryFile(folderFd, target.Name, 0600);
    if (!copy)
        return false;
    off_t copied = 0;
    const struct timespec originalTimes[2] = {original.st_atim, original.st_mtim};
    if (!CopyWholeFile(file.Get(), copy->Fd.Get(), copied) || copied != original.st_size ||
        ::futimens(copy->Fd.Get(), originalTimes) != 0 || !FlushToDisk(copy->Fd.Get()) ||
        !RenameWithoutReplacing(folderFd, copy->Name, journalName)) {
        ::unlinkat(folderFd, copy->Name.c_str(), 0);
        return false;
    }
    UniqueFd journalFd = std::move(copy->Fd); // keeps the lock that tells a clean-up it is in use
    if (!FlushToDisk(folderFd)) {
        RemoveJournal(folderFd, journalName);
        return false;
    }

    // Room for longer contents is claimed first, so that a full disk stops the write before it starts.
    const auto newSize = static_cast<off_t>(contents.size());
    if (newSize > original.st_size && ::fallocate(file.Get(), FALLOC_FL_KEEP_SIZE, 0, newSize) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        RemoveJournal(folderFd, journalName);
        return false;
    }

    const mode_t mode = options.Attributes ? ModeForAttributes(*options.Attributes) : journal.Mode;
    struct timespec times[2] = {original.st_atim, {}};
    if (options.ModificationTime)
        times[1] = {*options.ModificationTime, 0};
    bool written = WriteAllAt(file.Get(), contents, 0) && ::ftruncate(file.Get(), newSize) == 0;
    if (written) {
        // Writing takes a capability away, as it does setuid bits: both are put back.
        for (const ExtendedAttribute& attribute : *target.Attributes)
            if (attribute.Name == kCapabilityAttributeName)
                WriteExtendedAttribute(file.Get(), attribute);
        // A user attribute needs write permission, which a read-only file of ours gets for the moment.
        if (options.Attributes) {
            if ((mode & S_IWUSR) == 0 && original.st_uid == ::geteuid())
                ::fchmod(file.Get(), journal.Mode | S_IWUSR);
            if (!SetArchiveAttribute(file.Get(), options.Attributes->Archive))
                written = false;
        }
    }
    written = written && SetModeAndTimes(file.Get(), original, mode, options.ModificationTime ? times : nullptr) &&
              FlushToDisk(file.Get());
    if (!written) {
        const int error = errno;
        // The archive attribute may already be set for the new contents: it goes back as it was (with
        // write permission for the moment, as above; putting back the contents restores the mode).
        if (options.Attributes) {
            if (original.st_uid == ::geteuid())
                ::fchmod(file.Get(), journal.Mode | S_IWUSR);
            SetArchiveAttribute(file.Get(), HadArchiveAttribute(*target.Attributes));
        }
        if (PutBackContents(file.Get(), journalFd.Get(), journal, original))
            RemoveJournal(folderFd, journalName);
        // Otherwise the journal stays, and the next clean-up of the folder puts the old contents back.
        errno = error;
        return false;
    }
    // A journal that cannot be removed would put the old contents back at the next clean-up; so the
    // write counts as failed, and the file gets its old contents now, as a failure promises.
    if (::unlinkat(folderFd, journalName.c_str(), 0) != 0) {
        const int error = errno;
        PutBackContents(file.Get(), journalFd.Get(), journal, original);
        errno = error;
        return false;
    }
    return FlushToDisk(folderFd);
}

bool RestoreFromJournal(int folderFd, const std::string& journalName, const JournalFor& journal) {
    UniqueFd journalFd(::openat(folderFd, journalName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat journalStatus {};
    if (!journalFd.Valid() || ::fstat(journalFd.Get(), &journalStatus) != 0 || !S_ISREG(journalStatus.st_mode))
        return false;
    if (::flock(journalFd.Get(), LOCK_EX | LOCK_NB) != 0)
        return false; // a write in progress
    // A file that is no longer the one the journal was made for was replaced on purpose: the journal is
    // left for the user rather than written over someone else's file.
    struct stat file {};
    if (::fstatat(folderFd, journal.Name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode) ||
        file.st_ino != journal.Inode)
        return false;
    UniqueFd fd = OpenForWritingInPlace(folderFd, journal.Name, file);
    if (!fd.Valid() || !PutBackContents(fd.Get(), journalFd.Get(), journal, file))
        return false;
    RemoveJournal(folderFd, journalName);
    return true;
}
