#pragma once

#include "BatchEngine.h"

#include <cstdio>
#include <string>

// A preview of the batch for the terminal: the unified diff of every file the run would write (paths as
// a/ and b/ followed by the path without its leading separator, lines in UTF-8) and one summary line.
struct DryRunOutput {
    std::string Diff;
    std::string Summary; // code page
    // 0 when the run would change nothing, 3 when it would; what the engine set when the preview could
    // not be made (1 in unattended mode for a missing folder, type or pair).
    int ExitCode = 0;
};

DryRunOutput DryRunBatch(BatchEngine& engine);

// Writes a dry run as the command line does: the diff to standard output, the summary line to standard
// error, both in the locale's encoding. Gives the exit code.
int PrintDryRun(BatchEngine& engine, std::FILE* out, std::FILE* err);

// Undoes the last run as the command line does, its report on standard error; gives the exit code
// (0 all settled, 2 files left).
int PrintUndoLastRun(std::FILE* err);
