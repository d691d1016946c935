#include "FolderSearch.h"

#include "DateTimeText.h"
#include "common/FullPaths.h"
#include "common/PathProcedures.h"
#include "platform/FileSystem.h"


namespace {

constexpr int kFolderMessageLength = 35;

} // namespace

bool SearchFolder(const std::string& folder, const std::string& mask, FileCollection& target, int depthLimit,
                  ProgressWindow* progress, FolderListings& listings, WalkFilter* filter) {
    // The folder as the system would report it once entered: absolute, links resolved.
    const std::string canonical = CanonicalFolderPath(folder);
    if (canonical.empty())
        return false;
    const std::string base = WithTrailingSeparator(canonical);
    listings.ReadAhead(base, depthLimit);
    if (filter)
        filter->BeginWalk(base);
    int level = 0;
    return SearchCurrentFolder(base, target, progress, mask, depthLimit, level, listings, filter);
}

bool SearchCurrentFolder(const std::string& basePath, FileCollection& target, ProgressWindow* progress,
                         const std::string& mask, int depthLimit, int& level, FolderListings& listings,
                         WalkFilter* filter) {
    const std::vector<DirectoryEntry>* listing = listings.Get(basePath);
    if (!listing)
        return false;
    const std::vector<DirectoryEntry>& entries = *listing;

    for (const DirectoryEntry& entry : entries) {
        // A name the code page cannot spell would lead to another file or none: it is passed over.
        if (entry.Folder || entry.Hidden || entry.System || !entry.NameLeadsBack || !MatchesMask(entry.Name, mask))
            continue;
        if (filter && filter->LeavesOut(entry.Name, false))
            continue;
        target.Add(basePath + entry.Name, DateTimeText(entry.DosDateTime), entry.Device, entry.Inode);
    }

    const bool deeper = depthLimit == DepthLimit::Unlimited || level < depthLimit;
    if (!deeper)
        return false;

    for (const DirectoryEntry& entry : entries) {
        if (!entry.Folder || entry.Hidden || entry.System || !entry.NameLeadsBack)
            continue;
        if (filter && filter->LeavesOut(entry.Name, true))
            continue;
        const std::string subfolder = basePath + entry.Name;
        bool stopped = false;
        ++level;
        if (progress) {
            progress->SetMessage(ShortenPathForDisplay(subfolder, kFolderMessageLength));
            stopped = progress->Cancelled();
        }
        if (!stopped) {
            if (filter)
                filter->Enter(WithTrailingSeparator(subfolder), entry.Name);
            stopped = SearchCurrentFolder(WithTrailingSeparator(subfolder), target, progress, mask,
                                          depthLimit, level, listings, filter);
            if (filter)
                filter->Leave();
        }
        --level;
        if (stopped)
            return true;
    }
    return false;
}
