#pragma once

// The inode flags that a user may set on a file of their own (chattr's A, S, d and c: no access time,
// synchronous writes, no dump, compressed) go with its contents to the file that replaces it. Flags that
// need privilege (immutable, append only) are never given; where the file system has no flags, nothing.
void CarryOverFileFlags(int fromFd, int toFd);
