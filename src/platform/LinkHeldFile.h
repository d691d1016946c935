#pragma once

// Gives the file held open as `fd` the name `name` in the folder open as `folderFd`, replacing nothing.
// The file linked is the one held, never whatever a path leads to now. errno says why not (EEXIST:
// the name is taken).
bool LinkHeldFile(int fd, int folderFd, const char* name);
