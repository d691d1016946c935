#pragma once

#include <string>

// Every path is a byte string in the code page, converted to the UTF-8 names on disk in this layer.

// Copies a regular file's contents, owner (where permitted), extended attributes, mode and times; fails
// when the target exists (a dangling link included). The copy is made under a temporary name and given
// its name only when complete and flushed, so it is whole or absent. A copy never carries a setuid or
// setgid bit or a capability: an old version of a program must not keep privileges. A backup copy is
// marked as the program's own (see BackupMarks.h), so that no later run collects it.
bool CopyFileNoOverwrite(const std::string& from, const std::string& to, bool markAsBackup = false);
// Creates a backup folder (its parents as needed) and marks it as the program's own; true when the folder
// is there afterwards. A folder that was there before is used but not marked: it is the user's.
bool CreateBackupFolder(const std::string& path);
