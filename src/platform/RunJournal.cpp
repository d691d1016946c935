#include "RunJournal.h"

#include "BirthTime.h"
#include "CarryOverMetadata.h"
#include "DiscardedFolders.h"
#include "ExtendedAttributes.h"
#include "FileDescriptor.h"
#include "FolderNames.h"
#include "InterruptedRewrites.h"
#include "KnownFolders.h"
#include "LinkHeldFile.h"
#include "NativePath.h"
#include "OpenedFile.h"
#include "RewriteTarget.h"
#include "Sha256.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr char kJournalName[] = "journal";
constexpr char kNewJournalName[] = "journal.new";
// Version 1 journals said where a file was by its folder's path alone; an undo reached through that path
// could be led elsewhere by a folder swapped for a link, so they are read as nothing to undo.
constexpr char kHeader[] = "sorvane-run-journal 2 sha256\n";
constexpr char kUndoneLine[] = "undone";
constexpr char kEndedLine[] = "ended";
constexpr char kOldPrefix[] = "old-";

std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        text += digits[static_cast<unsigned char>(byte) >> 4];
        text += digits[static_cast<unsigned char>(byte) & 15];
    }
    return text;
}

std::optional<std::string> FromHex(std::string_view text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high << 4 | low);
    }
    return bytes;
}

std::string HashOf(std::string_view contents) {
    return Sha256Hex(contents);
}

std::int64_t Nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

struct timespec Timespec(std::int64_t nanoseconds) {
    return {static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameState(const struct stat& a, const struct stat& b) {
    return SameFile(a, b) && a.st_size == b.st_size && Nanoseconds(a.st_mtim) == Nanoseconds(b.st_mtim) &&
           Nanoseconds(a.st_ctim) == Nanoseconds(b.st_ctim);
}

// Whether the folder open as fd is a real folder of this user that no one else may enter: then nothing
// in it can have been put there by someone else.
bool IsOwnPrivateFolder(int fd) {
    struct stat status {};
    return fd >= 0 && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & 077) == 0;
}

// The journal's folder, used only when it is a private folder of this user's.
UniqueFd OpenOwnFolder(const std::string& native) {
    UniqueFd fd(::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return IsOwnPrivateFolder(fd.Get()) ? std::move(fd) : UniqueFd();
}

// The folder that holds the journal's folder, made where missing (every folder made private), and used
// only when it belongs to this user and no one else may change what is in it.
UniqueFd OpenOwnParentFolder(const std::string& native) {
    for (std::size_t at = 1; at <= native.size(); ++at)
        if (at == native.size() || native[at] == '/')
            if (::mkdir(native.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST)
                return UniqueFd();
    UniqueFd fd(::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0 || status.st_uid != ::geteuid() ||
        (status.st_mode & 022) != 0)
        return UniqueFd();
    return fd;
}

bool ReadAll(int fd, std::string& contents) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return false;
    contents.assign(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t got = 0;
    while (got < contents.size()) {
        const ssize_t read = ::read(fd, contents.data() + got, contents.size() - got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return false;
        got += static_cast<std::size_t>(read);
    }
    return true;
}

// Copies the `size` bytes of the file open as `from` into `to` a piece at a time (a copy of a large file
// never holds it whole in memory), and gives their hash.
bool CopyHashing(int from, int to, std::uint64_t size, std::string& hash) {
    constexpr std::size_t kPiece = 1u << 20;
    std::string piece(static_cast<std::size_t>(std::min<std::uint64_t>(size, kPiece)), '\0');
    Sha256 digest;
    for (std::uint64_t copied = 0; copied < size;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(size - copied, piece.size()));
        const ssize_t got = ::read(from, piece.data(), want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        const std::string_view read(piece.data(), static_cast<std::size_t>(got));
        if (!WriteAll(to, read))
            return false;
        digest.Add(read);
        copied += static_cast<std::uint64_t>(got);
    }
    // A file that grew since its status was taken is no longer what the run read.
    char more = 0;
    if (::read(from, &more, 1) != 0)
        return false;
    hash = digest.HexDigest();
    return true;
}

bool HasArchive(int fd) {
    const auto all = ReadExtendedAttributes(fd);
    return all && std::any_of(all->begin(), all->end(), [](const ExtendedAttribute& attribute) {
               return attribute.Name == kArchiveAttributeName;
           });
}

UniqueFd OpenForReading(int folderFd, const std::string& name) {
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    UniqueFd fd(::openat(folderFd, name.c_str(), flags | O_NOATIME));
    if (!fd.Valid() && errno == EPERM)
        fd = UniqueFd(::openat(folderFd, name.c_str(), flags));
    return fd;
}

// One rewritten file: where it is, where its old contents are, what it was and what the run wrote.
struct Entry {
    std::string Kept = "-"; // the name of the old contents in the journal's folder (L and C)
    // L: a hard link to the old file itself; C: a copy of its contents; B: the run's backup of the file,
    // a hard link to the old file itself in the file's folder or a subfolder of it
    char Kind = 'L';
    // How the run reached the file (code page): the listed folder it was found under and its path.
    std::string Listed;
    std::string RunPath;
    std::string Folder; // on disk, where the file itself lies (a link followed)
    std::string Name;
    std::uint64_t FolderDevice = 0, FolderInode = 0;
    std::uint64_t Device = 0, Inode = 0, Size = 0;
    std::uint64_t Owner = 0, Group = 0, Mode = 0;
    std::int64_t Accessed = 0, Modified = 0;
    bool Archive = false;
    std::string OldHash = "-";
    std::uint64_t NewSize = 0;
    std::string NewHash;
    // B only: the backup's folder (a name in the file's folder, empty for the folder itself) and name,
    // on disk, and when the old file was made (with its device and inode, it names that file only).
    std::string BackupSubfolder;
    std::uint64_t BackupFolderDevice = 0, BackupFolderInode = 0;
    std::string BackupName;
    std::uint64_t Born = 0;
};

std::string Format(const Entry& entry) {
    std::ostringstream line;
    line << "F\t" << entry.Kept << '\t' << entry.Kind << '\t' << Hex(entry.Listed) << '\t'
         << Hex(entry.RunPath) << '\t' << Hex(entry.Folder) << '\t' << Hex(entry.Name) << '\t'
         << entry.FolderDevice << '\t' << entry.FolderInode << '\t' << entry.Device << '\t' << entry.Inode
         << '\t' << entry.Size << '\t' << entry.Owner << '\t' << entry.Group << '\t' << entry.Mode << '\t'
         << entry.Accessed << '\t' << entry.Modified << '\t' << entry.Archive << '\t' << entry.OldHash << '\t'
         << entry.NewSize << '\t' << entry.NewHash;
    if (entry.Kind == 'B')
        line << '\t' << Hex(entry.BackupSubfolder) << '\t' << entry.BackupFolderDevice << '\t'
             << entry.BackupFolderInode << '\t' << Hex(entry.BackupName) << '\t' << entry.Born;
    line << '\n';
    return line.str();
}

std::optional<Entry> Parse(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos)
            break;
        from = tab + 1;
    }
    if (fields.size() < 21 || fields[0] != "F" || fields[2].size() != 1)
        return std::nullopt;
    Entry entry;
    entry.Kept = fields[1];
    entry.Kind = fields[2][0];
    const bool backup = entry.Kind == 'B';
    if (fields.size() != (backup ? 26u : 21u))
        return std::nullopt;
    const auto listed = FromHex(fields[3]);
    const auto runPath = FromHex(fields[4]);
    const auto folder = FromHex(fields[5]);
    const auto name = FromHex(fields[6]);
    if (!listed || !runPath || !folder || !name || listed->empty() ||
        (!backup && (entry.Kept.rfind(kOldPrefix, 0) != 0 || entry.Kept.find('/') != std::string::npos)))
        return std::nullopt;
    if (backup) {
        const auto subfolder = FromHex(fields[21]);
        const auto backupName = FromHex(fields[24]);
        if (!subfolder || !backupName || backupName->empty() || subfolder->find('/') != std::string::npos ||
            backupName->find('/') != std::string::npos || *subfolder == "." || *subfolder == "..")
            return std::nullopt;
        entry.BackupSubfolder = *subfolder;
        entry.BackupName = *backupName;
    }
    entry.Listed = *listed;
    entry.RunPath = *runPath;
    entry.Folder = *folder;
    entry.Name = *name;
    try {
        entry.FolderDevice = std::stoull(fields[7]);
        entry.FolderInode = std::stoull(fields[8]);
        entry.Device = std::stoull(fields[9]);
        entry.Inode = std::stoull(fields[10]);
        entry.Size = std::stoull(fields[11]);
        entry.Owner = std::stoull(fields[12]);
        entry.Group = std::stoull(fields[13]);
        entry.Mode = std::stoull(fields[14]);
        entry.Accessed = std::stoll(fields[15]);
        entry.Modified = std::stoll(fields[16]);
        entry.Archive = fields[17] == "1";
        entry.NewSize = std::stoull(fields[19]);
        if (backup) {
            entry.BackupFolderDevice = std::stoull(fields[22]);
            entry.BackupFolderInode = std::stoull(fields[23]);
            entry.Born = std::stoull(fields[25]);
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    entry.OldHash = fields[18];
    entry.NewHash = fields[20];
    return entry;
}

// The file as the run named it (through a link, where it followed one).
std::string CodePagePath(const Entry& entry) {
    return entry.RunPath;
}

} // namespace

RunJournal::RunJournal(std::string folder, std::optional<std::uint64_t> bound)
    : folder_(std::move(folder)), bound_(bound) {}

namespace {

// A quarter of the space free where the journal is (or would be made: its nearest folder that exists).
std::uint64_t FreeSpaceBound(std::string native) {
    struct statvfs space {};
    while (::statvfs(native.c_str(), &space) != 0) {
        const std::size_t slash = native.find_last_of('/');
        if (slash == std::string::npos || native.empty())
            return 0;
        native = slash == 0 ? "/" : native.substr(0, slash);
        if (native == "/" && ::statvfs("/", &space) != 0)
            return 0;
    }
    return static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize / RunJournal::kFreeSpaceDivisor;
}

} // namespace

bool RunJournal::Reserve(std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    if (bytesReserved_ + bytes > limit_)
        return false;
    bytesReserved_ += bytes;
    return true;
}

RunJournal::~RunJournal() {
    FinishRun();
}

namespace {

// A run cut short may have linked a file's old contents into its journal just before a rename that never
// came: that name is a second name of the live file. Removed later, while the next run holds the file
// as read, it would make the file look changed by someone else; so it goes before the next run reads
// anything. A run that ended wrote the end line, and one undone needs nothing: both are left alone.
void RemoveNamesOfLiveFiles(const std::string& native) {
    UniqueFd folder = OpenOwnFolder(native);
    if (!folder.Valid())
        return;
    UniqueFd journal = OpenForReading(folder.Get(), kJournalName);
    struct stat status {};
    if (!journal.Valid() || ::fstat(journal.Get(), &status) != 0)
        return;
    // Only the end is read where it says how the run ended.
    char tail[16] = {};
    const off_t from = std::max<off_t>(0, status.st_size - static_cast<off_t>(sizeof tail));
    const ssize_t got = ::pread(journal.Get(), tail, sizeof tail, from);
    const std::string_view last(tail, got > 0 ? static_cast<std::size_t>(got) : 0);
    if (last.ends_with(std::string("\n") + kEndedLine + "\n") ||
        last.ends_with(std::string("\n") + kUndoneLine + "\n"))
        return;
    std::string text;
    if (!ReadAll(journal.Get(), text) || !text.starts_with(kHeader))
        return;
    std::set<std::string> entered;
    for (std::size_t at = sizeof kHeader - 1, end; (end = text.find('\n', at)) != std::string::npos;
         at = end + 1) {
        const auto entry = Parse(text.substr(at, end - at));
        if (!entry || entry->Kind == 'B')
            continue;
        entered.insert(entry->Kept);
        struct stat kept {
        }, live{};
        if (entry->Kind == 'L' &&
            ::fstatat(folder.Get(), entry->Kept.c_str(), &kept, AT_SYMLINK_NOFOLLOW) == 0 &&
            kept.st_nlink > 1 && ::lstat((entry->Folder + "/" + entry->Name).c_str(), &live) == 0 &&
            SameFile(kept, live))
            ::unlinkat(folder.Get(), entry->Kept.c_str(), 0);
    }
    // The run was cut short between an old file's link and its entry: the file was never replaced.
    for (const std::string& name : NamesInFolder(folder.Get(), kOldPrefix)) {
        struct stat kept {};
        if (!entered.contains(name) &&
            ::fstatat(folder.Get(), name.c_str(), &kept, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(kept.st_mode) &&
            kept.st_nlink > 1)
            ::unlinkat(folder.Get(), name.c_str(), 0);
    }
}

} // namespace

void RunJournal::StartRun() {
    RemoveNamesOfLiveFiles(NativePath(folder_));
    const std::uint64_t limit = bound_ ? *bound_ : FreeSpaceBound(NativePath(folder_));
    std::lock_guard lock(mutex_);
    limit_ = limit;
    bytesReserved_ = 0;
    starting_ = true;
    broken_ = false;
    notKept_ = 0;
}

void RunJournal::FinishRun() {
    discarded_.Wait();
    std::lock_guard lock(mutex_);
    // Files prepared and never replaced (left, or the run stopped first) keep one name of their own.
    for (const auto& [file, pending] : pending_)
        if (!pending.LinkName.empty())
            ::unlinkat(folderFd_, pending.LinkName.c_str(), 0);
    if (folderFd_ >= 0)
        FlushToDisk(folderFd_);
    if (journalFd_ >= 0) {
        WriteAll(journalFd_, std::string(kEndedLine) + "\n");
        ::close(journalFd_);
    }
    if (folderFd_ >= 0)
        ::close(folderFd_);
    journalFd_ = folderFd_ = -1;
    open_ = starting_ = false;
    pending_.clear();
}

int RunJournal::FilesNotKept() const {
    std::lock_guard lock(mutex_);
    return notKept_;
}

bool RunJournal::Begin() {
    const std::string native = NativePath(folder_);
    const std::size_t slash = native.find_last_of('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == native.size())
        return false;
    UniqueFd parent = OpenOwnParentFolder(native.substr(0, slash));
    const std::string leaf = native.substr(slash + 1);
    // The last run's journal and the old files it kept go aside in one step, and are freed while this
    // run goes on; a kill in between leaves no journal, which is nothing to undo.
    if (!parent.Valid() || !DiscardedFolders::Discard(parent.Get(), leaf) ||
        ::mkdirat(parent.Get(), leaf.c_str(), 0700) != 0)
        return false;
    UniqueFd folder(::openat(parent.Get(), leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!IsOwnPrivateFolder(folder.Get()))
        return false;
    const int folderFd = folder.Get();
    // The journal gets its name only once its header is on disk, so there is never a journal cut short
    // before its first line.
    UniqueFd journal(::openat(folderFd, kNewJournalName,
                              O_CREAT | O_EXCL | O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!journal.Valid() || !WriteAll(journal.Get(), kHeader) || ::fdatasync(journal.Get()) != 0 ||
        ::renameat(folderFd, kNewJournalName, folderFd, kJournalName) != 0 || !FlushToDisk(folderFd) ||
        !FlushToDisk(parent.Get()))
        return false;
    discarded_.StartRemoving(parent.Get());
    const std::string run = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    next_ = 1;
    appended_ = durable_ = lastCopy_ = namesDurable_ = 0;
    prefix_ = std::string(kOldPrefix) + run + "-";
    struct stat where {};
    journalDevice_ = ::fstat(folderFd, &where) == 0 ? where.st_dev : 0;
    folderFd_ = folder.Release();
    journalFd_ = journal.Release();
    return true;
}

bool RunJournal::Append(const std::string& line) {
    return WriteAll(journalFd_, line);
}

namespace {

// The run's backup of the file, where it is the old file itself under a name in the file's folder or in a
// subfolder of it: then the entry says where, and how to know that file again.
bool KeepAsBackup(const RewriteMoment& moment, Entry& entry) {
    if (moment.BackupFolderFd < 0 || moment.BackupName.empty())
        return false;
    std::string subfolder;
    if (moment.BackupFolder != moment.Folder) {
        const std::string folder = PathInFolder(std::string(moment.Folder), "");
        if (!moment.BackupFolder.starts_with(folder))
            return false;
        subfolder = std::string(moment.BackupFolder.substr(folder.size()));
        if (subfolder.empty() || subfolder.find('/') != std::string::npos)
            return false;
    }
    struct stat backupFolder {
    }, backup{};
    const std::string name(moment.BackupName);
    const unsigned long long born = BirthTime(moment.FileFd, "", AT_EMPTY_PATH);
    if (born == 0 || ::fstat(moment.BackupFolderFd, &backupFolder) != 0 ||
        ::fstatat(moment.BackupFolderFd, name.c_str(), &backup, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameFile(backup, *moment.Old))
        return false;
    entry.Kind = 'B';
    entry.Kept = "-";
    entry.BackupSubfolder = subfolder;
    entry.BackupFolderDevice = backupFolder.st_dev;
    entry.BackupFolderInode = backupFolder.st_ino;
    entry.BackupName = name;
    entry.Born = born;
    return true;
}

} // namespace

bool RunJournal::Prepared(const RewriteMoment& moment) {
    if (moment.Old == nullptr)
        return true;
    const struct stat& old = *moment.Old;
    Entry entry;
    int folderFd = -1;
    // An undo reaches a file only as the run did, beneath its listed folder; a file reached otherwise
    // cannot be kept.
    struct stat folderStatus {};
    const bool reachable = !moment.ListedFolder.empty() && !moment.RunPath.empty() &&
                           ::fstat(moment.FolderFd, &folderStatus) == 0;
    {
        std::lock_guard lock(mutex_);
        if (!reachable) {
            ++notKept_;
            return true;
        }
        if (starting_) {
            starting_ = false;
            open_ = Begin();
            broken_ = !open_;
        }
        if (!open_ || broken_) {
            ++notKept_;
            return true;
        }
        entry.Kept = prefix_ + std::to_string(next_++);
        folderFd = folderFd_;
    }
    entry.NewHash =
        moment.NewContentsHash.empty() ? HashOf(moment.NewContents) : std::string(moment.NewContentsHash);
    entry.NewSize = moment.NewContents.size();
    entry.Listed = std::string(moment.ListedFolder);
    entry.RunPath = std::string(moment.RunPath);
    entry.Folder = std::string(moment.Folder);
    entry.Name = std::string(moment.Name);
    entry.FolderDevice = folderStatus.st_dev;
    entry.FolderInode = folderStatus.st_ino;
    entry.Device = old.st_dev;
    entry.Inode = old.st_ino;
    entry.Size = static_cast<std::uint64_t>(old.st_size);
    entry.Owner = old.st_uid;
    entry.Group = old.st_gid;
    entry.Mode = old.st_mode & 07777;
    entry.Accessed = Nanoseconds(old.st_atim);
    entry.Modified = Nanoseconds(old.st_mtim);

    // The old contents, cheapest first. Where the run's backup of the file is the old file itself, that
    // serves, and nothing more is kept. Otherwise the old file itself is kept under a second name, made
    // here rather than on the thread that renames: it then outlives the rename with all it holds. Until
    // the rename it is a second name of the live file, removed at the end of the run should the file not
    // be replaced; the name is flushed with the journal's folder at the next copy's entry or at the end
    // of the run (a journaling file system keeps the link and the rename in this order). A file written
    // in place keeps its inode, so only a copy keeps its old contents; so does a file on another file
    // system than the journal, or one the file system will not link.
    bool kept = !moment.InPlace && KeepAsBackup(moment, entry);
    const bool linked = !kept && !moment.InPlace && old.st_dev == journalDevice_ &&
                        LinkHeldFile(moment.FileFd, folderFd, entry.Kept.c_str());
    kept = kept || linked;
    if (!kept) {
        entry.Kind = 'C';
        UniqueFd source = OpenForReading(moment.FolderFd, entry.Name);
        struct stat now {};
        UniqueFd copy(::openat(folderFd, entry.Kept.c_str(),
                               O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600));
        kept =
            source.Valid() && ::fstat(source.Get(), &now) == 0 && SameState(now, old) && copy.Valid() &&
            CopyHashing(source.Get(), copy.Get(), static_cast<std::uint64_t>(old.st_size), entry.OldHash) &&
            ::fdatasync(copy.Get()) == 0 && copy.Close();
        entry.Archive = kept && HasArchive(source.Get());
        if (!kept)
            ::unlinkat(folderFd, entry.Kept.c_str(), 0);
    }
    const std::string line = kept ? Format(entry) : std::string();
    std::unique_lock lock(mutex_);
    if (!kept || broken_ || !Append(line)) {
        if (linked)
            ::unlinkat(folderFd, entry.Kept.c_str(), 0);
        ++notKept_;
        return true;
    }
    const std::uint64_t written = ++appended_;
    if (entry.Kind == 'C')
        lastCopy_ = written;
    pending_[{entry.Device, entry.Inode}] =
        Pending{written, linked ? entry.Kept : std::string(), entry.Kind == 'C'};
    // The entry (and a copy's name) is flushed on a thread that prepares files, beside the flushes of
    // other files, so that the rename seldom has to wait for the journal. One thread at a time flushes,
    // for as long as entries come; the others go on with their files meanwhile rather than wait for a
    // flush they do not need yet. A failure is found again at the rename, which then does not happen.
    FlushAhead(lock);
    return true;
}

bool RunJournal::IsDurable(std::uint64_t entry, bool copy) const {
    return durable_ >= entry && (!copy || namesDurable_ >= entry);
}

bool RunJournal::MakeDurable(std::unique_lock<std::mutex>& lock, std::uint64_t entry, bool copy) {
    for (;;) {
        if (IsDurable(entry, copy))
            return true;
        if (broken_)
            return false;
        if (!flushing_)
            return FlushOnce(lock);
        flushed_.wait(lock);
    }
}

void RunJournal::FlushAhead(std::unique_lock<std::mutex>& lock) {
    while (!flushing_ && !broken_ && (durable_ < appended_ || namesDurable_ < lastCopy_))
        FlushOnce(lock);
}

bool RunJournal::FlushOnce(std::unique_lock<std::mutex>& lock) {
    // The journal's data is flushed with its size, its name was flushed when it was made; only the names
    // of copies need the folder flushed too. The link to an old file that is no copy is made before its
    // entry, and its name is flushed with the folder at the end of the run (a journaling file system
    // keeps the link and the rename in this order).
    flushing_ = true;
    const std::uint64_t upTo = appended_;
    const bool names = lastCopy_ > namesDurable_;
    const int journalFd = journalFd_, folderFd = folderFd_;
    lock.unlock();
    const bool ok = ::fdatasync(journalFd) == 0 && (!names || FlushToDisk(folderFd));
    lock.lock();
    flushing_ = false;
    if (ok) {
        durable_ = std::max(durable_, upTo);
        if (names)
            namesDurable_ = std::max(namesDurable_, upTo);
    } else {
        // A failed flush is never tried again: what the journal holds since can no longer be trusted.
        broken_ = true;
    }
    flushed_.notify_all();
    return ok;
}

bool RunJournal::WouldWait(const struct stat& old) {
    std::lock_guard lock(mutex_);
    const auto found = pending_.find({old.st_dev, old.st_ino});
    return found != pending_.end() && !broken_ && !IsDurable(found->second.Entry, found->second.Copy);
}

bool RunJournal::Replacing(const RewriteMoment& moment) {
    if (moment.Old == nullptr)
        return true;
    std::unique_lock lock(mutex_);
    const auto found = pending_.find({moment.Old->st_dev, moment.Old->st_ino});
    if (found == pending_.end())
        return true;
    // The file's entry is on disk before the file is replaced.
    const Pending pending = found->second;
    if (!MakeDurable(lock, pending.Entry, pending.Copy))
        return false;
    pending_.erase(found);
    return true;
}

namespace {

enum class Settled { Restored, Changed, Missing, Failed, Lost };

// The old times, mode and archive attribute, on the file itself (open), never through its name.
bool PutBackMetadata(int fd, const Entry& entry, bool archive) {
    const struct timespec times[2] = {Timespec(entry.Accessed), Timespec(entry.Modified)};
    return SetArchiveAttribute(fd, archive) && ::fchmod(fd, static_cast<mode_t>(entry.Mode)) == 0 &&
           ::futimens(fd, times) == 0;
}

// Whether the opened file, still as it was opened, holds contents that hash to `hash` (and are `size`
// bytes long); `contents` receives what it holds.
bool HoldsHash(const OpenedFile& file, std::uint64_t size, const std::string& hash, std::string& contents) {
    if (static_cast<std::uint64_t>(file.AtRead.st_size) != size && hash != "-")
        return false;
    struct stat now {};
    if (::fstat(file.File.Get(), &now) != 0 || !SameState(now, file.AtRead))
        return false;
    contents.assign(static_cast<std::size_t>(now.st_size), '\0');
    for (std::size_t got = 0; got < contents.size();) {
        const ssize_t read =
            ::pread(file.File.Get(), contents.data() + got, contents.size() - got, static_cast<off_t>(got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return false;
        got += static_cast<std::size_t>(read);
    }
    return HashOf(contents) == hash;
}

// The old contents put back by the safe protocol, into the file as the undo opened it: by a rename beside
// a file with one name (the new file gets the old metadata before it takes the name), in place (under
// the protocol's journal) into one with several, so that every name keeps showing the same file.
bool PutBackContents(const OpenedFile& file, const Entry& entry, bool archive, const std::string& contents) {
    auto plan = PlanRewrite(file);
    if (!plan)
        return false;
    FileAttributes mode;
    mode.Mode = static_cast<unsigned>(entry.Mode);
    mode.ReadOnly = (entry.Mode & S_IWUSR) == 0;
    mode.Archive = archive;
    RewriteOptions options;
    options.Attributes = mode;
    if (file.AtRead.st_nlink > 1)
        return RewriteInPlaceWithJournal(*plan, contents, options) &&
               PutBackMetadata(file.File.Get(), entry, archive);
    auto temporary = PrepareByRename(*plan, contents, options);
    const struct timespec times[2] = {Timespec(entry.Accessed), Timespec(entry.Modified)};
    if (temporary && ::futimens(temporary->Fd.Get(), times) != 0) {
        RemoveTemporaryFile(plan->Target.FolderFd, *temporary);
        return false;
    }
    return temporary && FinishByRename(plan->Target, *temporary, true);
}

// The file as the run reached it, by the run's rule: beneath the listed folder it was found under, no link
// to a folder followed, a link as the last part only where the run would follow it (`listed`: the listed
// folders of the journal). It must then be where the run wrote it: the same folder, name and device.
std::optional<Settled> Reach(const Entry& entry, const std::vector<std::string>& listed, OpenedFile& file) {
    errno = 0;
    switch (OpenFileBeneath(entry.Listed, entry.RunPath, listed, file)) {
    case OpenOutcome::Opened:
        break;
    case OpenOutcome::Failed:
        return errno == ENOENT ? Settled::Missing : Settled::Failed;
    case OpenOutcome::LinkLeadsOutside:
    case OpenOutcome::Busy:
        return Settled::Failed;
    }
    struct stat folder {};
    if (::fstat(file.Folder.Get(), &folder) != 0 || folder.st_dev != entry.FolderDevice ||
        folder.st_ino != entry.FolderInode || file.FolderPath != entry.Folder || file.Name != entry.Name ||
        file.AtRead.st_dev != entry.Device)
        return Settled::Failed;
    return std::nullopt;
}

// The old contents, held open as `oldFd` (the old file itself, under a second name), put back into the
// file as the undo opened it by the safe protocol, with the old metadata.
Settled PutBackContentsOf(const OpenedFile& file, int oldFd, const Entry& entry) {
    std::string oldContents, contents;
    if (!ReadAll(oldFd, oldContents))
        return Settled::Failed;
    const bool archive = HasArchive(oldFd);
    // Put back already by a cut-short undo: only the metadata may be missing.
    if (HoldsHash(file, oldContents.size(), HashOf(oldContents), contents))
        return PutBackMetadata(file.File.Get(), entry, archive) ? Settled::Restored : Settled::Failed;
    if (!HoldsHash(file, entry.NewSize, entry.NewHash, contents))
        return Settled::Changed;
    return PutBackContents(file, entry, archive, oldContents) ? Settled::Restored : Settled::Failed;
}

// The run's backup of the file, reached from the file's own folder without following a link, and taken
// only while it is still the old file: the same folder, device, inode and birth time, and the old size
// and modification time (a backup edited since no longer holds the old contents).
UniqueFd OpenKeptBackup(int fileFolderFd, const Entry& entry) {
    UniqueFd subfolder;
    int folder = fileFolderFd;
    if (!entry.BackupSubfolder.empty()) {
        subfolder = UniqueFd(::openat(fileFolderFd, entry.BackupSubfolder.c_str(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        folder = subfolder.Get();
    }
    struct stat folderStatus {
    }, status{};
    if (folder < 0 || ::fstat(folder, &folderStatus) != 0 ||
        folderStatus.st_dev != entry.BackupFolderDevice || folderStatus.st_ino != entry.BackupFolderInode)
        return UniqueFd();
    UniqueFd backup = OpenForReading(folder, entry.BackupName);
    if (!backup.Valid() || ::fstat(backup.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_dev != entry.Device || status.st_ino != entry.Inode ||
        static_cast<std::uint64_t>(status.st_size) != entry.Size ||
        Nanoseconds(status.st_mtim) != entry.Modified ||
        BirthTime(backup.Get(), "", AT_EMPTY_PATH) != entry.Born)
        return UniqueFd();
    return backup;
}

Settled PutBack(int journalFolderFd, const Entry& entry, const std::vector<std::string>& listed) {
    OpenedFile file;
    if (const auto refused = Reach(entry, listed, file))
        return *refused;
    const int folderFd = file.Folder.Get();
    const struct stat& now = file.AtRead;

    std::string contents;
    if (entry.Kind == 'B') {
        // The old file is back in its place already (never replaced).
        if (now.st_ino == entry.Inode)
            return Settled::Restored;
        UniqueFd backup = OpenKeptBackup(folderFd, entry);
        return backup.Valid() ? PutBackContentsOf(file, backup.Get(), entry) : Settled::Lost;
    }
    if (entry.Kind == 'L') {
        // The old file is back in its place already (put back before, or never replaced).
        if (now.st_ino == entry.Inode)
            return Settled::Restored;
        UniqueFd old = OpenForReading(journalFolderFd, entry.Kept);
        struct stat kept {};
        if (!old.Valid() || ::fstat(old.Get(), &kept) != 0 || kept.st_dev != entry.Device ||
            kept.st_ino != entry.Inode || !FlushToDisk(old.Get()))
            return Settled::Failed;
        // The old file has another name as well (the run's backup by link). Renamed back, the file would
        // share its inode with the backup, and the next run would write both in place; its contents go
        // back by the safe protocol instead, and the backup stays a file of its own.
        if (kept.st_nlink > 1)
            return PutBackContentsOf(file, old.Get(), entry);
        if (!HoldsHash(file, entry.NewSize, entry.NewHash, contents))
            return Settled::Changed;
        if (!StillAsRead(file))
            return Settled::Changed;
        // The old file itself, with every piece of its metadata, takes its name back in one step.
        if (::renameat(journalFolderFd, entry.Kept.c_str(), folderFd, entry.Name.c_str()) != 0)
            return Settled::Failed;
        return FlushToDisk(folderFd) ? Settled::Restored : Settled::Failed;
    }

    if (HoldsHash(file, entry.Size, entry.OldHash, contents))
        return PutBackMetadata(file.File.Get(), entry, entry.Archive) ? Settled::Restored : Settled::Failed;
    if (!HoldsHash(file, entry.NewSize, entry.NewHash, contents))
        return Settled::Changed;
    std::string old;
    UniqueFd copy = OpenForReading(journalFolderFd, entry.Kept);
    if (!copy.Valid() || !ReadAll(copy.Get(), old) || HashOf(old) != entry.OldHash)
        return Settled::Failed;
    return PutBackContents(file, entry, entry.Archive, old) ? Settled::Restored : Settled::Failed;
}

} // namespace

UndoOutcome UndoLastRun(const std::string& folder) {
    UndoOutcome outcome;
    UniqueFd folderFd = OpenOwnFolder(NativePath(folder));
    if (!folderFd.Valid())
        return outcome;
    std::string text;
    {
        UniqueFd journal = OpenForReading(folderFd.Get(), kJournalName);
        if (!journal.Valid() || !ReadAll(journal.Get(), text) || !text.starts_with(kHeader))
            return outcome;
    }
    std::vector<Entry> entries;
    std::size_t at = sizeof kHeader - 1;
    // A line cut off by a kill has no line feed: its file was never renamed, since that waits for it.
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = text.substr(at, end - at);
        if (line == kUndoneLine) {
            outcome.Result = UndoOutcome::Kind::AlreadyUndone;
            return outcome;
        }
        if (auto entry = Parse(line))
            entries.push_back(std::move(*entry));
    }
    if (entries.empty())
        return outcome;

    // A rewrite of the undo or of the run, cut short, is mended (as the record proves what is ours)
    // before anything is looked at.
    CleanUpInterruptedRewrites();

    // A link is followed as the run followed it: where its target lies beneath one of the run's folders.
    std::vector<std::string> listed;
    for (const Entry& entry : entries)
        if (std::find(listed.begin(), listed.end(), entry.Listed) == listed.end())
            listed.push_back(entry.Listed);

    outcome.Result = UndoOutcome::Kind::Undone;
    for (const Entry& entry : entries) {
        switch (PutBack(folderFd.Get(), entry, listed)) {
        case Settled::Restored:
            outcome.Restored.push_back(CodePagePath(entry));
            break;
        case Settled::Changed:
            outcome.ChangedSince.push_back(CodePagePath(entry));
            break;
        case Settled::Missing:
            outcome.Missing.push_back(CodePagePath(entry));
            break;
        case Settled::Failed:
            outcome.Failed.push_back(CodePagePath(entry));
            break;
        case Settled::Lost:
            outcome.Lost.push_back(CodePagePath(entry));
            break;
        }
    }
    if (outcome.Failed.empty()) {
        UniqueFd journal(
            ::openat(folderFd.Get(), kJournalName, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
        if (journal.Valid() && WriteAll(journal.Get(), std::string(kUndoneLine) + "\n") &&
            ::fdatasync(journal.Get()) == 0)
            for (const Entry& entry : entries)
                if (entry.Kind != 'B')
                    ::unlinkat(folderFd.Get(), entry.Kept.c_str(), 0);
    }
    return outcome;
}

std::string UndoJournalFolder() {
    const std::string data = AppDataFolder();
    return data.empty() ? std::string() : data + "Sorvane/last-run";
}
