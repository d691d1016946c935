#pragma once

#include "DiscardedFolders.h"
#include "RewriteWatcher.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The record of the last run that rewrote files, kept so that the run can be undone: in a folder of the
// user's own (0700, owned by the user, not a link), one journal and, per rewritten file, where its old
// contents are (the run's backup where that is a hard link to the old file; else a hard link to the old
// file in this folder where it lies on the same file system, made once the new contents are written;
// else a copy), its old metadata and a hash of the contents the run wrote. A file's entry is on disk
// before the file is renamed into place.
// The next run replaces it all: the last run's folder is set aside in one step and freed while the new
// run goes on. What is kept is bounded by a quarter of the space free on the journal's file system when
// the run begins: files past the bound are rewritten without a way back.
class RunJournal : public RewriteWatcher {
public:
    // folder: the journal's own folder in the code page (made when the first file is kept). bound: the
    // most bytes of old contents a run keeps; by default a quarter of the space free when it starts.
    explicit RunJournal(std::string folder, std::optional<std::uint64_t> bound = std::nullopt);
    ~RunJournal() override;
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // The next rewrite begins a new journal; the last run's is thrown away then, not before.
    void StartRun();
    void FinishRun();

    // Makes room in this run's journal for a file's old contents, on the thread that decides about the
    // file; false when the bound would be passed: that file is then to be rewritten without the journal.
    bool Reserve(std::uint64_t bytes);

    // Files of this run given to the journal that it could not keep (no journal could be made or written).
    int FilesNotKept() const;

    bool Prepared(const RewriteMoment& moment) override;
    bool Replacing(const RewriteMoment& moment) override;
    // While the file's entry is not yet on disk.
    bool WouldWait(const struct stat& old) override;
    bool WantsNewContentsHash() const override { return true; }

    // The bound: no more than this share of the free space.
    static constexpr int kFreeSpaceDivisor = 4;

private:
    bool Begin();
    bool Append(const std::string& line);
    // Makes the entries up to `entry` durable (with the names of the copies, for a copy's entry): one
    // flush serves every entry written before it, and a thread that comes while one is under way waits
    // for it. False when a flush failed; the journal is then broken.
    bool MakeDurable(std::unique_lock<std::mutex>& lock, std::uint64_t entry, bool copy);
    // Whether the entries up to `entry` (and a copy's name, for a copy's entry) are on disk; under the lock.
    bool IsDurable(std::uint64_t entry, bool copy) const;
    // Flushes until every entry written is durable, unless a flush is under way: then returns at once.
    void FlushAhead(std::unique_lock<std::mutex>& lock);
    // One flush of everything written so far; no other flush may be under way.
    bool FlushOnce(std::unique_lock<std::mutex>& lock);

    std::string folder_;
    mutable std::mutex mutex_;
    bool starting_ = false;
    bool open_ = false;
    bool broken_ = false;
    int folderFd_ = -1;
    int journalFd_ = -1;
    std::uint64_t next_ = 1;
    std::optional<std::uint64_t> bound_;
    std::uint64_t bytesReserved_ = 0;
    std::uint64_t limit_ = 0;
    int notKept_ = 0;
    std::uint64_t appended_ = 0;
    std::uint64_t durable_ = 0;      // entries flushed
    std::uint64_t lastCopy_ = 0;     // the last entry whose old contents are a copy
    std::uint64_t namesDurable_ = 0; // entries after whose writing the folder was flushed
    bool flushing_ = false;
    std::condition_variable flushed_;
    std::string prefix_; // of the names of the old contents kept by this run
    // The entry of each file prepared and not yet replaced, by device and inode, with its place in the
    // journal.
    struct Pending {
        std::uint64_t Entry = 0;
        std::string LinkName; // the old file's second name in the folder; empty where there is none
        bool Copy = false;    // the old contents are a copy, whose name must be flushed as well
    };
    std::map<std::pair<std::uint64_t, std::uint64_t>, Pending> pending_;
    std::uint64_t journalDevice_ = 0;
    // The last run's journal, set aside when this run's begins and freed meanwhile.
    DiscardedFolders discarded_;
};

// What undoing the last run did. Paths are in the code page.
struct UndoOutcome {
    enum class Kind { NothingToUndo, AlreadyUndone, Undone };
    Kind Result = Kind::NothingToUndo;
    std::vector<std::string> Restored;     // put back with their old contents and metadata
    std::vector<std::string> ChangedSince; // no longer what the run wrote: left as they are
    std::vector<std::string> Missing;      // deleted since: left
    std::vector<std::string> Failed; // could not be put back (the folder refused): tried again next time
    // Their old contents are gone: the run's backup that kept them was removed or changed since. Left.
    std::vector<std::string> Lost;
};

// Puts back, by the safe protocol, every file of the journal in `folder` whose contents still hash to
// what the run wrote, with its old metadata. Safe against a kill at any moment: what was put back stays,
// and the next call goes on with the rest. Once every file is settled the journal says so, and a second
// call does nothing (AlreadyUndone).
UndoOutcome UndoLastRun(const std::string& folder);

// The journal's folder: "Sorvane/last-run" in the XDG data folder, in the code page.
std::string UndoJournalFolder();
