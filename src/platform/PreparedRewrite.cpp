/*
 * Splits replacing a file by rename into two steps: one writes a temporary file, the other renames
 * it over the old one. The state between them is moved out by the finishing step, so a prepared
 * rewrite can be finished once. The folder is flushed at once or through an owed flush that the
 * caller carries from file to file.
 */
#include "PreparedRewrite.h"

#include "RewriteTarget.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

struct PreparedRewrite::State {
    RewritePlan Plan;
    TemporaryFile File;
    RewriteWatcher* Watcher = nullptr;
};

PreparedRewrite::PreparedRewrite() = default;
PreparedRewrite::PreparedRewrite(PreparedRewrite&&) noexcept = default;
PreparedRewrite& PreparedRewrite::operator=(PreparedRewrite&&) noexcept = default;

PreparedRewrite::~PreparedRewrite() {
    // Finishing or moving from the object leaves it without state, so a file already renamed is
    // not touched here.
    if (state_)
        RemoveTemporaryFile(state_->Plan.Target.FolderFd, state_->File);
}

PrepareOutcome PrepareRewrite(const OpenedFile& file, std::string_view contents,
                              const RewriteOptions& options, PreparedRewrite& prepared) {
    prepared = PreparedRewrite();
    auto plan = PlanRewrite(file);
    if (!plan)
        return PrepareOutcome::Failed;
    // A rename replaces one name only: with two links, the other name would keep the old contents.
    if (plan->Target.Status.st_nlink > 1)
        return PrepareOutcome::WriteInPlace;
    auto temporary = PrepareByRename(*plan, contents, options);
    if (!temporary)
        return PrepareOutcome::Failed;
    prepared.state_ = std::make_unique<PreparedRewrite::State>(
        PreparedRewrite::State{std::move(*plan), std::move(*temporary), options.Watcher});
    return PrepareOutcome::Ready;
}

const std::string& PreparedRewrite::Folder() const {
    // The result is a reference, so the empty text must outlive the call.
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

// Closes without flushing, so Flush must be called first.
FolderFlush::~FolderFlush() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool FolderFlush::Flush() {
    if (fd_ < 0)
        return true;
    // The descriptor is given up even on failure, so a second call returns true without flushing.
    const bool ok = FlushToDisk(fd_);
    ::close(std::exchange(fd_, -1));
    return ok;
}

RewriteOutcome FinishRewriteOwingFlush(PreparedRewrite& prepared, std::optional<FolderFlush>& owed) {
    if (!prepared.state_)
        return RewriteOutcome::Failed;
    // Another folder's flush is owed first: it is never dropped.
    if (owed && owed->Folder() != prepared.state_->Plan.Target.Folder) {
        // The state has not been taken yet, so after a failure here the prepared rewrite still
        // owns its temporary file.
        if (!owed->Flush())
            return RewriteOutcome::Failed;
        owed.reset();
    }
    auto state = std::move(prepared.state_);
    if (!FinishByRename(state->Plan.Target, state->File, false, state->Watcher))
        return errno == ESTALE ? RewriteOutcome::ChangedMeanwhile : RewriteOutcome::Failed;
    // For files in folders A, A, B the first creates the debt, the second shares it and the third
    // flushes A, then owes B.
    if (!owed) {
        const int fd = ::dup(state->Plan.Target.FolderFd);
        // Without a descriptor to hand over, the flush cannot be postponed and is done now.
        if (fd < 0)
            return FlushToDisk(state->Plan.Target.FolderFd) ? RewriteOutcome::Done : RewriteOutcome::Failed;
        owed = FolderFlush(state->Plan.Target.Folder, fd);
    }
    return RewriteOutcome::Done;
}

RewriteOutcome FinishRewrite(PreparedRewrite& prepared) {
    if (!prepared.state_)
        return RewriteOutcome::Failed;
    auto state = std::move(prepared.state_);
    if (FinishByRename(state->Plan.Target, state->File, true, state->Watcher))
        return RewriteOutcome::Done;
    return errno == ESTALE ? RewriteOutcome::ChangedMeanwhile : RewriteOutcome::Failed;
}
