#pragma once

#include "RewriteRecord.h"

#include <optional>
#include <string>

// A file with several hard links cannot be replaced by a rename without splitting it from its other
// names, so its new contents are written into it in place, guarded by a journal: complete, flushed copies
// of its old and new contents beside it, and an entry in the record that names the file as it was just
// before, both copies and their identities. A write that fails puts the old contents back at once; one
// that was interrupted is judged by the next run (RecoverWriteInPlace).

struct JournalOutcome {
    // False when the file was busy and the journal must be judged again later.
    bool Settled = true;
    // The name (in the file's folder, on disk) under which the old contents were kept aside.
    std::optional<std::string> Kept;
};

// Puts the old contents, mode and times back only when the file is provably as the interrupted write
// left it: the same device and inode, changed no earlier than the journal, and holding the new contents
// written over the old ones up to some point (or either of them whole). Otherwise someone has worked on
// it since: it stays as it is and the old contents are kept beside it under a name of their own.
JournalOutcome RecoverWriteInPlace(const JournalEntry& journal);
