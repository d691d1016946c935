#pragma once

#include "FileSystem.h"
#include "OpenedFile.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A rewrite by the safe protocol split at its flush, so that the flushes of several files can overlap:
// PrepareRewrite writes the new contents beside the file with the old file's metadata and flushes them
// (it may run on any thread); FinishRewrite then checks that the name still is that file, renames the new
// file over it and flushes the folder. A prepared rewrite that is never finished is removed when it is
// destroyed, so the old file stays as it was. The new file stays open, and so locked against a clean-up,
// until it is finished or removed.
class PreparedRewrite;

enum class PrepareOutcome {
    Ready,
    Failed,
    // A file with several hard links is written in place: only RewriteFileSafely can do that.
    WriteInPlace,
};

// The opened file must outlive the prepared rewrite.
PrepareOutcome PrepareRewrite(const OpenedFile& file, std::string_view contents, const RewriteOptions& options,
                              PreparedRewrite& prepared);

// Failed when the rename or the folder flush failed, ChangedMeanwhile when the file is no longer as it
// was read; the old file is then as it is (but for a failed folder flush after the rename, which means a
// failing disk).
RewriteOutcome FinishRewrite(PreparedRewrite& prepared);

// The flush a folder is owed after files were renamed into it. One flush may serve several files of the
// folder: until it is done, a crash can only bring back old contents, never lose a file.
class FolderFlush {
public:
    FolderFlush(FolderFlush&&) noexcept;
    FolderFlush& operator=(FolderFlush&&) noexcept;
    ~FolderFlush();

    const std::string& Folder() const { return folder_; }
    // False when the disk reports a failure; then the renames into the folder may not last.
    bool Flush();

private:
    friend RewriteOutcome FinishRewriteOwingFlush(PreparedRewrite&, std::optional<FolderFlush>&);
    FolderFlush(std::string folder, int fd);

    std::string folder_;
    int fd_ = -1;
};

// Renames the prepared file into place and leaves the folder's flush to the caller: `owed` receives it
// unless it already holds that folder's.
RewriteOutcome FinishRewriteOwingFlush(PreparedRewrite& prepared, std::optional<FolderFlush>& owed);

class PreparedRewrite {
public:
    PreparedRewrite();
    ~PreparedRewrite();
    PreparedRewrite(PreparedRewrite&&) noexcept;
    PreparedRewrite& operator=(PreparedRewrite&&) noexcept;

    // The folder the new file waits in (on disk), which a rename into place changes.
    const std::string& Folder() const;

    struct State;

private:
    friend PrepareOutcome PrepareRewrite(const OpenedFile&, std::string_view, const RewriteOptions&, PreparedRewrite&);
    friend RewriteOutcome FinishRewrite(PreparedRewrite&);
    friend RewriteOutcome FinishRewriteOwingFlush(PreparedRewrite&, std::optional<FolderFlush>&);
    std::unique_ptr<State> state_;
};
