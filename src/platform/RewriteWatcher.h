#pragma once

#include <string_view>
#include <sys/stat.h>

// Told of a rewrite at the two moments where its caller may keep what the old file held (so that the run
// can be undone) or refuse a file that is no longer what it read. A false answer abandons the rewrite and
// the old file stays as it was. Names are as on disk; a link has been followed to the file it points to.
struct RewriteMoment {
    int FolderFd = -1;
    std::string_view Folder;
    std::string_view Name;
    // How the run reached the file (code page): the listed folder it was found under and its path as
    // the run had it; empty for a file not reached from a listed folder.
    std::string_view ListedFolder;
    std::string_view RunPath;
    int FileFd = -1;                  // the old file, open
    const struct stat* Old = nullptr; // the old file as the rewrite found it
    std::string_view NewContents;     // at Prepared only
    // Their SHA-256 (hexadecimal), where the rewrite computed it beside their writing; else empty.
    std::string_view NewContentsHash;
    bool InPlace = false; // a file with several hard links, written in place
    // The run's backup of the file, where it is a hard link to the old file made by the run: its folder
    // (open, and its path) and its name there; -1 and empty otherwise.
    int BackupFolderFd = -1;
    std::string_view BackupFolder;
    std::string_view BackupName;
};

class RewriteWatcher {
public:
    virtual ~RewriteWatcher() = default;
    // The new contents are written and flushed beside the old file, or are about to be written into it
    // in place. May be called on any thread. Beside a file to be renamed over, the watcher may give the
    // old file (held as FileFd) a second name of its own, and nothing else; a file written in place must
    // be left as it is.
    virtual bool Prepared(const RewriteMoment& moment) = 0;
    // Just before the rename over the old file (or the write in place), on the thread that makes it; the
    // file must be left as it is.
    virtual bool Replacing(const RewriteMoment& moment) = 0;
    // Whether Replacing would now have to wait for the watcher (of the file that was `old` when read), so
    // that a caller with other work may do that first.
    virtual bool WouldWait(const struct stat& /*old*/) { return false; }
    // Whether the watcher keeps a hash of the new contents: the rewrite of a large file then computes it
    // while the contents are written and flushed, rather than the watcher after.
    virtual bool WantsNewContentsHash() const { return false; }
};

// The calls the safe rewrite makes; true without a watcher.
bool TellPrepared(RewriteWatcher* watcher, const RewriteMoment& moment);
bool TellReplacing(RewriteWatcher* watcher, const RewriteMoment& moment);
