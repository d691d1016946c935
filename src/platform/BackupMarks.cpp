/*
 * Recognises backups by an extended attribute first and by a text record second. SetBackupMark
 * writes the attribute; where that fails, callers can pass the entry's status to RecordBackup,
 * which turns it into a key and appends it to the record file. CarriesBackupMark asks in the same
 * order. Both record paths share one process-wide Record, whose mutex covers the set in memory,
 * its loading and the appending.
 */
#include "BackupMarks.h"

#include "StateHome.h"

#include "ExtendedAttributes.h"
#include "FileDescriptor.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <set>
#include <sstream>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>

namespace {

// One line of the record: "F device inode seconds nanoseconds" for a copy, "D device inode path" for a
// folder.
using RecordedBackup = std::tuple<char, unsigned long long, unsigned long long, std::string>;

std::string ChangeTimeText(const struct stat& status) {
    return std::to_string(status.st_ctim.tv_sec) + " " + std::to_string(status.st_ctim.tv_nsec);
}

// The kind decides the last field: a folder's change time moves whenever an entry is added to it,
// so its path is used instead. A copy keeps its key when moved within its file system only if its
// change time stays the same.
RecordedBackup KeyOf(const struct stat& status, const std::string& nativePath) {
    const bool folder = S_ISDIR(status.st_mode);
    return {folder ? 'D' : 'F', static_cast<unsigned long long>(status.st_dev),
            static_cast<unsigned long long>(status.st_ino), folder ? nativePath : ChangeTimeText(status)};
}

// Opens (making what is missing) a folder of ours: not a link, owned by us, written by no one else.
UniqueFd OpenPrivateFolder(int parent, const char* name, bool mustBePrivate, bool create) {
    if (create && ::mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
        return UniqueFd();
    UniqueFd folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!folder.Valid() || ::fstat(folder.Get(), &status) != 0)
        return UniqueFd();
    // Any group or other bit refuses the folder: 0750 & 0077 leaves 0050, while 0700 leaves 0.
    if (mustBePrivate && (status.st_uid != ::geteuid() || (status.st_mode & 0077) != 0))
        return UniqueFd();
    return folder;
}

// Made only when something is recorded; reading never creates anything.
UniqueFd OpenRecordFolder(bool create) {
    const std::string stateHome = StateHome();
    if (stateHome.empty())
        return UniqueFd();
    UniqueFd folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::istringstream parts(stateHome);
    std::string part;
    // Each part is opened from the one before, so a link at any level ends the walk with an
    // invalid descriptor. The leading slash of "/home/u" yields an empty first part, which is
    // skipped.
    while (folder.Valid() && std::getline(parts, part, '/'))
        if (!part.empty())
            folder = OpenPrivateFolder(folder.Get(), part.c_str(), false, create);
    // Only this last folder must be private; the ones above it, such as the root, may belong to
    // others.
    if (folder.Valid())
        folder = OpenPrivateFolder(folder.Get(), kStateFolderName, true, create);
    return folder;
}

constexpr char kRecordName[] = "backup-marks";

class Record {
public:
    bool Holds(const RecordedBackup& key) {
        std::lock_guard lock(mutex_);
        Load();
        return entries_.count(key) != 0;
    }

    void Add(const RecordedBackup& key) {
        std::lock_guard lock(mutex_);
        Load();
        // The key enters the set before the file is touched, so this run knows the backup even if
        // no line can be written. A key already held adds no second line.
        if (!entries_.insert(key).second)
            return;
        UniqueFd folder = OpenRecordFolder(true);
        if (!folder.Valid())
            return;
        UniqueFd file(::openat(folder.Get(), kRecordName, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        const auto& [kind, device, inode, rest] = key;
        if (file.Valid())
            WriteAll(file.Get(), std::string(1, kind) + " " + std::to_string(device) + " " + std::to_string(inode) +
                                     " " + rest + "\n");
    }

private:
    // Read once for each state folder (the environment names it), and kept up to date from then on.
    void Load() {
        const std::string from = StateHome();
        // The optional starts empty and so differs from any string, which makes the first call
        // load even when StateHome gives an empty one.
        if (from == loadedFrom_)
            return;
        // Set before the file is opened, so a missing or refused record counts as an empty one and
        // is not looked for again on each call.
        loadedFrom_ = from;
        entries_.clear();
        UniqueFd folder = OpenRecordFolder(false);
        if (!folder.Valid())
            return;
        UniqueFd file(::openat(folder.Get(), kRecordName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat status {};
        if (!file.Valid() || ::fstat(file.Get(), &status) != 0 || status.st_uid != ::geteuid())
            return;
        std::string text;
        char block[65536];
        for (ssize_t got; (got = ::read(file.Get(), block, sizeof block)) > 0;)
            text.append(block, static_cast<std::size_t>(got));
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            char kind = 0;
            unsigned long long device = 0, inode = 0;
            // A line without a kind and two numbers is skipped, and the lines after it still load.
            if (!(fields >> kind >> device >> inode) || (kind != 'F' && kind != 'D'))
                continue;
            // Drops the one space after the inode, so the rest matches KeyOf exactly: "D 2049 77
            // /home/a b" leaves "/home/a b", inner space included.
            fields.get();
            std::string rest;
            std::getline(fields, rest);
            entries_.insert({kind, device, inode, rest});
        }
    }

    std::mutex mutex_;
    std::optional<std::string> loadedFrom_;
    std::set<RecordedBackup> entries_;
};

Record& TheRecord() {
    static Record record;
    return record;
}

} // namespace

// The value is the effective user id, but CarriesBackupMark looks only for the attribute's name.
// On false, errno still tells CarryOverMetadata why.
bool SetBackupMark(int fd) {
    const std::string owner = std::to_string(::geteuid());
    return ::fsetxattr(fd, kBackupMarkName, owner.data(), owner.size(), 0) == 0;
}

void RecordBackup(const struct stat& status, const std::string& nativePath) {
    TheRecord().Add(KeyOf(status, nativePath));
}

bool CarriesBackupMark(const std::string& nativePath, const struct stat& status) {
    // With size 0 the call copies nothing and gives the value's length, so even an empty value
    // counts as a mark.
    if (::lgetxattr(nativePath.c_str(), kBackupMarkName, nullptr, 0) >= 0)
        return true;
    // The record also serves a copy moved here from a file system without user attributes.
    return TheRecord().Holds(KeyOf(status, nativePath));
}
