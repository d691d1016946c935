#pragma once

#include "FileDescriptor.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// The files a rewrite leaves beside the file it works on, with names that mark them as its own:
// ".<name>.sorvane-XXXXXX" for new contents or copies not yet complete (always safe to remove), and
// ".<name>.sorvane-journal-<inode>-<mode>" for the complete copy of old contents that a write in place
// keeps until it is done (restored over the file when the write was interrupted). Names on disk.

struct TemporaryFile {
    UniqueFd Fd;
    std::string Name;
};

// Creates a new, empty file beside `forName` in the folder open as folderFd, exclusively, with the given
// permission bits (the umask applies). Holds an exclusive lock on it so that a clean-up leaves it alone.
std::optional<TemporaryFile> CreateTemporaryFile(int folderFd, std::string_view forName, mode_t mode);

bool IsTemporaryFileName(std::string_view name);

// Gives a finished temporary file its name, failing (EEXIST) when that name is taken meanwhile.
bool RenameWithoutReplacing(int folderFd, const std::string& from, const std::string& to);

struct JournalFor {
    std::string Name; // of the file whose old contents the journal holds
    ino_t Inode = 0;
    mode_t Mode = 0;  // its permission bits before the write
};

// Empty when the journal's name would be too long for the file system.
std::string JournalName(const JournalFor& file);
std::optional<JournalFor> ParseJournalName(std::string_view name);
