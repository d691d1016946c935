/*
 * Prepares file rewrites in parallel but puts them in place in the order they were submitted.
 * Workers link the backup and prepare the new file; the calling thread finishes the job at the
 * head of the queue. Files that follow each other in one folder share a flush, which is handed to
 * the workers when the folder changes; its failure comes back in a later FinishHead or in Drain.
 * The mutex guards what the workers share, while the owed flushes, lastRenamed_ and changed_ have
 * no lock, so Submit, FinishReady, Drain and TakeChangedFiles must be called from one thread.
 */
#include "CommitQueue.h"

#include "platform/RewriteWatcher.h"

#include <algorithm>
#include <fcntl.h>
#include <utility>

// Started and Done change under the queue's mutex. Between the two the job belongs to one worker,
// and after Done to the calling thread, which is why the other fields need no lock.
struct CommitQueue::Job {
    std::string Path;
    OpenedFile File; // outlives the prepared rewrite, which works in its folder
    std::string Contents;
    RewriteOptions Options;
    int StatisticsRows = 0;
    std::optional<BackupLinkTarget> Backup; // to be linked by the worker
    LinkOutcome Linked = LinkOutcome::Linked;
    std::size_t Bytes = 0;
    bool Started = false;
    bool Done = false;
    PrepareOutcome Outcome = PrepareOutcome::Failed;
    // Members are destroyed in reverse order, so standing after File lets this one go first.
    PreparedRewrite Prepared;
};

CommitQueue::CommitQueue(unsigned workers, BackupFallback fallback) : fallback_(std::move(fallback)) {
    // At least one worker runs even when 0 is asked for, since FinishHead would otherwise wait for
    // ever.
    for (unsigned k = 0; k < std::max(workers, 1u); ++k)
        workers_.emplace_back([this] { Work(); });
}

// Workers stop without taking more work, so flushes and closings still listed are done here, after
// the joins and without the lock. The results are dropped: a caller that must know of failures
// calls Drain first.
CommitQueue::~CommitQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workAvailable_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
    // Whatever was not finished is removed with its job: those files stay as they were.
    jobs_.clear();
    for (HandedOverFlush& flush : toFlush_) {
        if (flush.Files)
            flush.Files->Flush();
        if (flush.Backups.Valid())
            FlushToDisk(flush.Backups.Get());
    }
    for (OpenedFile& old : toClose_)
        old.Backup.Keep(old.File.Get());
    toClose_.clear();
    if (owedFlush_)
        owedFlush_->Flush();
    if (owedBackupFlush_.Folder.Valid())
        FlushToDisk(owedBackupFlush_.Folder.Get());
}

void CommitQueue::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        workAvailable_.wait(lock, [this] {
            if (stopping_ || !toClose_.empty() || !toFlush_.empty())
                return true;
            for (const auto& job : jobs_)
                if (!job->Started)
                    return true;
            return false;
        });
        if (stopping_)
            return;
        if (!toFlush_.empty()) {
            HandedOverFlush flush = std::move(toFlush_.back());
            toFlush_.pop_back();
            // The entry has left toFlush_, so this count is what keeps Drain waiting until the
            // flush has returned.
            ++flushesUnderWay_;
            lock.unlock();
            bool ok = !flush.Files || flush.Files->Flush();
            // The backup folder is flushed even when the first flush failed.
            ok = (!flush.Backups.Valid() || FlushToDisk(flush.Backups.Get())) && ok;
            lock.lock();
            --flushesUnderWay_;
            if (!ok && !flushFailure_)
                flushFailure_ = flush.LastFile;
            jobDone_.notify_all();
            continue;
        }
        if (!toClose_.empty()) {
            OpenedFile old = std::move(toClose_.back());
            toClose_.pop_back();
            lock.unlock();
            // Its backup link is the old file alone now: marked as ours.
            old.Backup.Keep(old.File.Get());
            old = OpenedFile();
            lock.lock();
            continue;
        }
        // The wait ended with nothing to stop, flush or close, so an unstarted job exists. The
        // oldest is taken because the calling thread waits for the head.
        std::shared_ptr<Job> job;
        for (const auto& candidate : jobs_)
            if (!candidate->Started) {
                job = candidate;
                break;
            }
        job->Started = true;
        lock.unlock();
        // A link that fails does not stop the preparation; FinishHead asks the fallback what
        // becomes of the file.
        if (job->Backup) {
            OpenedFile& file = job->File;
            job->Linked = LinkFileNoOverwrite(file.File.Get(), file.Folder.Get(), file.FolderPath, file.Name,
                                              *job->Backup, file.Backup);
            // The link changed the file's change time and nothing else; anything more is someone else's.
            if (job->Linked == LinkOutcome::Linked && !AcceptOwnMetadataChange(file)) {
                file.Backup = LinkedBackup();
                job->Linked = LinkOutcome::Failed;
            }
        }
        job->Outcome = PrepareRewrite(job->File, job->Contents, job->Options, job->Prepared);
        // Only a file written in place still needs its contents.
        if (job->Outcome == PrepareOutcome::Ready)
            std::string().swap(job->Contents);
        lock.lock();
        job->Done = true;
        jobDone_.notify_all();
    }
}

std::optional<CommitQueue::Failure> CommitQueue::Submit(std::string path, OpenedFile file,
                                                        std::string contents, const RewriteOptions& options,
                                                        int statisticsRows,
                                                        std::optional<BackupLinkTarget> backup) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            // An empty queue takes a job of any size, so contents larger than kMaxQueuedBytes
            // still go through. Otherwise heads are finished on this thread until there is room.
            if (jobs_.empty() ||
                (jobs_.size() < kMaxQueuedJobs && queuedBytes_ + contents.size() <= kMaxQueuedBytes))
                break;
        }
        bool finished = false;
        // The failure is an earlier file's, and the file being submitted is not queued.
        if (auto failure = FinishHead(true, finished))
            return failure;
    }
    auto job = std::make_shared<Job>();
    job->Path = std::move(path);
    job->File = std::move(file);
    job->Contents = std::move(contents);
    // Noted now because the worker may empty Contents, and FinishHead must subtract the number
    // that was added.
    job->Bytes = job->Contents.size();
    job->Options = options;
    job->StatisticsRows = statisticsRows;
    job->Backup = std::move(backup);
    {
        std::lock_guard lock(mutex_);
        queuedBytes_ += job->Bytes;
        jobs_.push_back(std::move(job));
    }
    workAvailable_.notify_one();
    return std::nullopt;
}

// When no failure is returned, finished is true if the head was taken off and dealt with, even if
// its file was left alone. It is false if the queue was empty or, with wait false, the head was
// not ready.
std::optional<CommitQueue::Failure> CommitQueue::FinishHead(bool wait, bool& finished) {
    std::shared_ptr<Job> job;
    {
        std::unique_lock lock(mutex_);
        finished = false;
        if (jobs_.empty())
            return std::nullopt;
        if (!wait) {
            // Not waited for now: a job still being prepared, or one whose watcher (the run's journal)
            // has yet to make its entry durable; the caller goes on with the next files meanwhile.
            const Job& head = *jobs_.front();
            if (!head.Done || (head.Outcome == PrepareOutcome::Ready && head.Options.Watcher &&
                               head.Options.Watcher->WouldWait(head.File.AtRead)))
                return std::nullopt;
        }
        jobDone_.wait(lock, [this] { return jobs_.front()->Done; });
        job = jobs_.front();
        jobs_.pop_front();
        queuedBytes_ -= job->Bytes;
    }
    finished = true;
    // A folder flush that failed in a worker concerns earlier files, so this one, already off the
    // queue, is not put in place.
    if (auto failure = HandedOverFailure(false)) {
        AbandonAll();
        return failure;
    }
    // A file that could not be prepared fails below anyway, so the fallback is not asked about its
    // backup.
    if (job->Backup && job->Linked != LinkOutcome::Linked && job->Outcome != PrepareOutcome::Failed) {
        // Decided on this thread, with every earlier file in place, before this one changes.
        if (auto failure = FlushOwedFolder()) {
            AbandonAll();
            return failure;
        }
        const BackupVerdict verdict =
            fallback_ ? fallback_(job->Path, job->File, *job->Backup, job->Linked, job->StatisticsRows)
                      : BackupVerdict::Leave;
        if (verdict == BackupVerdict::Leave)
            return std::nullopt;
        if (verdict == BackupVerdict::Stop) {
            AbandonAll();
            return Failure{job->Path, job->StatisticsRows, true};
        }
    }
    RewriteOutcome outcome = RewriteOutcome::Failed;
    switch (job->Outcome) {
    case PrepareOutcome::Ready:
        // For files in folders A, A, B the flush of A is handed over once, before the rename into
        // B.
        if (owedFlush_ && owedFlush_->Folder() != job->Prepared.Folder())
            HandOverOwedFolder();
        outcome = FinishRewriteOwingFlush(job->Prepared, owedFlush_);
        break;
    case PrepareOutcome::WriteInPlace:
        // Written in place, so in order and on this thread, after every earlier file is in place.
        if (auto failure = FlushOwedFolder()) {
            AbandonAll();
            return failure;
        }
        outcome = RewriteOpenedFile(job->File, job->Contents, job->Options);
        break;
    case PrepareOutcome::Failed:
        break;
    }
    if (outcome == RewriteOutcome::Done) {
        // Remembered as the file that a later failed flush is reported with.
        lastRenamed_ = Failure{job->Path, job->StatisticsRows};
        if (job->Backup && job->Linked == LinkOutcome::Linked)
            OweBackupFolderFlush(job->File.Backup.FolderFd(), job->Backup->FolderStatus);
        {
            std::lock_guard lock(mutex_);
            toClose_.push_back(std::move(job->File));
        }
        workAvailable_.notify_one();
        return std::nullopt;
    }
    if (outcome == RewriteOutcome::ChangedMeanwhile) {
        // This is no failure: the queue goes on, and TakeChangedFiles gives these files out.
        changed_.push_back(Failure{job->Path, job->StatisticsRows});
        return std::nullopt;
    }
    AbandonAll();
    return Failure{job->Path, job->StatisticsRows};
}

void CommitQueue::OweBackupFolderFlush(int folderFd, const struct stat& folder) {
    if (owedBackupFlush_.Folder.Valid() &&
        (owedBackupFlush_.Device != folder.st_dev || owedBackupFlush_.Inode != folder.st_ino))
        HandOverOwedBackupFolder();
    // The descriptor is duplicated because the job's own goes with the old file to a worker, while
    // the flush may stay owed over many more files.
    if (!owedBackupFlush_.Folder.Valid())
        owedBackupFlush_ = {UniqueFd(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0)), folder.st_dev, folder.st_ino};
}

void CommitQueue::HandOverOwedFolder() {
    if (!owedFlush_)
        return;
    {
        std::lock_guard lock(mutex_);
        toFlush_.push_back({std::move(owedFlush_), UniqueFd(), lastRenamed_});
    }
    // A moved-from optional still counts as holding a value, so without the reset the folder would
    // seem to be owed still.
    owedFlush_.reset();
    workAvailable_.notify_one();
}

void CommitQueue::HandOverOwedBackupFolder() {
    if (!owedBackupFlush_.Folder.Valid())
        return;
    {
        std::lock_guard lock(mutex_);
        toFlush_.push_back({std::nullopt, std::move(owedBackupFlush_.Folder), lastRenamed_});
    }
    workAvailable_.notify_one();
}

std::optional<CommitQueue::Failure> CommitQueue::HandedOverFailure(bool wait) {
    std::unique_lock lock(mutex_);
    if (wait)
        jobDone_.wait(lock, [this] { return toFlush_.empty() && flushesUnderWay_ == 0; });
    if (!flushFailure_)
        return std::nullopt;
    // Taking the failure out makes sure that it is reported once.
    Failure failure = *std::exchange(flushFailure_, std::nullopt);
    // Files of other folders may have been renamed since: their rows stay.
    failure.RowsWritten = lastRenamed_.StatisticsRows;
    return failure;
}

std::optional<CommitQueue::Failure> CommitQueue::FlushOwedBackupFolder() {
    if (!owedBackupFlush_.Folder.Valid())
        return std::nullopt;
    // Moved out first, so that the folder is no longer owed even when its flush fails.
    UniqueFd folder = std::move(owedBackupFlush_.Folder);
    if (FlushToDisk(folder.Get()))
        return std::nullopt;
    return lastRenamed_;
}

std::optional<CommitQueue::Failure> CommitQueue::FlushOwedFolder() {
    if (!owedFlush_)
        return std::nullopt;
    const bool ok = owedFlush_->Flush();
    owedFlush_.reset();
    if (ok)
        return std::nullopt;
    return lastRenamed_;
}

// Drops queued jobs only. Flushes that are owed or handed over stay, since they concern files
// already in place.
void CommitQueue::AbandonAll() {
    std::unique_lock lock(mutex_);
    // A job that a worker is preparing is waited for, so that its new file can be removed.
    jobDone_.wait(lock, [this] {
        // Workers may start further jobs while this waits, so the whole queue is looked at each
        // time.
        for (const auto& job : jobs_)
            if (job->Started && !job->Done)
                return false;
        return true;
    });
    jobs_.clear();
    queuedBytes_ = 0;
}

// Stops at the first job that is not ready, even when later ones are, because files go into place
// in order.
std::optional<CommitQueue::Failure> CommitQueue::FinishReady() {
    for (;;) {
        bool finished = false;
        auto failure = FinishHead(false, finished);
        if (failure || !finished)
            return failure;
    }
}

// Finishing jobs can create owed and handed-over flushes, so those are settled only once the queue
// is empty. No failure means that each queued file is in place with its folder flushed, was left
// by the fallback, or is listed in changed_.
std::optional<CommitQueue::Failure> CommitQueue::Drain() {
    for (;;) {
        bool finished = false;
        auto failure = FinishHead(true, finished);
        if (failure)
            return failure;
        if (!finished)
            break;
    }
    if (auto failure = FlushOwedFolder()) {
        AbandonAll();
        return failure;
    }
    if (auto failure = FlushOwedBackupFolder()) {
        AbandonAll();
        return failure;
    }
    if (auto failure = HandedOverFailure(true)) {
        AbandonAll();
        return failure;
    }
    return std::nullopt;
}

std::vector<CommitQueue::Failure> CommitQueue::TakeChangedFiles() {
    return std::exchange(changed_, {});
}
