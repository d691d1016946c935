/*
 * Turns a path or an already opened file into a plan of descriptors, status and extended
 * attributes, then carries that plan out in one of two ways. An existing file with several hard
 * links is written in place; any other target, a new file included, is prepared first and then
 * finished by a rename. The status held in the plan is what StillInPlace later compares with the
 * disk. An outdated target is reported through errno, which RewriteOpenedFile turns into its
 * outcome.
 */
#include "RewriteTarget.h"

#include "NativePath.h"
#include "PreparedRewrite.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Rewrite(std::optional<RewritePlan> plan, std::string_view contents, const RewriteOptions& options) {
    if (!plan)
        return false;
    if (plan->Target.Exists && plan->Target.Status.st_nlink > 1) {
        // Written in place, the file keeps its inode: the watcher keeps a copy, which leaves the file
        // as it was read.
        const RewriteMoment moment = MomentOf(plan->Target, contents, true);
        // Both notices go out before the write in place starts, Prepared first; if either is
        // refused, the file is left untouched.
        if (!TellPrepared(options.Watcher, moment) || !TellReplacing(options.Watcher, moment))
            return false;
        return RewriteInPlaceWithJournal(*plan, contents, options);
    }
    auto temporary = PrepareByRename(*plan, contents, options);
    return temporary && FinishByRename(plan->Target, *temporary, true, options.Watcher);
}

} // namespace

// The change time is compared too because a modification time can be set back: a write of equal
// size whose mtime is then restored still moves the ctime. A chmod or a new hard link moves it as
// well, so these also count as changes.
bool SameFileUnchanged(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           SameTime(a.st_mtim, b.st_mtim) && SameTime(a.st_ctim, b.st_ctim);
}

bool StillInPlace(const RewriteTarget& target) {
    struct stat now {};
    if (::fstatat(target.FolderFd, target.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        if (!target.Exists && errno == ENOENT)
            return true;
        errno = ESTALE;
        return false;
    }
    // For a target planned as missing, a regular file that has appeared since is accepted, but a
    // folder or a link under that name is not.
    if (!target.Exists ? S_ISREG(now.st_mode) : SameFileUnchanged(now, target.Status))
        return true;
    errno = ESTALE;
    return false;
}

// A rewrite by path: links followed to the file they point to, whose folder receives the new file.
std::optional<RewritePlan> PlanRewrite(const std::string& path, bool mayBeMissing) {
    std::string native = NativePath(path);
    if (native.empty() || native.back() == '/')
        return std::nullopt;
    RewritePlan plan;
    RewriteTarget& target = plan.Target;
    // lstat shows a link itself, so the branch below can resolve it explicitly.
    if (::lstat(native.c_str(), &target.Status) != 0) {
        const std::string_view name = LastPathPart(native);
        if (errno != ENOENT || !mayBeMissing || name == "." || name == "..")
            return std::nullopt;
    } else {
        if (S_ISLNK(target.Status.st_mode)) {
            // realpath allocates the result with malloc, hence free as the deleter. A dangling
            // link fails here, even when the file may be missing.
            std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(native.c_str(), nullptr),
                                                                 &std::free);
            if (!resolved || ::lstat(resolved.get(), &target.Status) != 0)
                return std::nullopt;
            native = resolved.get();
        }
        if (!S_ISREG(target.Status.st_mode))
            return std::nullopt;
        target.Exists = true;
    }
    target.Folder = FolderOfPath(native);
    target.Name = std::string(LastPathPart(native));
    plan.OwnFolder = UniqueFd(::open(target.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!plan.OwnFolder.Valid())
        return std::nullopt;
    target.FolderFd = plan.OwnFolder.Get();
    if (target.Exists) {
        // The name may have changed hands since lstat: O_NOFOLLOW refuses a link, O_NONBLOCK keeps
        // a FIFO from blocking the open, and the fstat comparison rejects a different or altered
        // file.
        plan.OwnFile = UniqueFd(::openat(target.FolderFd, target.Name.c_str(),
                                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (!plan.OwnFile.Valid() || ::fstat(plan.OwnFile.Get(), &opened) != 0 ||
            !SameFileUnchanged(opened, target.Status))
            return std::nullopt;
        // The target holds bare descriptor numbers which the plan owns, so it must not be used
        // after the plan is gone.
        target.FileFd = plan.OwnFile.Get();
        auto attributes = ReadExtendedAttributes(target.FileFd);
        if (!attributes)
            return std::nullopt;
        plan.Attributes = std::move(*attributes);
    }
    return plan;
}

// The descriptors stay owned by the OpenedFile, which must therefore outlive the plan.
std::optional<RewritePlan> PlanRewrite(const OpenedFile& file) {
    if (!file.Folder.Valid() || !file.File.Valid())
        return std::nullopt;
    RewritePlan plan;
    plan.Target.FolderFd = file.Folder.Get();
    plan.Target.Folder = file.FolderPath;
    plan.Target.Name = file.Name;
    // The status from the time of reading, not a fresh one, so that a change made since the read
    // is noticed.
    plan.Target.Status = file.AtRead;
    plan.Target.Exists = true;
    plan.Target.FileFd = file.File.Get();
    plan.Target.ListedFolder = file.ListedFolder;
    plan.Target.RunPath = file.RunPath;
    if (file.Backup.Made()) {
        plan.Target.BackupFolderFd = file.Backup.FolderFd();
        plan.Target.BackupFolder = file.Backup.FolderPath();
        plan.Target.BackupName = file.Backup.Name();
    }
    auto attributes = ReadExtendedAttributes(file.File.Get());
    if (!attributes)
        return std::nullopt;
    plan.Attributes = std::move(*attributes);
    return plan;
}

bool RewriteFileSafely(const std::string& path, std::string_view contents, const RewriteOptions& options) {
    return Rewrite(PlanRewrite(path, false), contents, options);
}

bool WriteFileReplacing(const std::string& path, std::string_view contents) {
    return Rewrite(PlanRewrite(path, true), contents, RewriteOptions{});
}

RewriteOutcome RewriteOpenedFile(const OpenedFile& file, std::string_view contents,
                                 const RewriteOptions& options) {
    if (Rewrite(PlanRewrite(file), contents, options))
        return RewriteOutcome::Done;
    return errno == ESTALE ? RewriteOutcome::ChangedMeanwhile : RewriteOutcome::Failed;
}
