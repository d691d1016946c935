/*
 * Gets rid of folders in two steps: a rename inside the same parent, then deletion on a background
 * thread of whatever carries the discarded prefix. The prefix is all that links the steps, so
 * folders left by an earlier run are found too. Names are listed once per StartRemoving, so
 * Discard comes first.
 */
#include "DiscardedFolders.h"

#include "FileDescriptor.h"
#include "FolderNames.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view kDiscardedPrefix = "discarded-";

// Empties and removes one discarded folder: only a real folder of this user's, and only the files in
// it (the program keeps nothing else there).
void Remove(int parentFd, const std::string& name) {
    UniqueFd folder(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!folder.Valid() || ::fstat(folder.Get(), &status) != 0 || status.st_uid != ::geteuid())
        return;
    // A subfolder is not unlinked by this call; it would stay, and the removal of its parent below
    // would then fail.
    for (const std::string& entry : NamesInFolder(folder.Get(), ""))
        ::unlinkat(folder.Get(), entry.c_str(), 0);
    ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

} // namespace

DiscardedFolders::~DiscardedFolders() {
    Wait();
}

bool DiscardedFolders::Discard(int parentFd, const std::string& name) {
    const std::string aside = std::string(kDiscardedPrefix) +
                              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                              "-" + std::to_string(::getpid());
    return ::renameat(parentFd, name.c_str(), parentFd, aside.c_str()) == 0 || errno == ENOENT;
}

void DiscardedFolders::StartRemoving(int parentFd) {
    // Assigning to a std::thread that is still joinable ends the program, so the previous removal
    // is joined first.
    Wait();
    // The thread outlives this call, so it owns a duplicate and the caller may close parentFd.
    UniqueFd parent(::fcntl(parentFd, F_DUPFD_CLOEXEC, 0));
    if (!parent.Valid())
        return;
    remover_ = std::thread([parent = std::move(parent)] {
        for (const std::string& name : NamesInFolder(parent.Get(), kDiscardedPrefix))
            Remove(parent.Get(), name);
    });
}

void DiscardedFolders::Wait() {
    if (remover_.joinable())
        remover_.join();
}
