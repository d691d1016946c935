#pragma once

#include "CommitQueue.h"
#include "FileChanges.h"
#include "FileText.h"
#include "PreparedPair.h"
#include "RegexReplace.h"
#include "RunPreview.h"
#include "RunServices.h"
#include "RunState.h"
#include "RunTables.h"
#include "batch/BatchDefinition.h"
#include "platform/FileIdentity.h"
#include "platform/OpenedFile.h"
#include "platform/RunJournal.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// One batch run's machinery: collection, file processing and the run loop, with the state and the two
// tables they share. The main window owns one and provides the services; the engine never sees a window.
class BatchEngine {
public:
    BatchEngine(BatchDefinition& batch, RunServices& services);

    // The find-and-replace command: collect (with review when the options ask for it), then run.
    void FindAndReplaceMnuClick();
    // Fills the file list; true when the run may go ahead with it.
    bool CollectFiles(bool showList);
    // Processes every file of the file list.
    void RunBatch();
    // Everything that happens to one file of a run.
    void ProcessFile(const std::string& path);

    // Collects and matches exactly as the find-and-replace command would, asking nothing and writing
    // nothing (no file, backup, attribute or time). False when there is nothing to show: a check failed,
    // the collection found nothing or was cancelled.
    bool PreviewBatch(RunPreview& preview);
    // Runs the batch over the given files of a preview, as they were previewed: a file that changed since
    // it was read for the preview is left as it is and named in FilesChangedSincePreview.
    void ApplyPreview(const std::vector<PreviewFile>& files);
    const std::vector<std::string>& FilesChangedSincePreview() const { return changedSincePreview_; }
    // A previewed file's changes, computed again from the file; nothing when it changed since.
    std::optional<FileChanges> ChangesOf(const PreviewFile& file);

    // Where a run keeps what undoing it needs; none (the default) keeps nothing.
    void SetUndoJournal(RunJournal* journal) { journal_ = journal; }

    RunState& State() { return state_; }
    Table& FileList() { return fileList_; }
    Table& Statistics() { return statistics_; }

    bool RunInProgress() const { return runInProgress_; }
    int ExitCode() const { return exitCode_; }
    void SetExitCode(int code) { exitCode_ = code; }

private:
    // Flushing a file waits on the disk, not on a core: a few more writers than cores keep it busy.
    static constexpr unsigned kCommitWorkers = 64;

    struct PairsOutcome {
        bool Changed = false;
        bool GaveUp = false; // a regular expression stopped on this file: it is to be left as it was
    };
    // Applies every string pair of the batch to the buffer, in table order, with the given run state.
    PairsOutcome ApplyPairs(std::string& buffer, FileEncodingKind encoding, const std::string& path,
                            long long& occurrences, long long& replacements, RunState& state);
    // A check before the run failed: a message, or unattended, the reason told and exit code 1.
    void FailCheck(const std::string& message);
    // Before the first file: says of each pair whose regular expression cannot be used that it finds nothing.
    void ReportUnusablePatterns();
    // The backup copy before a rewrite; false when the file is to be left alone.
    std::optional<bool> MakeBackup(const std::string& path, OpenedFile& file, bool mayDefer,
                                   std::optional<BackupLinkTarget>& deferred);
    std::optional<BackupLinkTarget> BackupSubfolderFor(const std::string& path, const OpenedFile& file,
                                                       std::string& shown);
    UniqueFd FolderOfListedPath(const std::string& path, const OpenedFile& file) const;
    bool LinkOrCopy(OpenedFile& file, BackupLinkTarget& to, bool mayDefer,
                    std::optional<BackupLinkTarget>& deferred);
    CommitQueue::BackupVerdict BackupWithoutLink(const std::string& path, OpenedFile& file,
                                                 BackupLinkTarget& to, LinkOutcome outcome);
    // The commit queue of a run, which hands the files whose backup link failed back to BackupWithoutLink.
    std::unique_ptr<CommitQueue> MakeCommitQueue();
    void FlushBackupFolderLater(UniqueFd folder, dev_t device, ino_t inode, const std::string& nativePath);
    bool FlushOwedBackupFolder();
    // Writes a file's new contents: queued while the run goes on, or at once when that is not possible;
    // adds the file's statistics row, which says so when the file was left as it is (an earlier file's
    // write failed meanwhile, or someone else changed this one since it was read).
    void WriteNewContents(const std::string& path, OpenedFile file, std::string contents,
                          const RewriteOptions& options, const StatisticsRow& row,
                          std::optional<BackupLinkTarget> deferredBackup);
    // Records a file that is left as it is: its row with no replacement and the note, counted, and told
    // when unattended.
    void LeaveFile(const std::string& path, long long occurrences, const char* because);
    // The same for a file whose row is there already (its rewrite was queued).
    void MarkLeft(int statisticsRow, const char* because);
    // The rewrites that found their file changed by someone else: their rows say so, and the user is told.
    void ReportChangedFiles();
    // The listed folder a file of the run was found under (the longest that holds it).
    std::string ListedFolderOf(const std::string& path) const;
    // Waits until every queued rewrite is in place, before anything the user can see or the disk can show
    // happens; a failed one gives the save-failure message and stops the run. False when the run stops.
    bool SettleWrites();
    // Reports a failed rewrite as the single-threaded run would have: its message, the stop, and no
    // statistics of files after it.
    void ReportFailedWrite(const CommitQueue::Failure& failure);
    // The string-pair check of a run; shows why not when there is none.
    bool HasStringPairs();
    // The loop over the file list (or the files of a preview being applied) shared by a run, a preview
    // and an apply, with its progress display; waits for every rewrite before it ends.
    void ProcessFileList(const std::string& caption, const std::vector<PreviewFile>* applying);
    // In a preview: notes what the run would do with a file, instead of doing it.
    void NotePreviewFile(const std::string& path, long long occurrences, long long replacements,
                         const FileIdentity& readAs, bool changed, bool binary, bool readOnly);
    // In an apply: a file changed on disk since the preview read it.
    void LeaveChangedFile(const std::string& path, long long events);
    // In an apply: a file someone changed between its read and its rewrite is one changed since the
    // preview too.
    void NoteChangedSincePreview(const std::string& path);
    const char* ChangedMeanwhileNote() const;
    // Before a run writes anything: what interrupted earlier runs left is undone, as their record says.
    // False (and said why) when the run may not write: no record of its rewrites can be kept.
    bool PrepareToWrite();
    // The listed folders of the batch, beneath which its files are reached.
    void NoteListedFolders();

    BatchDefinition& batch_;
    RunServices& services_;
    RunState state_;
    Table fileList_;
    Table statistics_;
    std::vector<std::string> listedFolders_;
    PreparedPairs preparedPairs_; // the string pairs made ready for each encoding, kept while unchanged
    // The files the last collection had to pass over, with the reason: rows of the next run's statistics.
    std::vector<StatisticsRow> passedOver_;
    std::unique_ptr<CommitQueue> commits_;
    RunPreview* preview_ = nullptr;
    const PreviewFile* applying_ = nullptr;
    std::vector<std::string> changedSincePreview_;
    bool applyingPreview_ = false;
    RunJournal* journal_ = nullptr;
    RegexPairs regexPairs_;
    // The backup folder that links were made into since it was last flushed.
    UniqueFd owedBackupFlush_;
    dev_t owedBackupDevice_ = 0;
    ino_t owedBackupInode_ = 0;
    std::string owedBackupPath_;
    bool runInProgress_ = false;
    int exitCode_ = 0;
};
