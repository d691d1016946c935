#pragma once

#include "ReplacementTrace.h"

#include <set>
#include <string>

// The state one run shares between matching and file processing; reset at the start of every run.
struct RunState {
    bool StopRequested = false;
    bool AskBinary = true;
    bool AskReadOnly = true;
    bool AskBackupFailure = true;
    bool AskEachReplace = true;
    // A file past the bound of the run's journal for undo is still to be asked about.
    bool AskUndoFull = true;
    // The exact paths of the backup folders chosen in this run (two folders that differ only in letter
    // case are two folders).
    std::set<std::string> BackupFoldersMade;
    // Files that needed a change and were left as they are (a question's answer or rule, a failed backup
    // or save, a file changed by someone else, a stop): each also has a statistics row with a note.
    // A run that leaves any has not done all it was asked to, and says so in its exit code.
    int FilesLeft = 0;
    // Pairs that could not be used (an invalid pattern): the run finds nothing for them, so it has not
    // done all it was asked to either.
    int PairsUnusable = 0;
    // Files of the file list that the run went through.
    int FilesSearched = 0;
    // Where set, every replacement made is noted there (a preview showing a file's changes).
    ReplacementTrace* Trace = nullptr;

    void Reset(bool promptEachReplace) {
        *this = RunState();
        AskEachReplace = promptEachReplace;
    }
};
