#pragma once

#include <string>
#include <vector>

// Before a run writes anything: undoes what interrupted rewrites of this user's left (see RewriteRecord.h)
// and gives the files whose old contents were kept aside instead, with where (code page).
struct InterruptedWrite {
    std::string File;
    std::string OldContentsKeptAs;
};
std::vector<InterruptedWrite> CleanUpInterruptedRewrites();

// Whether this user's record of rewrites can be kept (in a folder no other user can change); without
// it nothing may be rewritten. `folder` (code page) tells where it is or was wanted.
bool RewriteRecordUsable(std::string& folder);
