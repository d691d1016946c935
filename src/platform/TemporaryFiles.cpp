#include "TemporaryFiles.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

constexpr std::string_view kTemporaryMark = ".sorvane-";
constexpr std::string_view kJournalMark = ".sorvane-journal-";
constexpr size_t kRandomLength = 6;
constexpr size_t kLongestName = NAME_MAX;

bool IsAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string RandomSuffix() {
    static constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    unsigned char bytes[kRandomLength];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static unsigned counter = 0;
        unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter * 40503u;
        for (unsigned char& byte : bytes) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<unsigned char>(seed >> 16);
        }
    }
    std::string suffix;
    for (unsigned char byte : bytes)
        suffix += kLetters[byte % (sizeof kLetters - 1)];
    return suffix;
}

} // namespace

std::optional<TemporaryFile> CreateTemporaryFile(int folderFd, std::string_view forName, mode_t mode) {
    // A long name is shortened: the leftover only has to be recognisable, not to name its file.
    const size_t room = kLongestName - 1 - kTemporaryMark.size() - kRandomLength;
    const std::string_view base = forName.substr(0, room);
    for (int attempt = 0; attempt < 100; ++attempt) {
        TemporaryFile file;
        file.Name = "." + std::string(base) + std::string(kTemporaryMark) + RandomSuffix();
        file.Fd = UniqueFd(::openat(folderFd, file.Name.c_str(),
                                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (file.Fd.Valid()) {
            ::flock(file.Fd.Get(), LOCK_EX | LOCK_NB);
            return file;
        }
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

bool IsTemporaryFileName(std::string_view name) {
    const size_t tail = kTemporaryMark.size() + kRandomLength;
    if (name.size() < 1 + tail || name.front() != '.')
        return false;
    if (name.substr(name.size() - tail, kTemporaryMark.size()) != kTemporaryMark)
        return false;
    for (char c : name.substr(name.size() - kRandomLength))
        if (!IsAlphanumeric(c))
            return false;
    return true;
}

bool RenameWithoutReplacing(int folderFd, const std::string& from, const std::string& to) {
    if (::renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // A file system without that kind of rename: a second link fails just as well when the name is taken.
    if (::linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) != 0)
        return false;
    ::unlinkat(folderFd, from.c_str(), 0);
    return true;
}

std::string JournalName(const JournalFor& file) {
    char numbers[40];
    auto [end, error] = std::to_chars(numbers, numbers + sizeof numbers, static_cast<unsigned long long>(file.Inode), 16);
    *end++ = '-';
    end = std::to_chars(end, numbers + sizeof numbers, static_cast<unsigned>(file.Mode & 07777), 8).ptr;
    std::string name = "." + file.Name + std::string(kJournalMark) + std::string(numbers, end);
    if (file.Name.empty() || name.size() > kLongestName)
        return {};
    return name;
}

std::optional<JournalFor> ParseJournalName(std::string_view name) {
    const size_t mark = name.rfind(kJournalMark);
    if (name.empty() || name.front() != '.' || mark == std::string_view::npos || mark < 2)
        return std::nullopt;
    const std::string_view numbers = name.substr(mark + kJournalMark.size());
    const size_t dash = numbers.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const std::string_view inode = numbers.substr(0, dash);
    const std::string_view mode = numbers.substr(dash + 1);
    unsigned long long inodeValue = 0;
    unsigned modeValue = 0;
    const auto inodeEnd = std::from_chars(inode.data(), inode.data() + inode.size(), inodeValue, 16);
    const auto modeEnd = std::from_chars(mode.data(), mode.data() + mode.size(), modeValue, 8);
    if (inode.empty() || mode.empty() || inodeEnd.ec != std::errc() || inodeEnd.ptr != inode.data() + inode.size() ||
        modeEnd.ec != std::errc() || modeEnd.ptr != mode.data() + mode.size() || modeValue > 07777)
        return std::nullopt;
    JournalFor file;
    file.Name = std::string(name.substr(1, mark - 1));
    file.Inode = static_cast<ino_t>(inodeValue);
    file.Mode = static_cast<mode_t>(modeValue);
    return file;
}
