#pragma once

#include <string>
#include <thread>

// Folders of the program's own that are no longer wanted, removed on a thread of their own so that what
// replaced them does not wait for thousands of files to be freed: a folder is first renamed out of the
// way ("discarded-" and a number, beside it), after which nothing reads it, then emptied and removed
// while the program goes on. What a kill leaves behind is removed the next time.
class DiscardedFolders {
public:
    DiscardedFolders() = default;
    DiscardedFolders(const DiscardedFolders&) = delete;
    DiscardedFolders& operator=(const DiscardedFolders&) = delete;
    // Waits for the removal under way.
    ~DiscardedFolders();

    // Renames the folder `name` in the folder open as parentFd out of the way; true also when there is
    // no such folder.
    static bool Discard(int parentFd, const std::string& name);

    // Begins removing, on a thread of its own, every discarded folder in the folder open as parentFd
    // (whose descriptor it keeps a copy of).
    void StartRemoving(int parentFd);

    // Waits until the removal under way has ended.
    void Wait();

private:
    std::thread remover_;
};
