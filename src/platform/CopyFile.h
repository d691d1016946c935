#pragma once

#include <string>

// Every path is a byte string in the code page, converted to the UTF-8 names on disk in this layer.

// Copies a regular file's contents, owner (where permitted), extended attributes, mode and times; fails
// when the target exists (a dangling link included). The copy is made under a temporary name and given
// its name only when complete and flushed, so it is whole or absent. A copy never carries a setuid or
// setgid bit or a capability: an old version of a program must not keep privileges. A backup copy is
// marked as the program's own (see BackupMarks.h), so that no later run collects it.
bool CopyFileNoOverwrite(const std::string& from, const std::string& to, bool markAsBackup = false);
// The same from the open file `sourceFd` (read from its start) to `name` (on disk) in the folder open as
// `folderFd` (at `folderPath`, on disk): what is copied is the file held, into the folder held, whatever
// the paths lead to by now.
bool CopyFileNoOverwriteAt(int sourceFd, int folderFd, const std::string& folderPath, const std::string& name,
                           bool markAsBackup);
