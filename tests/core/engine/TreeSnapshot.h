#pragma once

#include <map>
#include <string>

// Everything a run could change below a folder, entry by entry (links not followed): kind, mode, owner,
// inode, link count, size, the three times to the nanosecond, extended attributes, contents or link
// target. Two snapshots are equal only when nothing was written, not even an access time (but for a
// link's own, which following the link sets).
std::map<std::string, std::string> SnapshotTree(const std::string& folder);
