/*
 * Lists folders on worker threads ahead of the walk that will ask for them, and hands each listing
 * out through Get. One mutex guards the request queue, the map of listings and their Done marks;
 * the disk is read with it released. A folder enters the map before it is read, so whoever comes
 * second waits for that listing instead of reading again. Finished listings queue their own
 * subfolders, which carries the reading down the tree.
 */
#include "FolderListings.h"

#include "common/FullPaths.h"

#include <algorithm>

FolderListings::FolderListings(std::vector<std::string> masks, unsigned workers,
                               std::vector<std::string> folderMasks)
    : masks_(std::move(masks)), folderMasks_(std::move(folderMasks)) {
    for (unsigned k = 0; k < workers; ++k)
        workers_.emplace_back([this] { Work(); });
}

FolderListings::~FolderListings() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Requests not yet begun are dropped; a worker in the middle of a listing finishes it
        // before it can be joined. The lock is released first, since workers need it to see the
        // stop.
        requests_.clear();
    }
    requestAvailable_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

// Entering a subfolder is the same test in the walk and in the reading ahead.
bool WalkEnters(const DirectoryEntry& entry) {
    return entry.Folder && !entry.Hidden && !entry.System && !entry.BackupMark;
}

void FolderListings::ReadAhead(const std::string& root, int depthLimit) {
    {
        std::lock_guard lock(mutex_);
        Queue(root, {}, 0, depthLimit);
    }
    requestAvailable_.notify_one();
}

// The caller must hold the mutex. Without workers nothing is entered, because Get would otherwise
// wait for a listing that no thread makes.
void FolderListings::Queue(const std::string& root, const std::string& relative, int level, int depthLimit) {
    const std::string folder = root + relative;
    if (workers_.empty() || listings_.count(folder))
        return;
    listings_.emplace(folder, std::make_shared<Listing>());
    // Most recent first: the readers then go down the tree much as the walk does.
    requests_.push_front({root, relative, level, depthLimit});
}

void FolderListings::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        requestAvailable_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
        if (stopping_)
            return;
        Request request = std::move(requests_.front());
        requests_.pop_front();
        // Holds its own share of the listing, so the result has a place to go while the map
        // changes under other threads.
        std::shared_ptr<Listing> listing = listings_.at(request.Root + request.Relative);
        lock.unlock();

        std::vector<DirectoryEntry> entries;
        const bool ok = ListFolderBeneath(request.Root, request.Relative, masks_, entries);

        lock.lock();
        listing->Ok = ok;
        listing->Entries = std::move(entries);
        listing->Done = true;
        // A negative limit means no limit. With a limit of 1, the root at level 0 queues its
        // subfolders, and those at level 1 queue nothing.
        const bool deeper = request.DepthLimit < 0 || request.Level < request.DepthLimit;
        bool queued = false;
        if (ok && deeper) {
            // Pushed last to first, so that the first subfolder is read first.
            for (auto entry = listing->Entries.rbegin(); entry != listing->Entries.rend(); ++entry)
                if (WalkEnters(*entry) &&
                    std::none_of(folderMasks_.begin(), folderMasks_.end(),
                                 [&](const std::string& mask) { return MatchesMask(entry->Name, mask); })) {
                    Queue(request.Root, WithTrailingSeparator(request.Relative + entry->Name), request.Level + 1,
                          request.DepthLimit);
                    queued = true;
                }
        }
        listingDone_.notify_all();
        // Wakes all the workers, since one folder may have queued several requests.
        if (queued)
            requestAvailable_.notify_all();
    }
}

// Gives null when the folder could not be listed. The pointer leads into the stored listing, which
// nothing here removes or changes once it is done.
const std::vector<DirectoryEntry>* FolderListings::Get(const std::string& root, const std::string& relative) {
    const std::string folder = root + relative;
    std::unique_lock lock(mutex_);
    auto known = listings_.find(folder);
    if (known == listings_.end()) {
        auto listing = std::make_shared<Listing>();
        listings_.emplace(folder, listing);
        lock.unlock();
        // Filled without the lock: the other threads that find this listing leave its contents
        // alone until Done is set under the lock.
        listing->Ok = ListFolderBeneath(root, relative, masks_, listing->Entries);
        lock.lock();
        listing->Done = true;
        listingDone_.notify_all();
        return listing->Ok ? &listing->Entries : nullptr;
    }
    std::shared_ptr<Listing> listing = known->second;
    // Also waits for a request still in the queue, which is left to a worker and not taken over
    // here.
    listingDone_.wait(lock, [&] { return listing->Done; });
    return listing->Ok ? &listing->Entries : nullptr;
}
