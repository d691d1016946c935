#pragma once

#include "platform/FileSystem.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The listings of the folders one collection walks, read ahead on worker threads while the walk goes on,
// so that the file system's latency is paid for many folders at once. The walk itself, its order and its
// stop points, stays on the caller's thread; a folder nobody has read yet is read there. Plain files that
// match none of the collection's masks are left out of every listing without being looked at.
// Whether a walk goes into the entry: a real folder, not hidden, not one of the program's backup folders.
bool WalkEnters(const DirectoryEntry& entry);

class FolderListings {
public:
    // Folders whose names match one of folderMasks are never read ahead: no walk enters them.
    FolderListings(std::vector<std::string> masks, unsigned workers,
                   std::vector<std::string> folderMasks = {});
    ~FolderListings();
    FolderListings(const FolderListings&) = delete;
    FolderListings& operator=(const FolderListings&) = delete;

    // Starts reading the listed folder `root` (absolute, ending in the separator) and the folders below it
    // that a walk down to the depth limit enters (-1: unlimited).
    void ReadAhead(const std::string& root, int depthLimit);

    // The entries of the folder `relative` ("" or ending in the separator) below the root, reached from it
    // without following links; nothing when it cannot be opened. Waits for a reading under way.
    const std::vector<DirectoryEntry>* Get(const std::string& root, const std::string& relative);

private:
    struct Listing {
        bool Done = false;
        bool Ok = false;
        std::vector<DirectoryEntry> Entries;
    };
    struct Request {
        std::string Root;
        std::string Relative;
        int Level;
        int DepthLimit;
    };

    void Work();
    // Queues a folder unless it is known already; the caller holds the lock.
    void Queue(const std::string& root, const std::string& relative, int level, int depthLimit);

    const std::vector<std::string> masks_;
    const std::vector<std::string> folderMasks_;
    std::mutex mutex_;
    std::condition_variable requestAvailable_;
    std::condition_variable listingDone_;
    std::map<std::string, std::shared_ptr<Listing>> listings_;
    std::deque<Request> requests_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
