#pragma once

#include "platform/FileSystem.h"
#include "platform/OpenedFile.h"
#include "platform/PreparedRewrite.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The rewrites of finished files, whose writing and flushing run on worker threads while the run goes on
// with the next files. Each is renamed into place on the caller's thread, in the order submitted, and only
// once every earlier one succeeded; after a failure the later ones are removed and their files stay as
// they were. So what a run leaves on disk is what one thread would have left, only sooner.
// Files renamed one after another into the same folder share one flush of it. A backup by link is made
// by the worker that prepares the file, before its rename; where it cannot be made, the caller decides
// on its own thread, before that file is rewritten (a copy, or the question).
class CommitQueue {
public:
    struct Failure {
        std::string Path;
        // The statistics rows that the run had when the failed file's row was added.
        int StatisticsRows = 0;
        // No write failed: an answer stopped the run at this file, which is left as it is.
        bool Stopped = false;
        // The rows of files written in spite of the failure (a folder's flush fails while files of later
        // folders are renamed already); 0 when none.
        int RowsWritten = 0;
    };

    // What becomes of a file whose backup link could not be made.
    enum class BackupVerdict { GoOn, Leave, Stop };
    using BackupFallback =
        std::function<BackupVerdict(const std::string& path, OpenedFile& file, BackupLinkTarget& target,
                                    LinkOutcome outcome, int statisticsRows)>;

    explicit CommitQueue(unsigned workers, BackupFallback fallback = {});
    ~CommitQueue();
    CommitQueue(const CommitQueue&) = delete;
    CommitQueue& operator=(const CommitQueue&) = delete;

    // Whether contents of this size may be queued; larger ones are written by the caller after Drain.
    bool Accepts(std::size_t bytes) const { return bytes <= kLargestQueuedFile; }

    // Queues the new contents of an opened file (held, with its lock, until its rewrite is done). When
    // the queue is full it first finishes its oldest rewrites, which may report a failure (then nothing is
    // queued).
    // `backup`, when given, is linked to the file before it is replaced.
    std::optional<Failure> Submit(std::string path, OpenedFile file, std::string contents,
                                  const RewriteOptions& options, int statisticsRows,
                                  std::optional<BackupLinkTarget> backup = std::nullopt);

    // The files found changed by someone else just before their rewrite since the last call: each was
    // left as it is, and the run goes on.
    std::vector<Failure> TakeChangedFiles();

    // Renames into place the rewrites at the head of the queue that are ready, without waiting.
    std::optional<Failure> FinishReady();

    // Waits for every queued rewrite and finishes it, in order; stops at the first failure.
    std::optional<Failure> Drain();

    // A backup link made into the folder open as `folderFd` (whose status is given) on the caller's
    // thread: its flush is shared with the links made there by the workers, and done at Drain at the
    // latest. A failure is reported for the last file renamed by then.
    void OweBackupFolderFlush(int folderFd, const struct stat& folder);

private:
    struct Job;

    static constexpr std::size_t kMaxQueuedJobs = 256;
    // New contents waiting for a worker: a file larger than the budget still goes, alone.
    static constexpr std::size_t kMaxQueuedBytes = 64u << 20;
    static constexpr std::size_t kLargestQueuedFile = 256u << 20;

    void Work();
    // Flushes the folder the last files were renamed into; a failure is reported for the last of them.
    std::optional<Failure> FlushOwedFolder();
    // Finishes the head job (waiting for it when asked); nothing when it is not ready or all went well.
    std::optional<Failure> FinishHead(bool wait, bool& finished);
    void AbandonAll();

    std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable jobDone_;
    std::deque<std::shared_ptr<Job>> jobs_;
    std::size_t queuedBytes_ = 0;
    bool stopping_ = false;
    // Renames into one folder share its flush, done before the first rename elsewhere and at Drain.
    std::optional<FolderFlush> owedFlush_;
    // Backup links made into one backup folder share its flush, done before the first file whose link
    // went elsewhere is finished, and at Drain.
    struct OwedBackupFlush {
        UniqueFd Folder;
        dev_t Device = 0;
        ino_t Inode = 0;
    };
    OwedBackupFlush owedBackupFlush_;
    std::optional<Failure> FlushOwedBackupFolder();
    // Hands the owed flushes of a folder and of a backup folder to the workers, which start them at once;
    // Drain waits for them. A failure is reported for the last file renamed before the hand-over.
    void HandOverOwedFolder();
    void HandOverOwedBackupFolder();
    // A handed-over flush that failed, once every flush handed over is done when `wait`.
    std::optional<Failure> HandedOverFailure(bool wait);
    struct HandedOverFlush {
        std::optional<FolderFlush> Files;
        UniqueFd Backups;
        Failure LastFile;
    };
    std::vector<HandedOverFlush> toFlush_;
    int flushesUnderWay_ = 0;
    std::optional<Failure> flushFailure_;
    Failure lastRenamed_;
    std::vector<Failure> changed_;
    // Old files replaced by a rename, closed by the workers: the last close of a replaced file frees it,
    // which the file system does inline (truncation, freeing its blocks).
    std::vector<OpenedFile> toClose_;
    BackupFallback fallback_;
    std::vector<std::thread> workers_;
};
