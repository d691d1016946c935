#include "FolderSearch.h"

#include "DateTimeText.h"
#include "common/FullPaths.h"
#include "common/PathProcedures.h"
#include "platform/FileSystem.h"

#include <vector>

namespace {

constexpr int kFolderMessageLength = 35;

} // namespace

bool SearchFolder(const std::string& folder, const std::string& mask, FileCollection& target, int depthLimit,
                  ProgressWindow* progress) {
    // The folder as the system would report it once entered: absolute, links resolved.
    const std::string canonical = CanonicalFolderPath(folder);
    if (canonical.empty())
        return false;
    int level = 0;
    return SearchCurrentFolder(WithTrailingSeparator(canonical), target, progress, mask, depthLimit, level);
}

bool SearchCurrentFolder(const std::string& basePath, FileCollection& target, ProgressWindow* progress,
                         const std::string& mask, int depthLimit, int& level) {
    std::vector<DirectoryEntry> entries;
    if (!ListFolderForMask(basePath, mask, entries))
        return false;

    for (const DirectoryEntry& entry : entries) {
        // A name the code page cannot spell would lead to another file or none: it is passed over.
        if (entry.Folder || entry.Hidden || entry.System || !entry.NameLeadsBack || !MatchesMask(entry.Name, mask))
            continue;
        target.Add(basePath + entry.Name, DateTimeText(entry.DosDateTime), entry.Device, entry.Inode);
    }

    const bool deeper = depthLimit == DepthLimit::Unlimited || level < depthLimit;
    if (!deeper)
        return false;

    for (const DirectoryEntry& entry : entries) {
        if (!entry.Folder || entry.Hidden || entry.System || !entry.NameLeadsBack)
            continue;
        const std::string subfolder = basePath + entry.Name;
        bool stopped = false;
        ++level;
        if (progress) {
            progress->SetMessage(ShortenPathForDisplay(subfolder, kFolderMessageLength));
            stopped = progress->Cancelled();
        }
        if (!stopped)
            stopped = SearchCurrentFolder(WithTrailingSeparator(subfolder), target, progress, mask, depthLimit,
                                          level);
        --level;
        if (stopped)
            return true;
    }
    return false;
}
