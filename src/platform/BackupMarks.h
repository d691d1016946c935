#pragma once

#include <string>
#include <sys/stat.h>

// The program's own backup copies and backup folders carry a mark, so that a later run never collects
// and rewrites them: a user extended attribute, which a user's file does not carry by chance. Where the
// file system has no user attributes, the file's identity goes into a record of our own instead, in a
// folder only the user can write ($XDG_STATE_HOME/sorvane, made 0700): a copy by its device,
// inode and change time (which no one can set), a folder by its device, inode and path.

inline constexpr char kBackupMarkName[] = "user.sorvane.backup";

// Marks the open file or folder; false when the file system has no user attributes (then RecordBackup).
bool SetBackupMark(int fd);
// Notes a marked copy or folder (its status taken after its last rename) in the record.
void RecordBackup(const struct stat& status, const std::string& nativePath);

// Whether the entry (a native path; a link is not followed) carries the mark or is in the record.
bool CarriesBackupMark(const std::string& nativePath, const struct stat& status);
