#pragma once

#include "ExtendedAttributes.h"
#include "FileDescriptor.h"
#include "FileSystem.h"
#include "TemporaryFiles.h"

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// A file with several hard links cannot be replaced by a rename without splitting it from its other
// names, so its new contents are written into it in place, guarded by a journal: a complete, flushed
// copy of the old contents beside it, under a name that says which file it belongs to. A write that
// fails puts the old contents back at once; one that was interrupted (the program killed, the machine
// down) is put back by RemoveStaleTemporaryFiles from the journal.

struct InPlaceTarget {
    int FolderFd = -1;
    std::string Name;       // on disk
    const struct stat* Original = nullptr;
    const std::vector<ExtendedAttribute>* Attributes = nullptr;
};

bool RewriteInPlaceWithJournal(const InPlaceTarget& target, std::string_view contents, const RewriteOptions& options);

// Puts a journal's contents, mode and times back into the file it names, when that file is still the
// one the journal was made for, and removes the journal. False when nothing could be done.
bool RestoreFromJournal(int folderFd, const std::string& journalName, const JournalFor& journal);
