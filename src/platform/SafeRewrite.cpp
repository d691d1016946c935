#include "PreparedRewrite.h"

#include "AttributeMode.h"
#include "CarryOverMetadata.h"
#include "ExtendedAttributes.h"
#include "FileDescriptor.h"
#include "InPlaceRewrite.h"
#include "NativePath.h"
#include "RewriteWatcher.h"
#include "TemporaryFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The file a rewrite works on: links followed to the file they point to, whose folder receives the
// temporary file, so that the rename replaces the file and not the link.
struct RewriteTarget {
    std::string Folder;
    std::string Name;
    struct stat Status {};
    bool Exists = false;
};

std::optional<RewriteTarget> FindTarget(const std::string& path, bool mayBeMissing) {
    std::string native = NativePath(path);
    if (native.empty() || native.back() == '/')
        return std::nullopt;
    RewriteTarget target;
    if (::lstat(native.c_str(), &target.Status) != 0) {
        const std::string_view name = LastPathPart(native);
        if (errno != ENOENT || !mayBeMissing || name == "." || name == "..")
            return std::nullopt;
        target.Folder = FolderOfPath(native);
        target.Name = std::string(name);
        return target;
    }
    if (S_ISLNK(target.Status.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(native.c_str(), nullptr), &std::free);
        if (!resolved || ::lstat(resolved.get(), &target.Status) != 0)
            return std::nullopt;
        native = resolved.get();
    }
    if (!S_ISREG(target.Status.st_mode))
        return std::nullopt;
    target.Folder = FolderOfPath(native);
    target.Name = std::string(LastPathPart(native));
    target.Exists = true;
    return target;
}

// Between reading the old file's metadata and the rename, the name must still be that file (or, for a
// new file, nothing or some regular file), or the rename would throw away someone else's work.
bool StillInPlace(int folderFd, const RewriteTarget& target) {
    struct stat now {};
    if (::fstatat(folderFd, target.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return !target.Exists && errno == ENOENT;
    if (!target.Exists)
        return S_ISREG(now.st_mode);
    return now.st_dev == target.Status.st_dev && now.st_ino == target.Status.st_ino;
}

RewriteMoment MomentOf(int folderFd, const RewriteTarget& target, std::string_view contents, bool inPlace) {
    RewriteMoment moment;
    moment.FolderFd = folderFd;
    moment.Folder = target.Folder;
    moment.Name = target.Name;
    moment.Old = &target.Status;
    moment.NewContents = contents;
    moment.InPlace = inPlace;
    return moment;
}

std::optional<TemporaryFile> PrepareByRename(int folderFd, const RewriteTarget& target,
                                             const std::vector<ExtendedAttribute>& attributes,
                                             std::string_view contents, const RewriteOptions& options) {
    // Owner-only until the metadata is set; a new file is made as any new file of ours would be.
    auto temporary = CreateTemporaryFile(folderFd, target.Name, target.Exists ? 0600 : 0666);
    if (!temporary)
        return std::nullopt;
    const int fd = temporary->Fd.Get();

    bool ok = WriteAll(fd, contents);
    if (ok && target.Exists) {
        CarryOver carry;
        carry.Original = &target.Status;
        carry.Attributes = &attributes;
        carry.Mode = options.Attributes ? ModeForAttributes(*options.Attributes) : target.Status.st_mode & 07777;
        if (options.Attributes)
            carry.Archive = options.Attributes->Archive;
        ok = CarryOverMetadata(fd, carry);
    }
    if (ok && options.ModificationTime) {
        const struct timespec times[2] = {target.Exists ? target.Status.st_atim : timespec{0, UTIME_NOW},
                                          {*options.ModificationTime, 0}};
        ok = ::futimens(fd, times) == 0;
    }
    // A failed flush is final: the kernel may have dropped the pages it could not write, so neither a
    // second try nor the rename may follow.
    ok = ok && FlushToDisk(fd);
    ok = ok && (!target.Exists || TellPrepared(options.Watcher, MomentOf(folderFd, target, contents, false)));
    if (!ok) {
        const int error = errno;
        ::unlinkat(folderFd, temporary->Name.c_str(), 0);
        errno = error;
        return std::nullopt;
    }
    return temporary;
}

bool FinishByRename(int folderFd, const RewriteTarget& target, TemporaryFile& temporary,
                    RewriteWatcher* watcher, bool flushFolder = true) {
    bool ok = temporary.Fd.Close();
    ok = ok && StillInPlace(folderFd, target);
    ok = ok && (!target.Exists || TellReplacing(watcher, MomentOf(folderFd, target, {}, false)));
    ok = ok && ::renameat(folderFd, temporary.Name.c_str(), folderFd, target.Name.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        ::unlinkat(folderFd, temporary.Name.c_str(), 0);
        errno = error;
        return false;
    }
    // After the rename the new contents are in place; a failed folder flush still means a failing disk.
    return !flushFolder || FlushToDisk(folderFd);
}

bool ReplaceByRename(int folderFd, const RewriteTarget& target, const std::vector<ExtendedAttribute>& attributes,
                     std::string_view contents, const RewriteOptions& options) {
    auto temporary = PrepareByRename(folderFd, target, attributes, contents, options);
    return temporary && FinishByRename(folderFd, target, *temporary, options.Watcher);
}

// The old file's metadata and its folder, as every rewrite of an existing or new file needs them.
struct RewritePlan {
    RewriteTarget Target;
    UniqueFd Folder;
    std::vector<ExtendedAttribute> Attributes;
};

std::optional<RewritePlan> PlanRewrite(const std::string& path, bool mayBeMissing) {
    auto target = FindTarget(path, mayBeMissing);
    if (!target)
        return std::nullopt;
    UniqueFd folder(::open(target->Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid())
        return std::nullopt;
    RewritePlan plan{std::move(*target), std::move(folder), {}};
    if (plan.Target.Exists) {
        auto read = ReadExtendedAttributes(plan.Target.Folder + "/" + plan.Target.Name);
        if (!read)
            return std::nullopt;
        plan.Attributes = std::move(*read);
    }
    return plan;
}

bool Rewrite(const std::string& path, std::string_view contents, const RewriteOptions& options, bool mayBeMissing) {
    auto plan = PlanRewrite(path, mayBeMissing);
    if (!plan)
        return false;
    if (plan->Target.Exists && plan->Target.Status.st_nlink > 1) {
        InPlaceTarget inPlace;
        inPlace.FolderFd = plan->Folder.Get();
        inPlace.Name = plan->Target.Name;
        inPlace.Original = &plan->Target.Status;
        inPlace.Attributes = &plan->Attributes;
        if (!TellPrepared(options.Watcher, MomentOf(inPlace.FolderFd, plan->Target, contents, true)) ||
            !TellReplacing(options.Watcher, MomentOf(inPlace.FolderFd, plan->Target, {}, true)))
            return false;
        return RewriteInPlaceWithJournal(inPlace, contents, options);
    }
    return ReplaceByRename(plan->Folder.Get(), plan->Target, plan->Attributes, contents, options);
}

} // namespace

struct PreparedRewrite::State {
    RewritePlan Plan;
    TemporaryFile File;
    RewriteWatcher* Watcher = nullptr;
};

PreparedRewrite::PreparedRewrite() = default;
PreparedRewrite::PreparedRewrite(PreparedRewrite&&) noexcept = default;
PreparedRewrite& PreparedRewrite::operator=(PreparedRewrite&&) noexcept = default;

PreparedRewrite::~PreparedRewrite() {
    if (state_)
        ::unlinkat(state_->Plan.Folder.Get(), state_->File.Name.c_str(), 0);
}

PrepareOutcome PrepareRewrite(const std::string& path, std::string_view contents, const RewriteOptions& options,
                              PreparedRewrite& prepared) {
    prepared = PreparedRewrite();
    auto plan = PlanRewrite(path, false);
    if (!plan)
        return PrepareOutcome::Failed;
    if (plan->Target.Status.st_nlink > 1)
        return PrepareOutcome::WriteInPlace;
    auto file = PrepareByRename(plan->Folder.Get(), plan->Target, plan->Attributes, contents, options);
    if (!file)
        return PrepareOutcome::Failed;
    prepared.state_ = std::make_unique<PreparedRewrite::State>(
        PreparedRewrite::State{std::move(*plan), std::move(*file), options.Watcher});
    return PrepareOutcome::Ready;
}

const std::string& PreparedRewrite::Folder() const {
    static const std::string none;
    return state_ ? state_->Plan.Target.Folder : none;
}

FolderFlush::FolderFlush(std::string folder, int fd) : folder_(std::move(folder)), fd_(fd) {}

FolderFlush::FolderFlush(FolderFlush&& other) noexcept
    : folder_(std::move(other.folder_)), fd_(std::exchange(other.fd_, -1)) {}

FolderFlush& FolderFlush::operator=(FolderFlush&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        folder_ = std::move(other.folder_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FolderFlush::~FolderFlush() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool FolderFlush::Flush() {
    if (fd_ < 0)
        return true;
    const bool ok = FlushToDisk(fd_);
    ::close(std::exchange(fd_, -1));
    return ok;
}

bool FinishRewriteOwingFlush(PreparedRewrite& prepared, std::optional<FolderFlush>& owed) {
    if (!prepared.state_)
        return false;
    // Another folder's flush is owed first: it is never dropped.
    if (owed && owed->Folder() != prepared.state_->Plan.Target.Folder) {
        if (!owed->Flush())
            return false;
        owed.reset();
    }
    auto state = std::move(prepared.state_);
    if (!FinishByRename(state->Plan.Folder.Get(), state->Plan.Target, state->File, state->Watcher, false))
        return false;
    if (!owed)
        owed = FolderFlush(state->Plan.Target.Folder, state->Plan.Folder.Release());
    return true;
}

bool FinishRewrite(PreparedRewrite& prepared) {
    if (!prepared.state_)
        return false;
    auto state = std::move(prepared.state_);
    return FinishByRename(state->Plan.Folder.Get(), state->Plan.Target, state->File, state->Watcher);
}

bool RewriteFileSafely(const std::string& path, std::string_view contents, const RewriteOptions& options) {
    return Rewrite(path, contents, options, false);
}

bool WriteFileReplacing(const std::string& path, std::string_view contents) {
    return Rewrite(path, contents, RewriteOptions{}, true);
}
