#pragma once

#include "FileCollection.h"
#include "FolderListings.h"
#include "ProgressWindow.h"
#include "WalkFilter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Depth limits of a folder walk.
namespace DepthLimit {
constexpr int FolderAlone = 0;
constexpr int FirstLevel = 1;
constexpr int Unlimited = -1;
} // namespace DepthLimit

// What every walk of one collection shares: the rule for links to files, and the files that matched a
// mask but had to be passed over, each with the reason (code page), so that none is passed over silently.
struct WalkRules {
    // The listed folders, absolute, links resolved, each ending in the separator.
    std::vector<std::string> ListedFolders;
    // The user who runs the program.
    std::uint32_t User = 0;
};

using PassedOverFiles = std::map<std::string, std::string>; // path -> reason

// A link to a file is followed only when the file lies beneath a listed folder or the link is the running
// user's own: a link that someone else owns could point anywhere.
bool MayFollowLink(const DirectoryEntry& entry, const WalkRules& rules);

// Adds every file below the folder that matches the mask, down to the depth limit, to the target.
// The walk carries its folder path and never changes the process's current directory; every folder is
// reached from the listed one without following links. Returns true when the progress window's stop
// button ended the walk. A folder that cannot be opened adds nothing. What the filter leaves out is
// neither added nor entered.
bool SearchFolder(const std::string& folder, const std::string& mask, FileCollection& target, int depthLimit,
                  ProgressWindow* progress, FolderListings& listings, const WalkRules& rules,
                  PassedOverFiles& passedOver, WalkFilter* filter = nullptr);

// The recursive step: walks the folder `relative` (ending in the separator, or empty) below the listed
// folder `root` at the given level.
bool SearchCurrentFolder(const std::string& root, const std::string& relative, FileCollection& target,
                         ProgressWindow* progress, const std::string& mask, int depthLimit, int& level,
                         FolderListings& listings, const WalkRules& rules, PassedOverFiles& passedOver,
                         WalkFilter* filter = nullptr);
