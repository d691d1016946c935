#pragma once

#include "FileCollection.h"
#include "FolderListings.h"
#include "ProgressWindow.h"
#include "WalkFilter.h"

#include <string>

// Depth limits of a folder walk.
namespace DepthLimit {
constexpr int FolderAlone = 0;
constexpr int FirstLevel = 1;
constexpr int Unlimited = -1;
} // namespace DepthLimit

// Adds every file below the folder that matches the mask, down to the depth limit, to the target.
// The walk carries its folder path and never changes the process's current directory. Returns true
// when the progress window's stop button ended the walk. A folder that cannot be opened adds nothing.
// What the filter leaves out is neither added nor entered.
bool SearchFolder(const std::string& folder, const std::string& mask, FileCollection& target, int depthLimit,
                  ProgressWindow* progress, FolderListings& listings, WalkFilter* filter = nullptr);

// The recursive step: walks the folder basePath (ending in the separator) at the given level.
bool SearchCurrentFolder(const std::string& basePath, FileCollection& target, ProgressWindow* progress,
                         const std::string& mask, int depthLimit, int& level, FolderListings& listings,
                         WalkFilter* filter = nullptr);
