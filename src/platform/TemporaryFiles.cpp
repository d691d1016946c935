/*
 * Creates, removes and renames files written beside a target, with a record entry for each while
 * it is temporary. Creation prefers an unnamed file, which is recorded and then linked to a name;
 * failing that, the name is recorded, the file created and then recorded itself. The entry number
 * in TemporaryFile is given up on removal or after a rename, and 0 means none. errno is saved
 * around clean-up so that the original error survives it.
 */
#include "TemporaryFiles.h"

#include "RewriteRecord.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

constexpr std::string_view kTemporaryMark = ".sorvane-";
constexpr size_t kRandomLength = 6;
constexpr size_t kLongestName = NAME_MAX;

std::string RandomSuffix() {
    static constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    unsigned char bytes[kRandomLength];
    // GRND_NONBLOCK makes the call fail instead of waiting for the kernel's random pool. The
    // fallback needs no secrecy, only variety: the process id and a counter seed it, and a name
    // already taken is met with another attempt.
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static unsigned counter = 0;
        unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter * 40503u;
        for (unsigned char& byte : bytes) {
            seed = seed * 1103515245u + 12345u;
            // The higher bits are taken because the low bits of such a generator repeat after
            // short cycles.
            byte = static_cast<unsigned char>(seed >> 16);
        }
    }
    std::string suffix;
    // sizeof counts the terminating null, so the modulus is 62; a byte of 200 gives index 14, the
    // letter e.
    for (unsigned char byte : bytes)
        suffix += kLetters[byte % (sizeof kLetters - 1)];
    return suffix;
}

std::string TemporaryName(std::string_view forName) {
    // A long name is shortened: the leftover only has to be recognisable, not to name its file.
    const size_t room = kLongestName - 1 - kTemporaryMark.size() - kRandomLength;
    // With NAME_MAX at 255, room is 255 - 1 - 9 - 6 = 239 bytes, so the dot, the mark and the
    // suffix fit after any name.
    return "." + std::string(forName.substr(0, room)) + std::string(kTemporaryMark) + RandomSuffix();
}

// Gives an unnamed file a name: directly where the system lets us, through /proc otherwise.
bool LinkUnnamed(int fd, int folderFd, const std::string& name) {
    if (::linkat(fd, "", folderFd, name.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    // The way through /proc would meet the same taken name, and errno must stay EEXIST for the
    // caller to try another one.
    if (errno == EEXIST)
        return false;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

} // namespace

std::optional<TemporaryFile> CreateTemporaryFile(int folderFd, const std::string& folderPath,
                                                 std::string_view forName, mode_t mode) {
    struct stat folder {};
    if (::fstat(folderFd, &folder) != 0)
        return std::nullopt;
    RecordedPlace place{folderPath, folder.st_dev, folder.st_ino, {}};

    // Made unnamed, so that its device and inode are in the record before any name leads to it.
    UniqueFd unnamed(::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
    if (unnamed.Valid()) {
        TemporaryFile file;
        if (::fstat(unnamed.Get(), &file.Status) != 0)
            return std::nullopt;
        // Only the name changes between attempts; the unnamed file is kept, and each name gets its
        // own entry, which is dropped again if the link fails.
        for (int attempt = 0; attempt < 100; ++attempt) {
            place.Name = TemporaryName(forName);
            const std::uint64_t entry = RecordTemporaryFile(place, unnamed.Get(), file.Status);
            if (entry == 0)
                return std::nullopt;
            if (LinkUnnamed(unnamed.Get(), folderFd, place.Name)) {
                file.Fd = std::move(unnamed);
                file.Name = place.Name;
                file.Entry = entry;
                return file;
            }
            // Saved first, because forgetting the entry could overwrite the errno that decides
            // between another attempt and giving up.
            const int error = errno;
            ForgetRecordEntry(entry);
            if (error != EEXIST) {
                errno = error;
                return std::nullopt;
            }
        }
        return std::nullopt;
    }
    // These errors are taken as a sign that O_TMPFILE is not supported here; any other, such as
    // EACCES, is final.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
        return std::nullopt;

    // A file system without unnamed files: the name goes into the record first, the file after it is made.
    for (int attempt = 0; attempt < 100; ++attempt) {
        place.Name = TemporaryName(forName);
        // This entry covers the gap between creating the file and recording its inode, so it is
        // dropped only once file.Entry exists or the attempt has failed.
        const std::uint64_t nameEntry = RecordTemporaryName(place);
        if (nameEntry == 0)
            return std::nullopt;
        TemporaryFile file;
        file.Name = place.Name;
        file.Fd = UniqueFd(
            ::openat(folderFd, file.Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!file.Fd.Valid()) {
            const int error = errno;
            ForgetRecordEntry(nameEntry);
            if (error != EEXIST) {
                errno = error;
                return std::nullopt;
            }
            continue;
        }
        if (::fstat(file.Fd.Get(), &file.Status) != 0 ||
            (file.Entry = RecordTemporaryFile(place, file.Fd.Get(), file.Status)) == 0) {
            // The name is removed before its entry, so the file does not stand there unrecorded in
            // between.
            const int error = errno;
            ::unlinkat(folderFd, file.Name.c_str(), 0);
            ForgetRecordEntry(nameEntry);
            errno = error;
            return std::nullopt;
        }
        ForgetRecordEntry(nameEntry);
        return file;
    }
    return std::nullopt;
}

// Unlinks before forgetting, for the same reason as in CreateTemporaryFile; the zeroed Entry marks
// the file as no longer recorded.
void RemoveTemporaryFile(int folderFd, TemporaryFile& file) {
    const int error = errno;
    ::unlinkat(folderFd, file.Name.c_str(), 0);
    ForgetRecordEntry(file.Entry);
    file.Entry = 0;
    errno = error;
}

void TemporaryFileRenamed(TemporaryFile& file) {
    ForgetRecordEntry(file.Entry);
    file.Entry = 0;
}

bool RenameWithoutReplacing(int folderFd, const std::string& from, const std::string& to) {
    if (::renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only errors that point to an unsupported flag lead to the fallback; EEXIST is already the
    // answer. In the fallback both names lead to the same file until the old one is unlinked.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // A file system without that kind of rename: a second link fails just as well when the name is taken.
    if (::linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) != 0)
        return false;
    ::unlinkat(folderFd, from.c_str(), 0);
    return true;
}
