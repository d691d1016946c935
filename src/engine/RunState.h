#pragma once

#include "ReplacementTrace.h"
#include "platform/BackupFolder.h"

#include <map>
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
    // The backup folder chosen in this run for each folder of files (by its path): its name there and
    // the folder, held.
    struct ChosenBackupFolder {
        std::string Name;
        BackupFolder Folder;
    };
    std::map<std::string, ChosenBackupFolder> BackupFolders;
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
