#pragma once

#include <set>
#include <string>

// The state one run shares between matching and file processing; reset at the start of every run.
struct RunState {
    bool StopRequested = false;
    bool AskBinary = true;
    bool AskReadOnly = true;
    bool AskBackupFailure = true;
    bool AskEachReplace = true;
    // Upper-cased paths of the backup folders chosen in this run.
    std::set<std::string> BackupFoldersMade;

    void Reset(bool promptEachReplace) {
        *this = RunState();
        AskEachReplace = promptEachReplace;
    }
};
