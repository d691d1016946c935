#include "InPlaceRewrite.h"

#include "AttributeMode.h"
#include "RewriteTarget.h"
#include "SparseWrite.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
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
    if (!fd.Valid() && errno == EACCES && expected.st_uid == ::geteuid() &&
        (expected.st_mode & S_IWUSR) == 0) {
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

// The old contents, mode and times back into the file, from the flushed copy.
bool PutBackContents(int fd, int oldCopyFd, const struct stat& before) {
    struct stat copy {};
    if (::fstat(oldCopyFd, &copy) != 0)
        return false;
    off_t copied = 0;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    return CopyWholeFile(oldCopyFd, fd, copied) && copied == copy.st_size && ::ftruncate(fd, copied) == 0 &&
           SetModeAndTimes(fd, before, before.st_mode & 07777, times) && FlushToDisk(fd);
}

bool HadArchiveAttribute(const std::vector<ExtendedAttribute>& attributes) {
    return std::any_of(attributes.begin(), attributes.end(), [](const ExtendedAttribute& attribute) {
        return attribute.Name == kArchiveAttributeName;
    });
}

RecordedPlace PlaceOf(const RewriteTarget& target, const std::string& name) {
    struct stat folder {};
    ::fstat(target.FolderFd, &folder);
    return RecordedPlace{target.Folder, folder.st_dev, folder.st_ino, name};
}

// A complete, flushed copy of a file's contents under a temporary name; nothing left on failure.
std::optional<TemporaryFile> FlushedCopy(const RewriteTarget& target, std::string_view contents, int fromFd,
                                         off_t expectedSize) {
    auto copy = CreateTemporaryFile(target.FolderFd, target.Folder, target.Name, 0600);
    if (!copy)
        return std::nullopt;
    off_t copied = static_cast<off_t>(contents.size());
    const bool ok = fromFd >= 0 ? CopyWholeFile(fromFd, copy->Fd.Get(), copied) && copied == expectedSize
                                : WriteAll(copy->Fd.Get(), contents);
    if (!ok || !FlushToDisk(copy->Fd.Get()) || ::fstat(copy->Fd.Get(), &copy->Status) != 0) {
        RemoveTemporaryFile(target.FolderFd, *copy);
        return std::nullopt;
    }
    return copy;
}

// What a write of the new contents over the old from offset 0, cut short anywhere, can leave: the new
// contents up to some point and the old ones after it (or either whole, or the new ones not yet cut).
bool LeftByACutShortWrite(const std::string& file, const std::string& before, const std::string& after) {
    if (file == before || file == after)
        return true;
    const std::size_t prefix = static_cast<std::size_t>(
        std::mismatch(file.begin(), file.end(), after.begin(), after.end()).first - file.begin());
    if (file.size() == before.size()) {
        std::size_t tail = file.size();
        while (tail > 0 && file[tail - 1] == before[tail - 1])
            --tail;
        if (tail <= prefix)
            return true;
    }
    return file.size() >= before.size() && prefix == file.size();
}

bool ReadAllOf(int fd, std::string& contents) {
    contents.clear();
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        contents.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
}

// A copy the record names, when it still is that file and nobody else could have changed it.
UniqueFd OpenRecordedCopy(int folderFd, const RecordedPlace& place, const struct stat& recorded) {
    UniqueFd fd(::openat(folderFd, place.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat now {};
    if (!fd.Valid() || ::fstat(fd.Get(), &now) != 0 || !S_ISREG(now.st_mode) || !SameFile(now, recorded) ||
        now.st_uid != ::geteuid() || now.st_nlink != 1 || (now.st_mode & 077) != 0 ||
        now.st_size != recorded.st_size)
        return UniqueFd();
    return fd;
}

bool LockWithin(int fd, std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Gives the old contents a name of their own beside the file, for its owner to find.
std::optional<std::string> KeepAside(int folderFd, const RecordedPlace& copy, int copyFd,
                                     const std::string& name, const struct stat& before) {
    ::fchown(copyFd, before.st_uid, before.st_gid);
    ::fchmod(copyFd, before.st_mode & 0777);
    const std::string base = name.substr(0, NAME_MAX - 32) + ".interrupted-write-old";
    for (int number = 1; number < 100; ++number) {
        const std::string kept = number == 1 ? base : base + "-" + std::to_string(number);
        if (RenameWithoutReplacing(folderFd, copy.Name, kept)) {
            FlushToDisk(folderFd);
            return kept;
        }
        if (errno != EEXIST)
            break;
    }
    return std::nullopt;
}

} // namespace

bool RewriteInPlaceWithJournal(const RewritePlan& plan, std::string_view contents,
                               const RewriteOptions& options) {
    const RewriteTarget& target = plan.Target;
    const int folderFd = target.FolderFd;
    if (!StillInPlace(target))
        return false;
    UniqueFd file = OpenForWritingInPlace(folderFd, target.Name, target.Status);
    if (!file.Valid())
        return false;

    // Both contents are complete and flushed under names of their own, and the record says so, before the
    // first byte of the file changes.
    auto oldCopy = FlushedCopy(target, {}, file.Get(), target.Status.st_size);
    if (!oldCopy)
        return false;
    auto newCopy = FlushedCopy(target, contents, -1, 0);
    if (!newCopy) {
        RemoveTemporaryFile(folderFd, *oldCopy);
        return false;
    }
    auto removeCopies = [&] {
        RemoveTemporaryFile(folderFd, *oldCopy);
        RemoveTemporaryFile(folderFd, *newCopy);
    };
    JournalEntry journal;
    journal.File = PlaceOf(target, target.Name);
    journal.OldCopy = PlaceOf(target, oldCopy->Name);
    journal.OldCopyStatus = oldCopy->Status;
    journal.NewCopy = PlaceOf(target, newCopy->Name);
    journal.NewCopyStatus = newCopy->Status;
    // The copy was read from the file, so it must still be the file that was read (our own lifting of a
    // read-only mode aside, which changes only its change time).
    const struct stat& read = target.Status;
    if (!FlushToDisk(folderFd) || ::fstat(file.Get(), &journal.Before) != 0 ||
        !SameFile(journal.Before, read) || journal.Before.st_size != read.st_size ||
        journal.Before.st_mtim.tv_sec != read.st_mtim.tv_sec ||
        journal.Before.st_mtim.tv_nsec != read.st_mtim.tv_nsec) {
        const int error = errno;
        removeCopies();
        errno = error ? error : ESTALE;
        return false;
    }
    const std::uint64_t entry = RecordJournal(journal);
    if (entry == 0) {
        removeCopies();
        return false;
    }
    const struct stat& original = journal.Before;
    const mode_t oldMode = original.st_mode & 07777;
    auto undo = [&] {
        const int error = errno;
        // The archive attribute may already be set for the new contents: it goes back as it was (with
        // write permission for the moment, as a user attribute needs; putting back the contents restores
        // the mode).
        if (options.Attributes) {
            if (original.st_uid == ::geteuid())
                ::fchmod(file.Get(), oldMode | S_IWUSR);
            SetArchiveAttribute(file.Get(), HadArchiveAttribute(plan.Attributes));
        }
        // Put back at once; otherwise the journal stays, and the next run puts the old contents back.
        if (PutBackContents(file.Get(), oldCopy->Fd.Get(), original) && RecordJournalClosed(entry))
            removeCopies();
        errno = error;
        return false;
    };

    // Room for longer contents is claimed first, so that a full disk stops the write before it starts.
    const auto newSize = static_cast<off_t>(contents.size());
    if (newSize > original.st_size && ::fallocate(file.Get(), FALLOC_FL_KEEP_SIZE, 0, newSize) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return undo();

    const mode_t mode = options.Attributes ? ModeForAttributes(*options.Attributes) : oldMode;
    struct timespec times[2] = {original.st_atim, {}};
    if (options.ModificationTime)
        times[1] = {*options.ModificationTime, 0};
    bool written = IsSparse(original)
                       ? WriteInPlaceKeepingHoles(file.Get(), contents)
                       : WriteAllAt(file.Get(), contents, 0) && ::ftruncate(file.Get(), newSize) == 0;
    if (written) {
        // Writing takes a capability away, as it does setuid bits: both are put back.
        for (const ExtendedAttribute& attribute : plan.Attributes)
            if (attribute.Name == kCapabilityAttributeName)
                WriteExtendedAttribute(file.Get(), attribute);
        // A user attribute needs write permission, which a read-only file of ours gets for the moment.
        if (options.Attributes) {
            if ((mode & S_IWUSR) == 0 && original.st_uid == ::geteuid())
                ::fchmod(file.Get(), oldMode | S_IWUSR);
            if (!SetArchiveAttribute(file.Get(), options.Attributes->Archive))
                written = false;
        }
    }
    written = written &&
              SetModeAndTimes(file.Get(), original, mode, options.ModificationTime ? times : nullptr) &&
              FlushToDisk(file.Get());
    if (!written)
        return undo();
    // A journal still open would be judged by the next run; so the write counts as failed unless its end
    // is recorded, and the file gets its old contents now, as a failure promises.
    if (!RecordJournalClosed(entry))
        return undo();
    removeCopies();
    return FlushToDisk(folderFd);
}

JournalOutcome RecoverWriteInPlace(const JournalEntry& journal) {
    JournalOutcome outcome;
    UniqueFd folder = OpenRecordedFolder(journal.File);
    if (!folder.Valid())
        return outcome;
    UniqueFd oldCopy = OpenRecordedCopy(folder.Get(), journal.OldCopy, journal.OldCopyStatus);
    UniqueFd newCopy = OpenRecordedCopy(folder.Get(), journal.NewCopy, journal.NewCopyStatus);
    if (!oldCopy.Valid())
        return outcome; // nothing of ours to put back: the file stays as it is
    auto removeCopies = [&] {
        ::unlinkat(folder.Get(), journal.OldCopy.Name.c_str(), 0);
        if (newCopy.Valid())
            ::unlinkat(folder.Get(), journal.NewCopy.Name.c_str(), 0);
        FlushToDisk(folder.Get());
    };
    auto keepAside = [&] {
        outcome.Kept =
            KeepAside(folder.Get(), journal.OldCopy, oldCopy.Get(), journal.File.Name, journal.Before);
        if (newCopy.Valid())
            ::unlinkat(folder.Get(), journal.NewCopy.Name.c_str(), 0);
        return outcome;
    };

    const struct stat& before = journal.Before;
    struct stat now {};
    if (::fstatat(folder.Get(), journal.File.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(now.st_mode) || !SameFile(now, before))
        return keepAside(); // replaced by another file since
    UniqueFd file = OpenForWritingInPlace(folder.Get(), journal.File.Name, now);
    if (!file.Valid())
        return keepAside();
    if (!LockWithin(file.Get(), std::chrono::milliseconds(2000))) {
        outcome.Settled = false;
        return outcome;
    }
    if (::fstat(file.Get(), &now) != 0)
        return keepAside();
    if (SameFileUnchanged(now, before)) {
        removeCopies(); // the write never began
        return outcome;
    }
    std::string contents, oldContents, newContents;
    const bool changedAfter =
        now.st_ctim.tv_sec > before.st_ctim.tv_sec ||
        (now.st_ctim.tv_sec == before.st_ctim.tv_sec && now.st_ctim.tv_nsec >= before.st_ctim.tv_nsec);
    if (!changedAfter || !newCopy.Valid() || !ReadAllOf(file.Get(), contents) ||
        !ReadAllOf(oldCopy.Get(), oldContents) || !ReadAllOf(newCopy.Get(), newContents) ||
        !LeftByACutShortWrite(contents, oldContents, newContents))
        return keepAside();
    if (!PutBackContents(file.Get(), oldCopy.Get(), before))
        return keepAside();
    removeCopies();
    return outcome;
}
