#include "RewriteRecord.h"

#include "BackupMarks.h"
#include "BirthTime.h"
#include "StateHome.h"

#include "FileDescriptor.h"
#include "InPlaceRewrite.h"
#include "NativePath.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

// A folder that no other user can change: owned by this user or root, and not writable by others unless
// sticky (as /tmp is, where nobody may rename or remove what is not theirs).
bool OnlyTrustedCanChange(const struct stat& status) {
    if (status.st_uid != ::geteuid() && status.st_uid != 0)
        return false;
    return (status.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (status.st_mode & S_ISVTX) != 0;
}

// Walks to the folder one component at a time, making what is missing (0700). A link on the way is
// followed only when this user or root owns it; the last `own` folders must be this user's and are made
// private to it.
UniqueFd OpenTrustedFolder(const std::string& path, int own) {
    if (path.empty() || path.front() != '/') {
        errno = ENOENT;
        return UniqueFd();
    }
    std::vector<std::string> parts;
    std::stringstream split(path);
    for (std::string part; std::getline(split, part, '/');)
        if (!part.empty() && part != ".")
            parts.push_back(part);
    UniqueFd current(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t index = 0; index < parts.size() && current.Valid(); ++index) {
        const std::string& part = parts[index];
        if (part == "..") {
            errno = EINVAL;
            return UniqueFd();
        }
        const bool ours = index + own >= parts.size();
        struct stat entry {};
        if (::fstatat(current.Get(), part.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || (::mkdirat(current.Get(), part.c_str(), 0700) != 0 && errno != EEXIST))
                return UniqueFd();
            if (::fstatat(current.Get(), part.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
                return UniqueFd();
        }
        int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        if (S_ISLNK(entry.st_mode)) {
            if (ours || (entry.st_uid != ::geteuid() && entry.st_uid != 0)) {
                errno = EPERM;
                return UniqueFd();
            }
        } else {
            flags |= O_NOFOLLOW;
        }
        UniqueFd next(::openat(current.Get(), part.c_str(), flags));
        struct stat status {};
        if (!next.Valid() || ::fstat(next.Get(), &status) != 0)
            return UniqueFd();
        if (ours) {
            if (status.st_uid != ::geteuid()) {
                errno = EPERM;
                return UniqueFd();
            }
            if ((status.st_mode & 077) != 0 && ::fchmod(next.Get(), 0700) != 0)
                return UniqueFd();
        } else if (!OnlyTrustedCanChange(status)) {
            errno = EPERM;
            return UniqueFd();
        }
        current = std::move(next);
    }
    return current;
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = bytes.empty() ? "-" : "";
    for (unsigned char c : bytes) {
        text += kDigits[c >> 4];
        text += kDigits[c & 15];
    }
    return text;
}

bool FromHex(std::string_view text, std::string& bytes) {
    bytes.clear();
    if (text == "-")
        return true;
    if (text.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        const auto result = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        if (result.ec != std::errc() || result.ptr != text.data() + i + 2)
            return false;
        bytes += static_cast<char>(value);
    }
    return true;
}

std::string PlaceFields(const RecordedPlace& place) {
    return std::to_string(place.FolderDevice) + " " + std::to_string(place.FolderInode) + " " +
           Hex(place.FolderPath) + " " + Hex(place.Name);
}

std::string StatusFields(const struct stat& status) {
    std::string text;
    for (const unsigned long long value :
         {static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino),
          static_cast<unsigned long long>(status.st_uid), static_cast<unsigned long long>(status.st_gid),
          static_cast<unsigned long long>(status.st_mode), static_cast<unsigned long long>(status.st_size),
          static_cast<unsigned long long>(status.st_nlink),
          static_cast<unsigned long long>(status.st_atim.tv_sec),
          static_cast<unsigned long long>(status.st_atim.tv_nsec),
          static_cast<unsigned long long>(status.st_mtim.tv_sec),
          static_cast<unsigned long long>(status.st_mtim.tv_nsec),
          static_cast<unsigned long long>(status.st_ctim.tv_sec),
          static_cast<unsigned long long>(status.st_ctim.tv_nsec)})
        text += " " + std::to_string(value);
    return text;
}

// Reads the fields of one line back; false when the line is not whole.
class Fields {
public:
    explicit Fields(const std::string& line) : split_(line) {}

    bool Number(unsigned long long& value) {
        std::string word;
        if (!(split_ >> word))
            return false;
        const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
        return result.ec == std::errc() && result.ptr == word.data() + word.size();
    }
    bool Text(std::string& value) {
        std::string word;
        return (split_ >> word) && FromHex(word, value);
    }
    bool Place(RecordedPlace& place) {
        unsigned long long device = 0, inode = 0;
        if (!Number(device) || !Number(inode) || !Text(place.FolderPath) || !Text(place.Name))
            return false;
        place.FolderDevice = static_cast<dev_t>(device);
        place.FolderInode = static_cast<ino_t>(inode);
        return true;
    }
    bool Status(struct stat& status) {
        unsigned long long v[13];
        for (unsigned long long& value : v)
            if (!Number(value))
                return false;
        status = {};
        status.st_dev = static_cast<dev_t>(v[0]);
        status.st_ino = static_cast<ino_t>(v[1]);
        status.st_uid = static_cast<uid_t>(v[2]);
        status.st_gid = static_cast<gid_t>(v[3]);
        status.st_mode = static_cast<mode_t>(v[4]);
        status.st_size = static_cast<off_t>(v[5]);
        status.st_nlink = static_cast<nlink_t>(v[6]);
        status.st_atim = {static_cast<time_t>(v[7]), static_cast<long>(v[8])};
        status.st_mtim = {static_cast<time_t>(v[9]), static_cast<long>(v[10])};
        status.st_ctim = {static_cast<time_t>(v[11]), static_cast<long>(v[12])};
        return true;
    }

private:
    std::istringstream split_;
};

constexpr std::string_view kRecordPrefix = "run-";

// This process's record file, opened on first use and locked for the life of the process.
class ProcessRecord {
public:
    ~ProcessRecord() {
        std::lock_guard lock(mutex_);
        // Nothing under way: the record is no longer needed (a record left behind is judged by its entries).
        if (fd_.Valid() && owner_ == ::getpid() && live_.empty())
            ::unlinkat(folder_.Get(), name_.c_str(), 0);
    }

    // Entries written by several threads share their flushes: a thread whose line went out before a
    // flush began needs no flush of its own.
    std::uint64_t Append(const std::string& kind, const std::string& fields, bool live, bool durable = true) {
        std::uint64_t entry = 0;
        std::uint64_t written = 0;
        int fd = -1;
        {
            std::lock_guard lock(mutex_);
            if (!OpenLocked())
                return 0;
            entry = next_++;
            const std::string line = kind + " " + std::to_string(entry) + " " + fields + "\n";
            if (!WriteAll(fd_.Get(), line))
                return 0;
            written = ++written_;
            fd = fd_.Get();
            if (live)
                live_.insert(entry);
        }
        if (!durable)
            return entry;
        std::lock_guard flushing(flushMutex_);
        if (flushed_ >= written && flushedFd_ == fd)
            return entry;
        std::uint64_t upTo = 0;
        {
            std::lock_guard lock(mutex_);
            upTo = written_;
        }
        if (::fdatasync(fd) != 0) {
            Forget(entry);
            return 0;
        }
        flushed_ = upTo;
        flushedFd_ = fd;
        return entry;
    }

    void Forget(std::uint64_t entry) {
        std::lock_guard lock(mutex_);
        if (live_.erase(entry) && live_.empty() && fd_.Valid())
            ::ftruncate(fd_.Get(), 0); // everything is done; a lost truncation only leaves entries to check
    }

    bool Close(std::uint64_t entry) {
        std::lock_guard lock(mutex_);
        if (!fd_.Valid())
            return false;
        const std::string line = "C " + std::to_string(entry) + "\n";
        if (!WriteAll(fd_.Get(), line) || ::fdatasync(fd_.Get()) != 0)
            return false;
        if (live_.erase(entry) && live_.empty())
            ::ftruncate(fd_.Get(), 0);
        return true;
    }

    std::string OwnName() {
        std::lock_guard lock(mutex_);
        return owner_ == ::getpid() ? name_ : std::string();
    }

private:
    bool OpenLocked() {
        // A child process made by fork has a record of its own.
        if (fd_.Valid() && owner_ == ::getpid())
            return true;
        fd_ = UniqueFd();
        live_.clear();
        UniqueFd folder = OpenTrustedFolder(RecordFolder(), 2);
        if (!folder.Valid())
            return false;
        unsigned char random[8] = {};
        if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random))
            for (unsigned char& byte : random)
                byte = static_cast<unsigned char>(std::rand());
        const std::string name = std::string(kRecordPrefix) + std::to_string(::getpid()) + "-" +
                                 Hex(std::string_view(reinterpret_cast<const char*>(random), sizeof random));
        UniqueFd fd(::openat(folder.Get(), name.c_str(),
                             O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.Valid())
            return false;
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 || !FlushToDisk(folder.Get())) {
            ::unlinkat(folder.Get(), name.c_str(), 0);
            return false;
        }
        fd_ = std::move(fd);
        folder_ = std::move(folder);
        name_ = name;
        owner_ = ::getpid();
        return true;
    }

    std::mutex mutex_;
    std::mutex flushMutex_;
    std::uint64_t written_ = 0;
    std::uint64_t flushed_ = 0;
    int flushedFd_ = -1;
    UniqueFd fd_;
    UniqueFd folder_;
    std::string name_;
    pid_t owner_ = 0;
    std::uint64_t next_ = 1;
    std::set<std::uint64_t> live_;
};

ProcessRecord& Record() {
    static ProcessRecord record;
    return record;
}

struct TemporaryEntry {
    RecordedPlace Place;
    bool NameOnly = false;
    struct stat Status {};
    unsigned long long Born = 0; // birth time in nanoseconds, 0 where the file system keeps none
};

struct BackupLinkEntry {
    RecordedPlace Backup;
    RecordedPlace File;
    struct stat Status {};
};

struct ReadRecord {
    std::map<std::uint64_t, BackupLinkEntry> BackupLinks;
    std::map<std::uint64_t, TemporaryEntry> Temporaries;
    std::map<std::uint64_t, JournalEntry> Journals;
};

ReadRecord ParseRecord(int fd) {
    ReadRecord record;
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    std::set<std::uint64_t> closed;
    std::size_t start = 0;
    // A last line without its line feed was cut short by the interruption: the file it would have named
    // was never made or touched.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        Fields fields(text.substr(start + 2, end - start - 2));
        const char kind = text[start];
        unsigned long long entry = 0;
        if (end - start < 3 || !fields.Number(entry))
            continue;
        if (kind == 'T') {
            TemporaryEntry temporary;
            if (fields.Place(temporary.Place) && fields.Status(temporary.Status) &&
                fields.Number(temporary.Born))
                record.Temporaries[entry] = temporary;
        } else if (kind == 'N') {
            TemporaryEntry temporary;
            temporary.NameOnly = true;
            if (fields.Place(temporary.Place))
                record.Temporaries[entry] = temporary;
        } else if (kind == 'B') {
            BackupLinkEntry link;
            if (fields.Place(link.Backup) && fields.Place(link.File) && fields.Status(link.Status))
                record.BackupLinks[entry] = link;
        } else if (kind == 'J') {
            JournalEntry journal;
            if (fields.Place(journal.File) && fields.Status(journal.Before) &&
                fields.Place(journal.OldCopy) && fields.Status(journal.OldCopyStatus) &&
                fields.Place(journal.NewCopy) && fields.Status(journal.NewCopyStatus))
                record.Journals[entry] = journal;
        } else if (kind == 'C') {
            closed.insert(entry);
        }
    }
    for (std::uint64_t entry : closed)
        record.Journals.erase(entry);
    return record;
}

// A temporary file goes only when the recorded folder still holds, under the recorded name, the very file
// that was recorded (device, inode, this user's), or, for a name recorded before its file was made, an
// empty file of this user's with one name.
void RemoveRecordedTemporary(const TemporaryEntry& temporary) {
    UniqueFd folder = OpenRecordedFolder(temporary.Place);
    struct stat now {};
    if (!folder.Valid() ||
        ::fstatat(folder.Get(), temporary.Place.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISREG(now.st_mode) || now.st_uid != ::geteuid() || now.st_nlink != 1)
        return;
    if (temporary.NameOnly
            ? now.st_size != 0
            : (now.st_dev != temporary.Status.st_dev || now.st_ino != temporary.Status.st_ino ||
               temporary.Status.st_uid != ::geteuid()))
        return;
    if (!temporary.NameOnly && temporary.Born != 0 &&
        BirthTime(folder.Get(), temporary.Place.Name.c_str(), AT_SYMLINK_NOFOLLOW) != temporary.Born)
        return;
    ::unlinkat(folder.Get(), temporary.Place.Name.c_str(), 0);
}

// A backup made as a second name of a file before its rename: where the file still has the same inode
// under its own name, the rename never happened and the name goes (the file is unchanged and the name
// would lead to the live file); where it has not, the old file is the backup alone and gets its mark.
void SettleBackupLink(const BackupLinkEntry& link) {
    UniqueFd folder = OpenRecordedFolder(link.Backup);
    struct stat now {};
    if (!folder.Valid() ||
        ::fstatat(folder.Get(), link.Backup.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(now.st_mode) || now.st_uid != ::geteuid() || now.st_dev != link.Status.st_dev ||
        now.st_ino != link.Status.st_ino)
        return;
    UniqueFd fileFolder = OpenRecordedFolder(link.File);
    struct stat file {};
    const bool replaced =
        !fileFolder.Valid() ||
        ::fstatat(fileFolder.Get(), link.File.Name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0 ||
        file.st_dev != now.st_dev || file.st_ino != now.st_ino;
    if (!replaced) {
        ::unlinkat(folder.Get(), link.Backup.Name.c_str(), 0);
        return;
    }
    UniqueFd backup(
        ::openat(folder.Get(), link.Backup.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (backup.Valid() && !SetBackupMark(backup.Get()) && ::fstat(backup.Get(), &now) == 0)
        RecordBackup(now, link.Backup.FolderPath + "/" + link.Backup.Name);
}

} // namespace

UniqueFd OpenRecordedFolder(const RecordedPlace& place) {
    UniqueFd folder(::open(place.FolderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (!folder.Valid() || ::fstat(folder.Get(), &status) != 0 || status.st_dev != place.FolderDevice ||
        status.st_ino != place.FolderInode)
        return UniqueFd();
    return folder;
}

std::string WantedRecordFolder() {
    const std::string home = StateHome();
    return home.empty() ? std::string() : home + "/" + kStateFolderName + "/pending";
}

std::string RecordFolder() {
    const std::string folder = WantedRecordFolder();
    if (folder.empty()) {
        errno = ENOENT;
        return {};
    }
    if (!OpenTrustedFolder(folder, 2).Valid())
        return {};
    return folder;
}

std::uint64_t RecordTemporaryFile(const RecordedPlace& place, int fd, const struct stat& file) {
    return Record().Append(
        "T", PlaceFields(place) + StatusFields(file) + " " + std::to_string(BirthTime(fd, "", AT_EMPTY_PATH)),
        true);
}

std::uint64_t RecordBackupLink(const RecordedPlace& backup, const RecordedPlace& file,
                               const struct stat& status) {
    // Not flushed: a kill loses nothing written, and the link itself is flushed only with its folder.
    return Record().Append("B", PlaceFields(backup) + " " + PlaceFields(file) + StatusFields(status), true,
                           false);
}

std::uint64_t RecordTemporaryName(const RecordedPlace& place) {
    return Record().Append("N", PlaceFields(place), true);
}

std::uint64_t RecordJournal(const JournalEntry& journal) {
    return Record().Append("J",
                           PlaceFields(journal.File) + StatusFields(journal.Before) + " " +
                               PlaceFields(journal.OldCopy) + StatusFields(journal.OldCopyStatus) + " " +
                               PlaceFields(journal.NewCopy) + StatusFields(journal.NewCopyStatus),
                           true);
}

void ForgetRecordEntry(std::uint64_t entry) {
    if (entry != 0)
        Record().Forget(entry);
}

bool RecordJournalClosed(std::uint64_t entry) {
    return entry != 0 && Record().Close(entry);
}

std::vector<KeptOldContents> RecoverInterruptedRewrites() {
    std::vector<KeptOldContents> kept;
    UniqueFd folder = OpenTrustedFolder(RecordFolder(), 2);
    if (!folder.Valid())
        return kept;
    const std::string own = Record().OwnName();
    std::vector<std::string> names;
    if (DIR* listing = ::fdopendir(::dup(folder.Get()))) {
        while (const dirent* item = ::readdir(listing))
            if (std::string_view(item->d_name).starts_with(kRecordPrefix) && item->d_name != own)
                names.emplace_back(item->d_name);
        ::closedir(listing);
    }
    for (const std::string& name : names) {
        UniqueFd fd(::openat(folder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_uid != ::geteuid())
            continue;
        // Held by a copy of the program that is still running.
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        const ReadRecord record = ParseRecord(fd.Get());
        bool settled = true;
        for (const auto& [entry, journal] : record.Journals) {
            const JournalOutcome outcome = RecoverWriteInPlace(journal);
            if (outcome.Kept)
                kept.push_back({NameFromDisk(journal.File.FolderPath + "/" + journal.File.Name),
                                NameFromDisk(journal.File.FolderPath + "/" + *outcome.Kept)});
            settled = settled && outcome.Settled;
        }
        // A journal that could not be judged now (its file busy) is judged again by a later run, with the
        // copies it needs.
        if (!settled)
            continue;
        for (const auto& [entry, link] : record.BackupLinks)
            SettleBackupLink(link);
        for (const auto& [entry, temporary] : record.Temporaries)
            RemoveRecordedTemporary(temporary);
        ::unlinkat(folder.Get(), name.c_str(), 0);
        FlushToDisk(folder.Get());
    }
    return kept;
}
