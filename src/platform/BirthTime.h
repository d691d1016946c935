#pragma once

// When the file `name` in the folder open as `folderFd` was made, in nanoseconds since the epoch; 0 where
// the file system keeps no such time. With AT_EMPTY_PATH and an empty name, of the file open as
// `folderFd`. An inode number can be used again once its file is gone; with its birth time it names one
// file only.
unsigned long long BirthTime(int folderFd, const char* name, int flags);
