#pragma once

#include <string>
#include <string_view>
#include <vector>

// The names (as on disk) in the folder open as `folderFd` that begin with `prefix`, "." and ".." left
// out; nothing when it cannot be read. The descriptor stays as it was.
std::vector<std::string> NamesInFolder(int folderFd, std::string_view prefix = {});
