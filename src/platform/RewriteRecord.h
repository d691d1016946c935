#pragma once

#include "FileDescriptor.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

// What this process's rewrites have under way, kept where only the user can write: one record file per
// process in $XDG_STATE_HOME/sorvane/pending (~/.local/state by default), a folder of mode 0700 that
// neither it nor any folder above it lets another user change. An entry is made durable before the file
// it names gets its name (a temporary file) or before the file it guards is touched (a journal), so an
// interruption never leaves anything of ours that the record does not name; and the next run undoes only
// what the record proves is ours: the folder, name, device, inode and owner it names, never a name alone.
// The record stays locked while its process lives, so a second copy of the program leaves it alone.
// All paths here are native (UTF-8 on disk).

// The identity of a folder by which a record entry finds its way back.
struct RecordedPlace {
    std::string FolderPath;
    dev_t FolderDevice = 0;
    ino_t FolderInode = 0;
    std::string Name;
};

// The recorded folder, when the path still leads to it (the same device and inode).
UniqueFd OpenRecordedFolder(const RecordedPlace& place);

// A temporary file that is about to be given a name: its device, inode, owner and birth time are known
// already (it was made unnamed, open as fd). Gives the entry's number, 0 when the record could not be
// written (errno). The birth time tells the file from a later one that got the same inode number.
std::uint64_t RecordTemporaryFile(const RecordedPlace& place, int fd, const struct stat& file);
// For a file system that cannot make unnamed files: the name is recorded before the file is made, and
// the file is recorded by RecordTemporaryFile (as a second entry) before anything is written into it.
// A name alone only ever lets the next run remove an empty file of this user's.
std::uint64_t RecordTemporaryName(const RecordedPlace& place);

// A backup about to be made as a second name (`backup`) of the file at `file`, whose status is given:
// the next run removes the name where the file was never replaced, and marks it where it was.
std::uint64_t RecordBackupLink(const RecordedPlace& backup, const RecordedPlace& file, const struct stat& status);

// A write in place of a file with several names: the file as it was just before (its identity, owner,
// mode, times and change time), the complete flushed copy of its old contents, and of its new ones.
struct JournalEntry {
    RecordedPlace File;
    struct stat Before {};
    RecordedPlace OldCopy;
    struct stat OldCopyStatus {};
    RecordedPlace NewCopy;
    struct stat NewCopyStatus {};
};
std::uint64_t RecordJournal(const JournalEntry& journal);

// The temporary file is gone (renamed into place or removed): nothing to do for it any more.
void ForgetRecordEntry(std::uint64_t entry);
// The write in place is finished or undone: made durable, since the journal would otherwise be judged.
bool RecordJournalClosed(std::uint64_t entry);

// What the next run did with an interrupted write in place that it could not prove was left as the
// interruption left it: the file is as it is now, its old contents kept beside it under KeptAs.
struct KeptOldContents {
    std::string File;
    std::string KeptAs;
};

// Undoes what the records of ended processes (of this user) name: removes their temporary files and
// puts back files whose write in place was cut short. Records of running copies are left alone.
// Gives the files whose old contents were kept aside instead.
std::vector<KeptOldContents> RecoverInterruptedRewrites();

// The folder of records, made on first use; empty when it cannot be made safe (errno).
std::string RecordFolder();
// Where the record would be kept, whether or not it can be.
std::string WantedRecordFolder();
