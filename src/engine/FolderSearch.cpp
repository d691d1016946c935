/*
 * Collects the files below one listed folder that match a mask. SearchFolder resolves the folder,
 * starts the read-ahead, tells the filter where the walk begins, and hands over to
 * SearchCurrentFolder, which adds a folder's files before it goes into its subfolders. The level
 * counter and the filter's position are shared down the recursion, so a step undoes on its way out
 * what it changed on its way in. True travels up the recursion when the user has stopped the walk.
 */
#include "FolderSearch.h"

#include "DateTimeText.h"
#include "common/FullPaths.h"
#include "common/PathProcedures.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

namespace {

constexpr int kFolderMessageLength = 35;

// Compares text alone, so the folder must end in the separator: "/a/b/" does not take "/a/bc",
// while "/a/b" would. The folder itself is not beneath itself.
bool Beneath(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

// A name that begins with "." is hidden: only a mask that itself begins with "." takes it.
bool MaskTakes(const DirectoryEntry& entry, const std::string& mask) {
    if (entry.Hidden && (mask.empty() || mask.front() != '.'))
        return false;
    return MatchesMask(entry.Name, mask);
}

} // namespace

bool MayFollowLink(const DirectoryEntry& entry, const WalkRules& rules) {
    if (!entry.Link || entry.LinkOwner == rules.User)
        return true;
    for (const std::string& folder : rules.ListedFolders)
        if (Beneath(entry.LinkTarget, folder))
            return true;
    return false;
}

bool SearchFolder(const std::string& folder, const std::string& mask, FileCollection& target, int depthLimit,
                  ProgressWindow* progress, FolderListings& listings, const WalkRules& rules,
                  PassedOverFiles& passedOver, WalkFilter* filter) {
    // The folder as the system would report it once entered: absolute, links resolved.
    const std::string canonical = CanonicalFolderPath(folder);
    // An unresolved folder gives false, the same answer as a finished walk, so the caller cannot
    // tell them apart.
    if (canonical.empty())
        return false;
    const std::string root = WithTrailingSeparator(canonical);
    listings.ReadAhead(root, depthLimit);
    if (filter)
        filter->BeginWalk(root);
    int level = 0;
    return SearchCurrentFolder(root, {}, target, progress, mask, depthLimit, level, listings, rules, passedOver,
                               filter);
}

bool SearchCurrentFolder(const std::string& root, const std::string& relative, FileCollection& target,
                         ProgressWindow* progress, const std::string& mask, int depthLimit, int& level,
                         FolderListings& listings, const WalkRules& rules, PassedOverFiles& passedOver,
                         WalkFilter* filter) {
    // The entries stay in use while the recursion asks for deeper listings, so this listing must
    // stay in place until the step returns.
    const std::vector<DirectoryEntry>* listing = listings.Get(root, relative);
    if (!listing)
        return false;
    const std::vector<DirectoryEntry>& entries = *listing;
    const std::string basePath = root + relative;

    for (const DirectoryEntry& entry : entries) {
        // The program's own backups are never collected: a later run would rewrite what it kept.
        if (entry.Folder || entry.System || entry.BackupMark || !MaskTakes(entry, mask))
            continue;
        if (filter && filter->LeavesOut(entry.Name, false))
            continue;
        const std::string path = basePath + entry.Name;
        if (!MayFollowLink(entry, rules)) {
            // The map may already hold the path from an earlier walk; emplace then keeps the first
            // reason.
            passedOver.emplace(path, ToCodePage("未处理: 链接指向所列文件夹之外, 且不属于运行本程序的用户"));
            continue;
        }
        if (!FitsSystemPathLimit(path)) {
            passedOver.emplace(path, ToCodePage("未处理: 路径超过系统允许的长度"));
            continue;
        }
        target.Add(path, DateTimeText(entry.DosDateTime), entry.Device, entry.Inode);
    }

    // With limit 1, level 0 goes on into its subfolders and level 1 stops here; with limit 0 even
    // the first step stops.
    const bool deeper = depthLimit == DepthLimit::Unlimited || level < depthLimit;
    if (!deeper)
        return false;

    for (const DirectoryEntry& entry : entries) {
        if (!WalkEnters(entry) || (filter && filter->LeavesOut(entry.Name, true)))
            continue;
        bool stopped = false;
        ++level;
        if (progress) {
            progress->SetMessage(ShortenPathForDisplay(basePath + entry.Name, kFolderMessageLength));
            stopped = progress->Cancelled();
        }
        if (!stopped) {
            const std::string subfolder = WithTrailingSeparator(relative + entry.Name);
            if (filter)
                filter->Enter(root + subfolder, entry.Name);
            stopped = SearchCurrentFolder(root, subfolder, target, progress, mask, depthLimit, level, listings,
                                          rules, passedOver, filter);
            // Leave answers Enter even when the walk was stopped, so the filter is back at this
            // folder before true is returned.
            if (filter)
                filter->Leave();
        }
        --level;
        if (stopped)
            return true;
    }
    return false;
}
